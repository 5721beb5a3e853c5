// Colour tables: storage and growth, the GIF table format, lookup, and the
// conversions from and to system palettes.
#include <algorithm>
#include <cstring>

#include "codec/StreamPrimitives.h"
#include "gif/GIFImage.h"

TGIFColor ColorToTriple(COLORREF color) {
    return TGIFColor{RedOf(color), GreenOf(color), BlueOf(color)};
}

COLORREF TripleToColor(const TGIFColor& triple) {
    return RGBColor(triple.Red, triple.Green, triple.Blue);
}

namespace {
bool SameTriple(const TGIFColor& a, const TGIFColor& b) {
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}
}  // namespace

TGIFColorMap::~TGIFColorMap() = default;

// NotifyChanged is virtual and its override is gone once the base destructor runs, so each derived
// map calls this from its own destructor, while its owner pointer still exists.
void TGIFColorMap::ReleaseOnDestroy() {
    ClearColors();
    NotifyChanged();
}

// Zeroes TripleCapacity along with the storage, so the next EnsureCapacity allocates afresh. The
// owner is not told; that is left to the caller.
void TGIFColorMap::ClearColors() {
    Triples.clear();
    Triples.shrink_to_fit();
    ColorCount = 0;
    TripleCapacity = 0;
    SortedByUse = false;
}

// Rounds up to 16 entries, then to multiples of 32, at most 256: 17 gives (17 + 31) / 32 * 32 =
// 32, and 33 gives 64. Entries already held survive the resize.
void TGIFColorMap::EnsureCapacity(int n) {
    if (n < TripleCapacity) return;
    int capacity = n <= 16 ? 16 : (n + 31) / 32 * 32;
    capacity = std::min(capacity, 256);
    Triples.resize(static_cast<std::size_t>(capacity));
    TripleCapacity = capacity;
}

void TGIFColorMap::ReadTable(TStream& stream, int n) {
    ClearColors();
    EnsureCapacity(n);
    ReadExact(stream, Triples.data(), static_cast<std::int64_t>(n) * 3);
    // Set after the read succeeds, so a truncated table raises and leaves the map with no colours
    // rather than half filled.
    ColorCount = n;
}

void TGIFColorMap::WriteTable(TStream& stream) const {
    if (ColorCount == 0) return;
    stream.Write(Triples.data(), static_cast<std::int64_t>(ColorCount) * 3);
    static constexpr std::uint8_t kZeroTriple[3] = {0, 0, 0};
    // Pads with zero triples up to a power of two: with TableBits() at 3, five colours are
    // followed by three of them.
    for (int i = ColorCount; i < (1 << TableBits()); ++i) stream.Write(kZeroTriple, 3);
}

// Where a colour occurs twice, a map sorted by use answers the lowest index, where the more used
// entries stand, and an unsorted one the highest. An absent colour gives -1.
int TGIFColorMap::IndexOfColor(COLORREF color) const {
    const TGIFColor wanted = ColorToTriple(color);
    if (SortedByUse) {
        for (int i = 0; i < ColorCount; ++i)
            if (SameTriple(Triples[i], wanted)) return i;
    } else {
        for (int i = ColorCount - 1; i >= 0; --i)
            if (SameTriple(Triples[i], wanted)) return i;
    }
    return -1;
}

int TGIFColorMap::AppendColor(COLORREF color) {
    if (ColorCount >= 256) RaiseGIFError("Color table overflow");
    // The + 1 matters: asking for 16 when 16 are held would leave the table at 16, while 17 grows
    // it to 32.
    if (ColorCount >= TripleCapacity) EnsureCapacity(ColorCount + 1);
    Triples[ColorCount] = ColorToTriple(color);
    ++ColorCount;
    SortedByUse = false;
    NotifyChanged();
    return ColorCount - 1;
}

int TGIFColorMap::AppendColorUnique(COLORREF color) {
    const int index = IndexOfColor(color);
    return index < 0 ? AppendColor(color) : index;
}

void TGIFColorMap::DeleteColor(int index) {
    if (index < 0 || index >= ColorCount) RaiseGIFError("Invalid color index");
    --ColorCount;
    // ColorCount is already one lower, hence the + 1 at the end of the range: deleting index 1 of
    // 5 moves entries 2 to 4 down to 1 to 3.
    std::move(Triples.begin() + index + 1, Triples.begin() + ColorCount + 1, Triples.begin() + index);
    SortedByUse = false;
    NotifyChanged();
}

COLORREF TGIFColorMap::ColorAt(int index) {
    if (index < 0 || index >= ColorCount) {
        // A bad index is reported and answered with entry 0; an empty map has no such entry and
        // raises instead.
        ReportWarning(1, "Invalid color index");
        if (ColorCount == 0) RaiseGIFError("Color table is empty");
        index = 0;
    }
    return TripleToColor(Triples[index]);
}

void TGIFColorMap::CopyFrom(const TPersistent* source) {
    const auto* other = dynamic_cast<const TGIFColorMap*>(source);
    if (other == nullptr) {
        TPersistent::CopyFrom(source);
        return;
    }
    // Copying a map onto itself must stop here, because ClearColors would wipe the source.
    if (other == this) return;
    ClearColors();
    TripleCapacity = other->TripleCapacity;
    ColorCount = other->ColorCount;
    SortedByUse = other->SortedByUse;
    // Sized to the capacity, not the count, to keep Triples.size() equal to TripleCapacity.
    Triples.assign(static_cast<std::size_t>(TripleCapacity), TGIFColor{});
    std::copy_n(other->Triples.begin(), ColorCount, Triples.begin());
    NotifyChanged();
}

void TGIFColorMap::ImportSystemPalette(HPALETTE palette) {
    ClearColors();
    PALETTEENTRY entries[256];
    const int n = static_cast<int>(GetPaletteEntries(palette, 0, 256, entries));
    if (n <= 0) return;
    EnsureCapacity(n);
    for (int i = 0; i < n; ++i) Triples[i] = TGIFColor{entries[i].peRed, entries[i].peGreen, entries[i].peBlue};
    ColorCount = n;
    NotifyChanged();
}

void TGIFColorMap::ImportQuads(const RGBQUAD* entries, int n) {
    ClearColors();
    if (n <= 0) return;
    n = std::min(n, 256);
    EnsureCapacity(n);
    for (int i = 0; i < n; ++i) Triples[i] = TGIFColor{entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue};
    ColorCount = n;
    NotifyChanged();
}

void TGIFColorMap::ImportBitmapColors(HDC dc) {
    ClearColors();
    std::vector<RGBQUAD> buffer(256);
    const auto n = GetDIBColorTable(dc, 0, 256, buffer.data());
    ImportQuads(buffer.data(), static_cast<int>(n));
    // ImportQuads returns before notifying when it gets no entries; this call still tells the
    // owner that the map was emptied.
    NotifyChanged();
}

HPALETTE TGIFColorMap::ExportSystemPalette() const {
    if (ColorCount == 0) return 0;
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(ColorCount));
    // PC_NOCOLLAPSE asks for a system palette slot of its own for each colour instead of a match
    // with an existing one.
    for (int i = 0; i < ColorCount; ++i)
        entries[i] = PALETTEENTRY{Triples[i].Red, Triples[i].Green, Triples[i].Blue, PC_NOCOLLAPSE};
    return CreatePalette(0x300, entries.data(), ColorCount);
}

// --- the two owners ----------------------------------------------------------

TGIFGlobalColorMap::~TGIFGlobalColorMap() {
    ReleaseOnDestroy();
}

void TGIFGlobalColorMap::ReportWarning(std::uint8_t severity, const std::string& message) {
    if (OwnerHeader != nullptr && OwnerHeader->OwnerPicture != nullptr)
        OwnerHeader->OwnerPicture->ReportWarning(this, severity, message);
}

// A map whose header or picture is not set changes silently.
void TGIFGlobalColorMap::NotifyChanged() {
    if (OwnerHeader != nullptr && OwnerHeader->OwnerPicture != nullptr) OwnerHeader->OwnerPicture->ReplacePalette(0);
}

TGIFLocalColorMap::~TGIFLocalColorMap() {
    ReleaseOnDestroy();
}

// Reaches the picture through the frame, with this map as the sender.
void TGIFLocalColorMap::ReportWarning(std::uint8_t severity, const std::string& message) {
    if (OwnerFrame != nullptr && OwnerFrame->OwnerPicture != nullptr)
        OwnerFrame->OwnerPicture->ReportWarning(this, severity, message);
}

void TGIFLocalColorMap::NotifyChanged() {
    if (OwnerFrame != nullptr) OwnerFrame->ColorsChanged();
}
