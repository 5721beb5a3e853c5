/*
 * Emulates the part of the Windows GDI that the program draws with: palettes, bitmaps, brushes and
 * device contexts live in one process-wide registry and are known to callers by handle. Nearly
 * every call takes the registry's Lock, looks its handles up and then works on the objects; the
 * copying calls fill a BlitRequest and pass it to gdi::Blit. Selecting an object into a DC stores
 * its handle there, and deletion has to respect or undo that link. Stock objects are made with the
 * registry and cannot be deleted. Failures are mostly reported by 0 or false, some with a
 * per-thread error code.
 */
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiRegistry.h"

namespace gdi {

namespace {
// The 16 colours of the standard VGA palette, in their usual order.
constexpr PALETTEENTRY kSystemColors[16] = {
    {0, 0, 0, 0},     {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0}, {128, 0, 128, 0},
    {0, 128, 128, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0}, {255, 255, 0, 0},
    {0, 0, 255, 0},   {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};
}  // namespace

// The registry is allocated once and never destroyed, so calls made by static destructors at
// program exit still find it.
Registry& Registry::Instance() {
    static Registry* registry = new Registry();
    return *registry;
}

// The palette and the brush must be added before the screen DC, which stores their handles. The
// flag true marks each object as stock: DeleteObject and DeleteDC refuse it and Count leaves it
// out.
Registry::Registry() {
    GdiObject palette{PaletteObject{std::vector<PALETTEENTRY>(std::begin(kSystemColors), std::end(kSystemColors))},
                      true};
    StockPalette = Add(std::move(palette));

    BitmapObject bitmap;
    bitmap.Width = bitmap.Height = 1;
    bitmap.BitsPerPixel = 1;
    // One pixel at 1 bit still takes a full row of 4 bytes, because rows are 32-bit aligned.
    bitmap.Stride = 4;
    bitmap.Bits.assign(4, 0);
    StockBitmap = Add(GdiObject{std::move(bitmap), true});

    StockBrush = Add(GdiObject{BrushObject{0xFFFFFF}, true});

    DCObject screen;
    screen.Palette = StockPalette;
    screen.Brush = StockBrush;
    ScreenDC = Add(GdiObject{screen, true});
}

// Takes ownership of the object and returns its new handle. Apart from the constructor, callers
// hold Lock while they call it.
HGDIOBJ Registry::Add(GdiObject object) {
    // Handles are not reused soon, so that a stale handle is seen as unknown.
    const bool isDC = std::holds_alternative<DCObject>(object.Data);
    // One hash lookup per try: try_emplace leaves object alone when the handle is taken.
    do {
        ++next_;
        // Handle 0 means "no object", so a counter that wraps round to 0 goes on at 0x100.
        if (next_ == 0) next_ = 0x100;
    } while (!objects_.try_emplace(next_, std::move(object)).second);
    if (isDC) dcs_.insert(next_);
    return next_;
}

// Looks in a small cache before the map. Handles with the same remainder share a slot and displace
// each other, which costs only another map lookup.
GdiObject* Registry::Find(HGDIOBJ handle) {
    if (handle == 0) return nullptr;
    FoundSlot& slot = found_[handle % kFoundSlots];
    if (slot.Handle == handle) return slot.Object;
    auto it = objects_.find(handle);
    if (it == objects_.end()) return nullptr;
    // The slot keeps a raw pointer to the map's entry, so it may be used only while that entry
    // stays in the map at the same address.
    slot = FoundSlot{handle, &it->second};
    return slot.Object;
}

std::size_t Registry::Count(TGdiKind kind) const {
    std::size_t count = 0;
    for (const auto& [handle, object] : objects_) {
        if (object.Stock) continue;
        // The index follows the order of the alternatives in the variant: palette, bitmap, DC,
        // brush. GetObjectType relies on the same numbers, so a change of that order has to reach
        // both places.
        const std::size_t index = object.Data.index();
        const bool match = (kind == TGdiKind::Palette && index == 0) || (kind == TGdiKind::Bitmap && index == 1) ||
                           (kind == TGdiKind::DC && index == 2) || (kind == TGdiKind::Brush && index == 3);
        if (match) ++count;
    }
    return count;
}

// Fills the table an indexed bitmap is shown with and returns how many entries count. The bitmap's
// own table wins, then the palette of the DC, then the stock palette; an 8-bit bitmap without a
// table and without a DC therefore gets 16 colours. Entries beyond the count are black.
int ResolveColorTable(Registry& registry, const BitmapObject& bitmap, const DCObject* dc,
                      std::array<COLORREF, 256>& table) {
    table.fill(0);
    if (!bitmap.ColorTable.empty()) {
        const std::size_t n = std::min<std::size_t>(256, bitmap.ColorTable.size());
        std::copy_n(bitmap.ColorTable.begin(), n, table.begin());
        return static_cast<int>(n);
    }
    const auto* palette = registry.Get<PaletteObject>(dc != nullptr ? dc->Palette : registry.StockPalette);
    // The DC's palette handle may name nothing; the stock palette then stands in, so the table is
    // still filled.
    if (palette == nullptr) palette = registry.Get<PaletteObject>(registry.StockPalette);
    const std::size_t n = std::min<std::size_t>(256, palette->Entries.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& e = palette->Entries[i];
        table[i] = RGBColor(e.peRed, e.peGreen, e.peBlue);
    }
    return static_cast<int>(n);
}

// Picks the entry with the smallest squared distance in red, green and blue. Against the stock
// palette, (100, 0, 0) is 10000 away from black and 784 from (128, 0, 0), so index 1 wins. Equal
// distances keep the lower index, and an empty table gives 0.
int NearestIndex(const std::array<COLORREF, 256>& table, int size, COLORREF color) {
    int best = 0;
    // Larger than any possible distance (3 * 255 * 255 = 195075), so the first entry is always
    // taken.
    int bestDistance = 1 << 30;
    for (int i = 0; i < size; ++i) {
        const int dr = RedOf(table[i]) - RedOf(color);
        const int dg = GreenOf(table[i]) - GreenOf(color);
        const int db = BlueOf(table[i]) - BlueOf(color);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return best;
}

}  // namespace gdi

using gdi::BitmapObject;
using gdi::BrushObject;
using gdi::DCObject;
using gdi::GdiObject;
using gdi::PaletteObject;
using gdi::Registry;

namespace {
// The Windows error numbers that the calls here set; FormatSystemMessage has a text for each of
// them.
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorNotEnoughMemory = 8;
constexpr std::uint32_t kErrorInvalidParameter = 87;

// Bitmaps larger than this are refused as if memory ran out.
constexpr std::size_t kMaxBitmapBytes = std::size_t{1} << 30;

// Each thread has its own last error, so a failure on one thread does not disturb another that is
// about to read its code.
thread_local std::uint32_t lastError = 0;
std::atomic<bool> ntFamily{true};
std::atomic<int> displayBits{32};
std::atomic<int> displayPlanes{1};

// Bytes per row, rounded up to a multiple of 4. Five pixels at 24 bits are 120 bits: (120 + 31) /
// 32 = 3 rounded up to 4 words, thus 16 bytes.
std::int64_t StrideFor(int width, int bitsPerPixel) {
    return ((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

// Looks up a DC and records the invalid-handle error when the handle is unknown or names another
// kind of object. The caller holds Lock.
DCObject* FindDC(Registry& registry, HDC dc) {
    DCObject* object = registry.Get<DCObject>(dc);
    if (object == nullptr) lastError = kErrorInvalidHandle;
    return object;
}

// New storage is cleared unless the caller writes every row at once (filled false); even
// then the row padding is cleared, so that files written from the bitmap stay repeatable.
HBITMAP AddBitmap(Registry& registry, int width, int height, int bitsPerPixel, bool filled = true) {
    // Only these four depths can be stored; 4 or 16 bits per pixel, for example, are refused as a
    // wrong parameter.
    if (width <= 0 || height <= 0 ||
        (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        lastError = kErrorInvalidParameter;
        return 0;
    }
    const std::int64_t stride = StrideFor(width, bitsPerPixel);
    // Both factors are below 2^32, so the product cannot overflow 64 bits.
    const auto bytes = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    if (bytes > kMaxBitmapBytes) {
        lastError = kErrorNotEnoughMemory;
        return 0;
    }
    BitmapObject bitmap;
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.BitsPerPixel = bitsPerPixel;
    bitmap.Stride = static_cast<int>(stride);
    try {
        if (filled) {
            bitmap.Bits.assign(bytes, 0);
        } else {
            bitmap.Bits.resize(bytes);
            // The padding is at most 3 bytes and so lies in the row's last 4. With 5 pixels at 24
            // bits, bytes 12 to 15 are cleared: byte 15 is padding, and the caller writes the
            // other three afterwards.
            for (int y = 0; y < height; ++y) std::memset(bitmap.Row(y) + stride - 4, 0, 4);
        }
    } catch (const std::bad_alloc&) {
        lastError = kErrorNotEnoughMemory;
        return 0;
    }
    return registry.Add(GdiObject{std::move(bitmap), false});
}

// The depth for a compatible bitmap: 1 bit when the memory DC holds a 1-bit bitmap, otherwise 32,
// also for a DC holding 8 or 24 bits. A new memory DC holds the 1-bit stock bitmap, so asking with
// it before selecting anything gives a monochrome bitmap.
int BitmapBitsOfDC(Registry& registry, const DCObject* dc) {
    if (dc == nullptr || !dc->IsMemory) return 32;
    const auto* bitmap = registry.Get<BitmapObject>(dc->Bitmap);
    return bitmap != nullptr && bitmap->BitsPerPixel == 1 ? 1 : 32;
}
}  // namespace

// --- objects -------------------------------------------------------------

std::uint32_t GetObjectType(HGDIOBJ h) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const GdiObject* object = registry.Find(h);
    if (object == nullptr) return 0;
    switch (object->Data.index()) {
        case 0:
            return OBJ_PAL;
        case 1:
            return OBJ_BITMAP;
        case 2:
            return std::get<DCObject>(object->Data).IsMemory ? OBJ_MEMDC : OBJ_DC;
        default:
            return OBJ_BRUSH;
    }
}

// Deletes palettes, bitmaps and brushes; a DC has to go through DeleteDC, which also releases what
// it holds. A selected bitmap blocks its own deletion, whereas a selected palette or brush is
// replaced in its DCs by the stock one.
bool DeleteObject(HGDIOBJ h) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    GdiObject* object = registry.Find(h);
    if (object == nullptr || object->Stock || std::holds_alternative<DCObject>(object->Data)) {
        lastError = kErrorInvalidHandle;
        return false;
    }
    // This refusal returns false without setting an error code. The caller first selects another
    // bitmap into the DC or deletes the DC.
    if (auto* bitmap = std::get_if<BitmapObject>(&object->Data)) {
        // As on Windows: a bitmap still selected into a DC stays alive.
        if (bitmap->SelectedInto != 0) return false;
    } else if (auto* palette = std::get_if<PaletteObject>(&object->Data)) {
        // The DCs are walked only if some DC holds the palette. Without the reset they would keep
        // the handle of a removed object.
        if (palette->Holders > 0) {
            registry.ForEachDC([&](DCObject& dc) {
                if (dc.Palette == h) dc.Palette = registry.StockPalette;
            });
        }
    } else if (auto* brush = std::get_if<BrushObject>(&object->Data); brush == nullptr || brush->Holders > 0) {
        registry.ForEachDC([&](DCObject& dc) {
            if (dc.Brush == h) dc.Brush = registry.StockBrush;
        });
    }
    registry.Remove(h);
    return true;
}

// Copies the entries, so the caller's array may go afterwards. Up to 1024 are accepted, though a
// colour table for drawing uses only the first 256. The first parameter is ignored.
HPALETTE CreatePalette(std::uint16_t, const PALETTEENTRY* entries, int count) {
    if (entries == nullptr || count <= 0 || count > 1024) {
        lastError = kErrorInvalidParameter;
        return 0;
    }
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    return registry.Add(GdiObject{PaletteObject{std::vector<PALETTEENTRY>(entries, entries + count)}, false});
}

std::uint32_t GetPaletteEntries(HPALETTE pal, std::uint32_t start, std::uint32_t count, PALETTEENTRY* out) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const auto* palette = registry.Get<PaletteObject>(pal);
    if (palette == nullptr) return 0;
    const auto size = static_cast<std::uint32_t>(palette->Entries.size());
    // Without an output buffer the call answers the palette's size, whatever start and count say.
    if (out == nullptr) return size;
    // Must come before the subtraction, which is unsigned and would wrap. With 16 entries, start
    // 10 and count 20 yield 6 entries.
    if (start >= size) return 0;
    const std::uint32_t n = std::min(count, size - start);
    std::copy_n(palette->Entries.begin() + start, n, out);
    return n;
}

int PaletteEntryCount(HPALETTE pal) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const auto* palette = registry.Get<PaletteObject>(pal);
    return palette == nullptr ? 0 : static_cast<int>(palette->Entries.size());
}

// Answers only for palettes: it writes the number of entries as a 16-bit value and returns the 2
// bytes written. Other objects, a null buffer or one shorter than 2 bytes give 0.
int GetObjectA(HGDIOBJ h, int size, void* buffer) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const auto* palette = registry.Get<PaletteObject>(h);
    if (palette == nullptr || buffer == nullptr || size < 2) return 0;
    const auto count = static_cast<std::uint16_t>(palette->Entries.size());
    std::memcpy(buffer, &count, sizeof count);
    return 2;
}

// Needs no Lock, because the handle is set while the registry is constructed.
HPALETTE GetStockPalette() {
    return Registry::Instance().StockPalette;
}

// Creates a bitmap and, if bits are given, copies the caller's rows into it. Without bits it
// starts out cleared.
HBITMAP CreateBitmap(int width, int height, std::uint32_t planes, std::uint32_t bitsPerPixel, const void* bits) {
    if (planes != 1) {
        lastError = kErrorInvalidParameter;
        return 0;
    }
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const HBITMAP handle = AddBitmap(registry, width, height, static_cast<int>(bitsPerPixel), bits == nullptr);
    if (handle == 0 || bits == nullptr) return handle;
    // The caller's rows are 16-bit aligned; ours are 32-bit aligned.
    auto* bitmap = registry.Get<BitmapObject>(handle);
    // Three pixels at 24 bits are 72 bits: 10 bytes per row in the source and 12 in the bitmap.
    // The source row is never the longer one, so copying it whole stays inside the bitmap's row.
    const int sourceStride = static_cast<int>(((static_cast<std::int64_t>(width) * bitsPerPixel + 15) / 16) * 2);
    const auto* source = static_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        std::memcpy(bitmap->Row(y), source + static_cast<std::size_t>(y) * sourceStride, sourceStride);
    }
    // The top byte of a 32-bit pixel is kept at 0, so that a pixel read back is a plain colour
    // value. SetBitmapPixel applies the same mask.
    if (bitsPerPixel == 32) {
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bitmap->Row(y));
            for (int x = 0; x < width; ++x) row[x] &= 0xFFFFFFu;
        }
    }
    return handle;
}

// With dc 0 the bitmap gets 32 bits; a handle that is not 0 must name a DC, or the call fails.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const DCObject* object = nullptr;
    if (dc != 0) {
        object = FindDC(registry, dc);
        if (object == nullptr) return 0;
    }
    return AddBitmap(registry, width, height, BitmapBitsOfDC(registry, object));
}

// On failure info is left untouched.
bool GetBitmapInfo(HBITMAP bmp, BitmapInfo& info) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const auto* bitmap = registry.Get<BitmapObject>(bmp);
    if (bitmap == nullptr) return false;
    info.Width = bitmap->Width;
    info.Height = bitmap->Height;
    info.BitsPerPixel = bitmap->BitsPerPixel;
    return true;
}

// Returns a colour, except for 1-bit bitmaps, where the result is the bare bit 0 or 1. A point
// outside the bitmap or an unknown handle gives 0, which cannot be told from a black pixel.
COLORREF GetBitmapPixel(HBITMAP bmp, int x, int y) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    auto* bitmap = registry.Get<BitmapObject>(bmp);
    if (bitmap == nullptr || x < 0 || y < 0 || x >= bitmap->Width || y >= bitmap->Height) return 0;
    const std::uint8_t* row = bitmap->Row(y);
    switch (bitmap->BitsPerPixel) {
        case 1:
            // The leftmost pixel is the highest bit. For x = 10 this is byte 1, shifted right by
            // 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 8: {
            std::array<COLORREF, 256> table;
            // No DC is involved here, so a bitmap without its own table is read through the stock
            // palette, even if it is selected into a DC with another one.
            gdi::ResolveColorTable(registry, *bitmap, nullptr, table);
            return table[row[x]];
        }
        case 24:
            // 24-bit pixels are stored with red first, the order SetBitmapPixel writes.
            return RGBColor(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        default:
            return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
}

// The counterpart of GetBitmapPixel: the value is a bit for 1-bit bitmaps and a colour for the
// others. Points outside the bitmap are ignored.
void SetBitmapPixel(HBITMAP bmp, int x, int y, COLORREF value) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    auto* bitmap = registry.Get<BitmapObject>(bmp);
    if (bitmap == nullptr || x < 0 || y < 0 || x >= bitmap->Width || y >= bitmap->Height) return;
    // Every new memory DC starts with this one bitmap, so a write would show up in all of them.
    if (bmp == registry.StockBitmap) return;
    std::uint8_t* row = bitmap->Row(y);
    switch (bitmap->BitsPerPixel) {
        case 1: {
            // For x = 10 the mask is 0x20 in byte 1. Any value but 0 sets the bit, so a dark
            // colour such as 0x000001 counts as 1.
            const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
            row[x >> 3] = static_cast<std::uint8_t>(value != 0 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 8: {
            std::array<COLORREF, 256> table;
            // An 8-bit pixel can hold only an index, so the nearest colour is stored and reading
            // it back may give a slightly different one.
            const int size = gdi::ResolveColorTable(registry, *bitmap, nullptr, table);
            row[x] = static_cast<std::uint8_t>(gdi::NearestIndex(table, size, value));
            break;
        }
        case 24:
            row[3 * x] = RedOf(value);
            row[3 * x + 1] = GreenOf(value);
            row[3 * x + 2] = BlueOf(value);
            break;
        default:
            reinterpret_cast<std::uint32_t*>(row)[x] = value & 0xFFFFFFu;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    // The high byte is cut off, not interpreted: 0x8000000F would become 0x00000F, so a system
    // colour has to be resolved with PlainRGB beforehand.
    return registry.Add(GdiObject{BrushObject{color & 0xFFFFFFu}, false});
}

// --- device contexts -------------------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    if (dc != 0 && FindDC(registry, dc) == nullptr) return 0;
    DCObject object;
    object.IsMemory = true;
    object.Bitmap = registry.StockBitmap;
    object.Palette = registry.StockPalette;
    object.Brush = registry.StockBrush;
    return registry.Add(GdiObject{object, false});
}

bool DeleteDC(HDC dc) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const GdiObject* object = registry.Find(dc);
    if (object == nullptr || object->Stock || !std::holds_alternative<DCObject>(object->Data)) {
        lastError = kErrorInvalidHandle;
        return false;
    }
    const auto& context = std::get<DCObject>(object->Data);
    // Frees the bitmap for another DC or for deletion; the bitmap itself lives on. The comparison
    // with dc leaves the stock bitmap alone, which is never marked as selected.
    if (auto* bitmap = registry.Get<BitmapObject>(context.Bitmap); bitmap != nullptr && bitmap->SelectedInto == dc) {
        bitmap->SelectedInto = 0;
    }
    registry.Hold(context.Palette, -1);
    registry.Hold(context.Brush, -1);
    // Has to come last, since context refers to the object that is removed here.
    registry.Remove(dc);
    return true;
}

// Selects a brush or a bitmap and returns the handle it replaces, so that the caller can put it
// back later. Bitmaps go only into memory DCs; palettes are refused with 0 and need SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    DCObject* context = FindDC(registry, dc);
    GdiObject* object = registry.Find(obj);
    if (context == nullptr || object == nullptr) return 0;
    if (std::holds_alternative<BrushObject>(object->Data)) {
        // Releasing the old brush before holding the new one keeps the balance right even if both
        // are the same. DeleteObject uses the holder count to decide whether DCs must be reset.
        registry.Hold(context->Brush, -1);
        registry.Hold(obj, +1);
        return std::exchange(context->Brush, obj);
    }
    auto* bitmap = std::get_if<BitmapObject>(&object->Data);
    if (bitmap == nullptr || !context->IsMemory) return 0;
    // Selecting the current bitmap again succeeds without a change; the next test would otherwise
    // refuse it as already in use.
    if (context->Bitmap == obj) return obj;
    // The stock bitmap may be in many DCs at once, so it is exempt from the one-DC rule and gets
    // no SelectedInto mark.
    const bool stock = obj == registry.StockBitmap;
    if (!stock && bitmap->SelectedInto != 0) return 0;  // a bitmap lives in one DC at a time
    // The old bitmap is released only once the new one has been accepted; a refused call leaves
    // the DC as it was.
    if (auto* old = registry.Get<BitmapObject>(context->Bitmap); old != nullptr && old->SelectedInto == dc) {
        old->SelectedInto = 0;
    }
    if (!stock) bitmap->SelectedInto = dc;
    return std::exchange(context->Bitmap, obj);
}

// Works for any DC, not only memory DCs, and returns the previous palette. The last parameter has
// no effect. Both handles are checked before a holder count changes.
HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    DCObject* context = FindDC(registry, dc);
    if (context == nullptr || registry.Get<PaletteObject>(pal) == nullptr) return 0;
    registry.Hold(context->Palette, -1);
    registry.Hold(pal, +1);
    return std::exchange(context->Palette, pal);
}

// Maps no colours: it only answers how many entries the selected palette has.
std::uint32_t RealizePalette(HDC dc) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const DCObject* context = FindDC(registry, dc);
    if (context == nullptr) return 0;
    const auto* palette = registry.Get<PaletteObject>(context->Palette);
    return palette == nullptr ? 0 : static_cast<std::uint32_t>(palette->Entries.size());
}

// Returns the previous colour. An unknown DC gives 0, the same value as black, but also records
// the invalid-handle error.
COLORREF SetTextColor(HDC dc, COLORREF c) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    DCObject* context = FindDC(registry, dc);
    return context == nullptr ? 0 : std::exchange(context->TextColor, c & 0xFFFFFFu);
}

COLORREF SetBkColor(HDC dc, COLORREF c) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    DCObject* context = FindDC(registry, dc);
    return context == nullptr ? 0 : std::exchange(context->BkColor, c & 0xFFFFFFu);
}

COLORREF GetTextColor(HDC dc) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const DCObject* context = FindDC(registry, dc);
    return context == nullptr ? 0 : context->TextColor;
}

COLORREF GetBkColor(HDC dc) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const DCObject* context = FindDC(registry, dc);
    return context == nullptr ? 0 : context->BkColor;
}

// Returns the handle itself and no new reference, so the caller must not treat it as its own. A
// window or screen DC has no bitmap to report and gives 0.
HGDIOBJ GetCurrentObject(HDC dc, std::uint32_t objectType) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const DCObject* context = FindDC(registry, dc);
    if (context == nullptr) return 0;
    switch (objectType) {
        case OBJ_BITMAP:
            return context->IsMemory ? context->Bitmap : 0;
        case OBJ_BRUSH:
            return context->Brush;
        case OBJ_PAL:
            return context->Palette;
        default:
            return 0;
    }
}

int GetDeviceCaps(HDC dc, int index) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    if (FindDC(registry, dc) == nullptr) return 0;
    // The display format is one setting for the whole process; the DC only has to exist.
    if (index == BITSPIXEL) return displayBits.load();
    if (index == PLANES) return displayPlanes.load();
    return 0;
}

// Reads only the table stored in the bitmap selected into a memory DC. An 8-bit bitmap without one
// gives 0, although it is drawn with a palette.
std::uint32_t GetDIBColorTable(HDC dc, std::uint32_t start, std::uint32_t count, RGBQUAD* out) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const DCObject* context = FindDC(registry, dc);
    if (context == nullptr || !context->IsMemory || out == nullptr) return 0;
    const auto* bitmap = registry.Get<BitmapObject>(context->Bitmap);
    if (bitmap == nullptr || bitmap->BitsPerPixel != 8) return 0;
    const auto size = static_cast<std::uint32_t>(bitmap->ColorTable.size());
    if (start >= size) return 0;
    const std::uint32_t n = std::min(count, size - start);
    for (std::uint32_t i = 0; i < n; ++i) {
        const COLORREF c = bitmap->ColorTable[start + i];
        // An RGBQUAD is ordered blue, green, red, the reverse of a COLORREF's bytes.
        out[i] = RGBQUAD{BlueOf(c), GreenOf(c), RedOf(c), 0};
    }
    return n;
}

std::uint32_t SetDIBColorTable(HDC dc, std::uint32_t start, std::uint32_t count, const RGBQUAD* in) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const DCObject* context = FindDC(registry, dc);
    if (context == nullptr || !context->IsMemory || in == nullptr || start >= 256) return 0;
    auto* bitmap = registry.Get<BitmapObject>(context->Bitmap);
    if (bitmap == nullptr || bitmap->BitsPerPixel != 8) return 0;
    // The table ends at 256 entries: start 250 with count 20 sets 6.
    const std::uint32_t n = std::min(count, 256 - start);
    // Grows the table as needed and never shrinks it. On an empty table, start 10 and count 2 give
    // 12 entries, the first ten black. From then on the bitmap no longer follows the DC's palette.
    if (bitmap->ColorTable.size() < start + n) bitmap->ColorTable.resize(start + n, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        bitmap->ColorTable[start + i] = RGBColor(in[i].rgbRed, in[i].rgbGreen, in[i].rgbBlue);
    }
    return n;
}

// Creates a DC that draws on the given surface, with its origin and clip rectangle stored in the
// DC. It counts as a live object until ReleaseDC or DeleteDC ends it.
HDC CreateWindowDC(const TSurface& surface, TPoint origin, const TRect& clip) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    DCObject object;
    object.Palette = registry.StockPalette;
    object.Brush = registry.StockBrush;
    object.Surface = surface;
    object.Origin = origin;
    object.Clip = clip;
    return registry.Add(GdiObject{object, false});
}

HDC GetDC(std::uintptr_t) {
    // Windows of this program draw through CreateWindowDC; any other request gets the screen.
    return Registry::Instance().ScreenDC;
}

int ReleaseDC(std::uintptr_t, HDC dc) {
    Registry& registry = Registry::Instance();
    {
        std::lock_guard lock(registry.Lock);
        // The shared screen DC is only reported as released; it stays in the registry.
        if (dc == registry.ScreenDC) return 1;
        const auto* context = registry.Get<DCObject>(dc);
        if (context == nullptr || context->IsMemory) return 0;
    }
    // DeleteDC takes Lock itself, so the block above has to let go of it first.
    return DeleteDC(dc) ? 1 : 0;
}

bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop) {
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, std::uint32_t rop) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    gdi::BlitRequest request{dst, x, y, w, h, src, sx, sy, sw, sh};
    // Copies the operation byte into the top byte, so that one operation applies with and without
    // a mask bit: 0x00CC0020 becomes 0xCCCC0020.
    request.Rop4 = (rop & 0x00FFFFFFu) | ((rop & 0x00FF0000u) << 8);
    return gdi::Blit(registry, request);
}

bool MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             std::uint32_t rop4) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    gdi::BlitRequest request{dst, x, y, w, h, src, sx, sy, w, h, mask, mx, my, rop4};
    // Without a mask only the foreground operation counts and replaces the background one:
    // 0xAACC0020 becomes 0xCCCC0020.
    if (mask == 0) request.Rop4 = (rop4 & 0x00FFFFFFu) | ((rop4 & 0x00FF0000u) << 8);
    return gdi::Blit(registry, request);
}

// Fills with the given brush, not the one selected into the DC. The brush is checked first, so a
// bad handle fails even for an empty rectangle, which otherwise succeeds without drawing.
bool PatBltFill(HDC dc, const TRect& r, HBRUSH brush) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const auto* object = registry.Get<BrushObject>(brush);
    if (object == nullptr) {
        lastError = kErrorInvalidHandle;
        return false;
    }
    if (r.IsEmpty()) return true;
    gdi::BlitRequest request{dc, r.Left, r.Top, r.Width(), r.Height()};
    request.Rop4 = 0xF0F00021u;  // PATCOPY
    request.HasPattern = true;
    request.Pattern = object->Color;
    return gdi::Blit(registry, request);
}

// --- system ----------------------------------------------------------------

bool IsNTFamily() {
    return ntFamily.load();
}
void SetNTFamilyForTests(bool value) {
    ntFamily.store(value);
}

// Changes what GetDeviceCaps reports for every DC. Compatible bitmaps are not affected and still
// get 1 or 32 bits.
void SetDisplayFormat(int bitsPerPixel, int planes) {
    displayBits.store(bitsPerPixel);
    displayPlanes.store(planes);
}

// The functions here do not reset the code on success, so it is meaningful only after a call that
// reported failure.
std::uint32_t GetLastError() {
    return lastError;
}
void SetLastError(std::uint32_t code) {
    lastError = code;
}

// An unknown code gives an empty string, so the caller has to provide its own wording for that
// case.
std::string FormatSystemMessage(std::uint32_t code) {
    switch (code) {
        case 5:
            return "Zugriff verweigert.";
        case 6:
            return "Das Handle ist ungültig.";
        case 8:
            return "Nicht genügend Speicher verfügbar, um diesen Befehl zu verarbeiten.";
        case 14:
            return "Nicht genügend Speicher verfügbar, um diesen Vorgang abzuschließen.";
        case 87:
            return "Falscher Parameter.";
        default:
            return {};
    }
}

std::size_t LiveGdiObjects(TGdiKind kind) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    return registry.Count(kind);
}

// Each kind is counted under its own lock; while other threads create or delete objects, the sum
// need not match any single moment.
std::size_t LiveGdiObjects() {
    return LiveGdiObjects(TGdiKind::Palette) + LiveGdiObjects(TGdiKind::Bitmap) + LiveGdiObjects(TGdiKind::DC) +
           LiveGdiObjects(TGdiKind::Brush);
}

// --- direct access for the picture framework -----------------------------------

bool gdi::AccessBitmapBits(HBITMAP handle, BitmapBits& bits) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    auto* bitmap = registry.Get<BitmapObject>(handle);
    if (bitmap == nullptr || handle == registry.StockBitmap) return false;
    bits = BitmapBits{bitmap->Bits.data(), bitmap->Stride, bitmap->Width, bitmap->Height, bitmap->BitsPerPixel};
    return true;
}

// Returns a copy. It is empty both for an unknown handle and for a bitmap that has no table of its
// own.
std::vector<COLORREF> gdi::BitmapColorTable(HBITMAP handle) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const auto* bitmap = registry.Get<BitmapObject>(handle);
    return bitmap == nullptr ? std::vector<COLORREF>{} : bitmap->ColorTable;
}

bool gdi::SetBitmapColorTable(HBITMAP handle, const std::vector<COLORREF>& table) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    auto* bitmap = registry.Get<BitmapObject>(handle);
    if (bitmap == nullptr || bitmap->BitsPerPixel != 8) return false;
    // Replaces the whole table and drops entries past 256. An empty table makes the bitmap follow
    // a palette again.
    bitmap->ColorTable.assign(table.begin(),
                              table.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(256, table.size())));
    return true;
}

HBITMAP gdi::CreateUnfilledBitmap(int width, int height, int bitsPerPixel, const std::vector<COLORREF>& colorTable,
                                  BitmapBits& bits) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    // The pixels are not cleared, so the caller has to write every row through bits before the
    // bitmap is used.
    const HBITMAP handle = AddBitmap(registry, width, height, bitsPerPixel, false);
    if (handle == 0) return 0;
    auto* bitmap = registry.Get<BitmapObject>(handle);
    if (bitsPerPixel == 8) {
        try {
            bitmap->ColorTable.assign(
                colorTable.begin(),
                colorTable.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(256, colorTable.size())));
        } catch (const std::bad_alloc&) {
            // The bitmap is already registered at this point; without the removal a failed call
            // would leave an object whose handle nobody knows.
            registry.Remove(handle);
            lastError = kErrorNotEnoughMemory;
            return 0;
        }
    }
    bits = BitmapBits{bitmap->Bits.data(), bitmap->Stride, bitmap->Width, bitmap->Height, bitmap->BitsPerPixel};
    return handle;
}

HBITMAP gdi::DuplicateBitmap(HBITMAP handle) {
    Registry& registry = Registry::Instance();
    std::lock_guard lock(registry.Lock);
    const auto* bitmap = registry.Get<BitmapObject>(handle);
    if (bitmap == nullptr) return 0;
    BitmapObject copy;
    try {
        copy = *bitmap;
    } catch (const std::bad_alloc&) {
        lastError = kErrorNotEnoughMemory;
        return 0;
    }
    // The copy is in no DC. With the original's mark it could be neither selected nor deleted.
    copy.SelectedInto = 0;
    // The copy is never stock, so even a duplicate of the stock bitmap belongs to the caller and
    // must be deleted.
    return registry.Add(GdiObject{std::move(copy), false});
}
