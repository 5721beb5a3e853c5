// TBitmap: a bitmap handle with its palette, a canvas over a memory DC, format
// conversions, resizing, deep copies and BMP files.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/HandleGuards.h"
#include "platform/vcl/BmpFile.h"
#include "platform/vcl/Graphics.h"

namespace {

// The depth that storage is created with. Every format not listed, pfDevice included, counts as
// 32, so SetPixelFormat treats pfDevice and pf32bit as the same storage.
int BitsOf(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf1bit:
            return 1;
        case TPixelFormat::pf8bit:
            return 8;
        case TPixelFormat::pf24bit:
            return 24;
        default:
            return 32;
    }
}

// Passes a valid handle through and turns 0 into EOutOfResources. It has to wrap the creating call
// directly, because another system call in between could replace the last error that supplies the
// message.
template <class Handle>
Handle Checked(Handle handle) {
    if (handle == 0) {
        const std::string text = FormatSystemMessage(GetLastError());
        if (text.empty()) throw EOutOfResources();
        throw EOutOfResources(text);
    }
    return handle;
}

using gdi::TOwnedObject;

std::vector<PALETTEENTRY> EntriesOf(HPALETTE palette) {
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(PaletteEntryCount(palette)));
    // An empty vector has no storage to fill, so the second call is left out for a palette without
    // entries.
    if (!entries.empty()) GetPaletteEntries(palette, 0, static_cast<std::uint32_t>(entries.size()), entries.data());
    return entries;
}

std::vector<COLORREF> ColorsOf(HPALETTE palette) {
    std::vector<COLORREF> colors;
    for (const auto& e : EntriesOf(palette)) colors.push_back(RGBColor(e.peRed, e.peGreen, e.peBlue));
    // An 8-bit pixel can select only 256 colours, so later entries could not be used in a colour
    // table.
    if (colors.size() > 256) colors.resize(256);
    return colors;
}

// The copy is a separate handle, so two bitmaps never delete the same palette. No palette, or one
// without entries, gives 0 instead of an exception.
HPALETTE CopyPalette(HPALETTE palette) {
    if (palette == 0) return 0;
    const auto entries = EntriesOf(palette);
    if (entries.empty()) return 0;
    return Checked(CreatePalette(0x300, entries.data(), static_cast<int>(entries.size())));
}

// A palette for turning a true-colour or monochrome bitmap into an 8-bit one: its own
// colours when there are at most 256 of them, else the 6 x 6 x 6 colour cube.
HPALETTE PaletteForColors(HBITMAP bitmap) {
    gdi::BitmapBits bits;
    std::vector<PALETTEENTRY> entries;
    std::unordered_map<COLORREF, int> seen;
    if (gdi::AccessBitmapBits(bitmap, bits)) {
        // Both loops stop as soon as a 257th colour is found, since the cube is used from then on
        // and further scanning would change nothing.
        for (int y = 0; y < bits.Height && seen.size() <= 256; ++y) {
            const std::uint8_t* row = bits.Row(y);
            for (int x = 0; x < bits.Width && seen.size() <= 256; ++x) {
                COLORREF c = 0;
                // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 7 -
                // 2 = 5. A set bit is white.
                if (bits.BitsPerPixel == 1) c = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 0xFFFFFF : 0;
                if (bits.BitsPerPixel == 24) c = RGBColor(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                // The top byte is masked off, so pixels that differ only there count as one
                // colour.
                if (bits.BitsPerPixel == 32) c = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
                // The insertion succeeds only for a colour not met before, so the entries stand in
                // order of first appearance.
                if (seen.emplace(c, 0).second) entries.push_back(PALETTEENTRY{RedOf(c), GreenOf(c), BlueOf(c), 0});
            }
        }
    }
    // The list is also empty when the pixels could not be reached; the cube serves for that case
    // too.
    if (entries.empty() || entries.size() > 256) {
        entries.clear();
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) {
                    // Steps of 51 run from 0 to 255. Blue changes fastest: r = 1, g = 2, b = 5 is
                    // entry 36 + 12 + 5 = 53, with the colour 51, 102, 255.
                    entries.push_back(PALETTEENTRY{static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                                   static_cast<std::uint8_t>(51 * b), 0});
                }
    }
    return Checked(CreatePalette(0x300, entries.data(), static_cast<int>(entries.size())));
}

}  // namespace

// The canvas of a bitmap: a memory DC with the bitmap and its palette selected.
class TBitmapCanvas final : public TCanvas {
public:
    // The bitmap a new DC starts with is remembered here, before Attach replaces it. This relies
    // on dc_ being declared before stockBitmap_, as members are initialised in that order.
    explicit TBitmapCanvas(const TBitmap& owner)
        : owner_(owner), dc_(Checked(CreateCompatibleDC(0))), stockBitmap_(GetCurrentObject(dc_, OBJ_BITMAP)) {}
    // The stock objects go back in first, so that the owner's bitmap and palette are no longer
    // selected anywhere when their owner deletes them.
    ~TBitmapCanvas() override {
        SelectObject(dc_, stockBitmap_);
        SelectPalette(dc_, GetStockPalette(), false);
        DeleteDC(dc_);
    }
    TBitmapCanvas(const TBitmapCanvas&) = delete;
    TBitmapCanvas& operator=(const TBitmapCanvas&) = delete;

    HDC Handle() override { return dc_; }
    // Read from the owner at each call, so the area follows a resize without the canvas being
    // rebuilt.
    TRect ClipRect() override { return TRect{0, 0, owner_.PictureWidth(), owner_.PictureHeight()}; }
    // A handle of 0 selects the stock object instead. That also releases the previous bitmap or
    // palette from the DC, which Install needs before it deletes them.
    void Attach(HBITMAP bitmap, HPALETTE palette) {
        SelectObject(dc_, bitmap != 0 ? bitmap : stockBitmap_);
        SelectPalette(dc_, palette != 0 ? palette : GetStockPalette(), false);
    }

private:
    // Borrowed: the bitmap owns its canvas and therefore outlives it.
    const TBitmap& owner_;
    HDC dc_;
    HGDIOBJ stockBitmap_;
};

// The state behind a TBitmap. It owns both handles but has no destructor to free them; Install
// does that when they are replaced, and the TBitmap destructor by installing zeros.
struct TBitmap::Impl {
    HBITMAP Bitmap = 0;  // 0 while the bitmap is empty
    // 0 when none is set; the canvas then selects the stock palette.
    HPALETTE Palette = 0;
    TPixelFormat Format = TPixelFormat::pfDevice;
    // One dimension may be set while the other is still 0; there is no bitmap handle until both
    // are positive.
    int Width = 0;
    int Height = 0;
    std::unique_ptr<TBitmapCanvas> Canvas;

    // Takes over both handles and frees the ones they replace (unless they stay).
    void Install(HBITMAP bitmap, HPALETTE palette, int width, int height, TPixelFormat format) {
        const HBITMAP oldBitmap = std::exchange(Bitmap, bitmap);
        const HPALETTE oldPalette = std::exchange(Palette, palette);
        Width = width;
        Height = height;
        Format = format;
        // The canvas must switch to the new handles before the old ones are deleted, because GDI
        // does not delete a bitmap that is still selected into a DC.
        if (Canvas) Canvas->Attach(Bitmap, Palette);
        // Callers that change only one handle pass the other back in, and it must survive.
        if (oldBitmap != 0 && oldBitmap != bitmap) DeleteObject(oldBitmap);
        if (oldPalette != 0 && oldPalette != palette) DeleteObject(oldPalette);
    }

    // A new bitmap of this one's format and colour table, filled white, with this one's
    // pixels copied where the sizes overlap.
    HBITMAP Resized(TCanvas& canvas, int width, int height) {
        // Every pixel is written below, the kept ones by the copy and the rest white, so
        // the new storage is not cleared first.
        gdi::BitmapBits bits;
        // Only 8-bit storage needs a table. It comes from the existing bitmap where there is one,
        // so that the copied pixels keep their colours.
        const std::vector<COLORREF> table = Format != TPixelFormat::pf8bit ? std::vector<COLORREF>{}
                                            : Bitmap != 0                  ? gdi::BitmapColorTable(Bitmap)
                                                                           : ColorsOf(Palette);
        // Owned by the guard until the end, so an exception from a later step frees the new
        // bitmap.
        TOwnedObject fresh(Checked(gdi::CreateUnfilledBitmap(width, height, BitsOf(Format), table, bits)));
        const gdi::TOwnedDC dc(Checked(CreateCompatibleDC(0)));
        const gdi::TSelection selected(dc.Handle(), fresh.Handle());
        // Without an old bitmap nothing is kept, and the second fill below covers the whole area.
        const int keptWidth = Bitmap != 0 ? std::min(width, Width) : 0;
        const int keptHeight = Bitmap != 0 ? std::min(height, Height) : 0;
        const HBRUSH white = Checked(CreateSolidBrush(0xFFFFFF));
        // The strip to the right of the kept pixels, then everything below them. Going from 100 x
        // 80 to 120 x 60 keeps 100 x 60, fills columns 100 to 119 and needs no lower strip.
        if (keptWidth < width) PatBltFill(dc.Handle(), TRect{keptWidth, 0, width, keptHeight}, white);
        if (keptHeight < height) PatBltFill(dc.Handle(), TRect{0, keptHeight, width, height}, white);
        DeleteObject(white);
        // The source is this bitmap's own canvas, so the old bitmap must still be installed at
        // this point.
        if (Bitmap != 0) BitBlt(dc.Handle(), 0, 0, keptWidth, keptHeight, canvas.Handle(), 0, 0, SRCCOPY);
        return fresh.Release();
    }
};

TBitmap::TBitmap() : impl_(std::make_unique<Impl>()) {}

TBitmap::~TBitmap() {
    impl_->Canvas.reset();  // unselects the handles so that they can be deleted
    impl_->Install(0, 0, 0, 0, impl_->Format);
}

// Created on first use and kept until the bitmap is destroyed. Later changes of handle reach it
// through Install, so a reference to it stays valid across resizing and loading.
TCanvas& TBitmap::Canvas() {
    if (!impl_->Canvas) {
        auto canvas = std::make_unique<TBitmapCanvas>(*this);
        canvas->Attach(impl_->Bitmap, impl_->Palette);
        canvas->OnChange = [this] { SignalChange(this); };
        impl_->Canvas = std::move(canvas);
    }
    return *impl_->Canvas;
}

// The handle stays owned by the bitmap and may be deleted by the next resize, conversion, load or
// assignment.
HBITMAP TBitmap::Handle() const {
    return impl_->Bitmap;
}
HPALETTE TBitmap::Palette() const {
    return impl_->Palette;
}
TPixelFormat TBitmap::PixelFormat() const {
    return impl_->Format;
}
bool TBitmap::IsEmptyPicture() const {
    return impl_->Width == 0 || impl_->Height == 0;
}
int TBitmap::PictureWidth() const {
    return impl_->Width;
}
int TBitmap::PictureHeight() const {
    return impl_->Height;
}

// Takes ownership of the palette and deletes the one it replaces. The pixel values themselves do
// not change.
void TBitmap::SetPalette(HPALETTE palette) {
    if (palette == impl_->Palette) return;
    // An 8-bit bitmap shows its pixels through the new colours.
    if (palette != 0 && impl_->Bitmap != 0 && impl_->Format == TPixelFormat::pf8bit) {
        gdi::SetBitmapColorTable(impl_->Bitmap, ColorsOf(palette));
    }
    impl_->Install(impl_->Bitmap, palette, impl_->Width, impl_->Height, impl_->Format);
    SignalChange(this);
}

// Converts by drawing the old bitmap into new storage of the wanted depth. The old bitmap stays
// installed until the copy is finished.
void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == impl_->Format) return;
    // With no pixels, or with the same depth, there is nothing to convert and only the recorded
    // format changes.
    if (impl_->Bitmap == 0 || BitsOf(format) == BitsOf(impl_->Format)) {
        impl_->Format = format;
        SignalChange(this);
        return;
    }
    if (format == TPixelFormat::pf8bit && impl_->Palette == 0) {
        TOwnedObject palette(PaletteForColors(impl_->Bitmap));
        // The new palette is handed over under the old format, so it already has an owner if a
        // later step throws.
        impl_->Install(impl_->Bitmap, palette.Release(), impl_->Width, impl_->Height, impl_->Format);
    }
    TOwnedObject fresh(
        Checked(CreateBitmap(impl_->Width, impl_->Height, 1, static_cast<std::uint32_t>(BitsOf(format)), nullptr)));
    // The colours must be in place before the copy, which matches the source pixels to them.
    if (format == TPixelFormat::pf8bit) gdi::SetBitmapColorTable(fresh.Handle(), ColorsOf(impl_->Palette));
    {
        // The inner block ends the selection before Install puts the new bitmap into the canvas;
        // GDI allows a bitmap in only one DC at a time.
        const gdi::TOwnedDC dc(Checked(CreateCompatibleDC(0)));
        const gdi::TSelection selected(dc.Handle(), fresh.Handle());
        BitBlt(dc.Handle(), 0, 0, impl_->Width, impl_->Height, Canvas().Handle(), 0, 0, SRCCOPY);
    }
    impl_->Install(static_cast<HBITMAP>(fresh.Release()), impl_->Palette, impl_->Width, impl_->Height, format);
    SignalChange(this);
}

void TBitmap::SetWidth(int w) {
    SetSize(w, impl_->Height);
}
void TBitmap::SetHeight(int h) {
    SetSize(impl_->Width, h);
}

// Negative sizes count as 0. Starting empty, SetWidth(100) records 100 x 0 without a bitmap, and
// SetHeight(50) then creates a white one of 100 x 50.
void TBitmap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    if (w == impl_->Width && h == impl_->Height) return;
    // The new bitmap is complete before anything is replaced, so a failure here leaves the old one
    // as it was.
    HBITMAP fresh = w == 0 || h == 0 ? 0 : impl_->Resized(Canvas(), w, h);
    impl_->Install(fresh, impl_->Palette, w, h, impl_->Format);
    SignalChange(this);
}

// Both copies are made before Install, so a failure leaves this bitmap unchanged. A null source
// empties it but keeps its format.
void TBitmap::Assign(const TBitmap* source) {
    if (source == this) return;
    TOwnedObject bitmap(
        source != nullptr && source->impl_->Bitmap != 0 ? Checked(gdi::DuplicateBitmap(source->impl_->Bitmap)) : 0);
    TOwnedObject palette(source != nullptr ? CopyPalette(source->impl_->Palette) : 0);
    const int width = source != nullptr ? source->impl_->Width : 0;
    const int height = source != nullptr ? source->impl_->Height : 0;
    const TPixelFormat format = source != nullptr ? source->impl_->Format : impl_->Format;
    impl_->Install(bitmap.Release(), palette.Release(), width, height, format);
    SignalChange(this);
}

// Row 0 is the top row. The pointer leads into the bitmap's own storage and is good only until the
// bitmap is replaced.
std::uint8_t* TBitmap::ScanLine(int row) {
    gdi::BitmapBits bits;
    if (row < 0 || row >= impl_->Height || !gdi::AccessBitmapBits(impl_->Bitmap, bits)) {
        throw EInvalidGraphicOperation("Bereichsüberschreitung bei Zeilenindex");
    }
    return bits.Row(row);
}

void TBitmap::DrawPicture(TCanvas& canvas, const TRect& rect) {
    if (IsEmptyPicture()) return;
    // The whole picture is scaled to the rectangle, and the destination canvas decides how the
    // pixels are combined.
    StretchBlt(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), Canvas().Handle(), 0, 0, impl_->Width,
               impl_->Height, canvas.CopyMode);
}

void TBitmap::LoadFromStream(TStream& stream) {
    const bmp::LoadedBitmap loaded = bmp::ReadBitmapFile(stream);
    // Reached only after a successful read, so a damaged file leaves the old picture. Both loaded
    // handles belong to this bitmap from here on.
    impl_->Install(loaded.Bitmap, loaded.Palette, loaded.Width, loaded.Height, loaded.Format);
    SignalChange(this);
}

void TBitmap::SaveToStream(TStream& stream) {
    if (impl_->Bitmap == 0) return;
    std::vector<COLORREF> table;
    if (BitsOf(impl_->Format) == 8) {
        table = gdi::BitmapColorTable(impl_->Bitmap);
        // Without a table in the bitmap the colours come from its palette, or from the stock
        // palette if it has none.
        if (table.empty()) table = ColorsOf(impl_->Palette != 0 ? impl_->Palette : GetStockPalette());
    }
    bmp::WriteBitmapFile(stream, impl_->Bitmap, table);
}

void TBitmap::CopyTo(TPersistent& dest) const {
    // Another bitmap gets a deep copy; other destinations are left to the base class.
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        bitmap->Assign(this);
        return;
    }
    TGraphic::CopyTo(dest);
}

void TBitmap::CopyFrom(const TPersistent* source) {
    // A null source empties the bitmap, and Assign signals the change.
    if (source == nullptr) {
        Assign(nullptr);
        return;
    }
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        Assign(bitmap);
        return;
    }
    TGraphic::CopyFrom(source);
}
