// Inside the graphics stand-in: the objects behind the handles and the one
// registry that holds them. Only platform/gdi/Gdi*.cpp include this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi {

// Leaves new elements uninitialised, so that storage the caller fills at once is not
// cleared first; every other use fills explicitly.
template <class T>
struct TUnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TUnfilledAllocator<U>;
    };
    TUnfilledAllocator() = default;
    template <class U>
    TUnfilledAllocator(const TUnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct PaletteObject {
    std::vector<PALETTEENTRY> Entries;
    int Holders = 0;  // DCs it is selected into: only then does deleting it visit the DCs
};

// Pixels are kept top row first, rows 32-bit aligned. 32 bpp pixels are COLORREF
// values (0x00BBGGRR, like the display surface); 24 bpp pixels are the bytes red,
// green, blue; 8 bpp pixels are colour-table indices; 1 bpp rows have their leftmost
// pixel in the most significant bit, 1 meaning white (the background colour).
struct BitmapObject {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    int Stride = 0;
    std::vector<std::uint8_t, TUnfilledAllocator<std::uint8_t>> Bits;
    std::vector<COLORREF> ColorTable;  // 8 bpp only; empty when the bitmap has none of its own
    HDC SelectedInto = 0;              // the memory DC holding it (stock bitmap: not tracked)

    std::uint8_t* Row(int y) { return Bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Stride); }
};

struct DCObject {
    bool IsMemory = false;
    HBITMAP Bitmap = 0;
    HPALETTE Palette = 0;
    HBRUSH Brush = 0;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    // Display DCs only; a display DC without pixels (the screen) draws nothing.
    TSurface Surface;
    TPoint Origin;
    TRect Clip;
};

struct BrushObject {
    COLORREF Color = 0;
    int Holders = 0;  // as for palettes
};

struct GdiObject {
    std::variant<PaletteObject, BitmapObject, DCObject, BrushObject> Data;
    bool Stock = false;  // never deleted, never counted
};

class Registry {
public:
    // Lives for the whole run and is never destroyed, so that objects freed by other
    // static destructors at exit still find it.
    static Registry& Instance();

    std::mutex Lock;  // held by every public entry for its whole call

    HGDIOBJ Add(GdiObject object);
    GdiObject* Find(HGDIOBJ handle);
    template <class T>
    T* Get(HGDIOBJ handle) {
        GdiObject* object = Find(handle);
        return object != nullptr ? std::get_if<T>(&object->Data) : nullptr;
    }
    void Remove(HGDIOBJ handle) {
        FoundSlot& slot = found_[handle % kFoundSlots];
        if (slot.Handle == handle) slot = FoundSlot{};
        objects_.erase(handle);
        dcs_.erase(handle);
    }
    std::size_t Count(TGdiKind kind) const;
    // A DC took (+1) or let go of (-1) the palette or brush h.
    void Hold(HGDIOBJ h, int delta) {
        if (auto* palette = Get<PaletteObject>(h)) palette->Holders += delta;
        if (auto* brush = Get<BrushObject>(h)) brush->Holders += delta;
    }
    // Every DC, for releasing objects that are being deleted.
    template <class F>
    void ForEachDC(F&& f) {
        for (HGDIOBJ handle : dcs_) f(std::get<DCObject>(objects_.at(handle).Data));
    }

    HPALETTE StockPalette = 0;
    HBITMAP StockBitmap = 0;
    HBRUSH StockBrush = 0;
    HDC ScreenDC = 0;

private:
    Registry();
    std::unordered_map<HGDIOBJ, GdiObject> objects_;
    // The objects last found, by handle: a frame's draw looks up the same few DCs,
    // bitmaps and palettes a dozen times. Map nodes never move, and Remove clears a
    // handle's slot before its node goes. On compose_bench (the 25 pictures) this took
    // the registry's lookups and additions from 7.2 % to 3.9 % of the time (perf).
    struct FoundSlot {
        HGDIOBJ Handle = 0;
        GdiObject* Object = nullptr;
    };
    static constexpr std::size_t kFoundSlots = 64;
    std::array<FoundSlot, kFoundSlots> found_{};
    // The DCs among them: deleting a palette or brush visits these, not every object.
    std::unordered_set<HGDIOBJ> dcs_;
    HGDIOBJ next_ = 0x100;
};

// The colours an 8 bpp pixel of the bitmap in dc stands for: the bitmap's own colour
// table, else the palette selected into dc (the stock palette without a dc); black
// beyond the table. Answers the table's real size.
int ResolveColorTable(Registry& registry, const BitmapObject& bitmap, const DCObject* dc,
                      std::array<COLORREF, 256>& table);
int NearestIndex(const std::array<COLORREF, 256>& table, int size, COLORREF color);

struct BlitRequest {
    HDC Dest = 0;
    int X = 0, Y = 0, W = 0, H = 0;
    HDC Source = 0;
    int SX = 0, SY = 0, SW = 0, SH = 0;
    HBITMAP Mask = 0;
    int MX = 0, MY = 0;
    std::uint32_t Rop4 = SRCCOPY;
    bool HasPattern = false;
    COLORREF Pattern = 0;  // the brush colour for operations that use one
};
// Called with the registry lock held.
bool Blit(Registry& registry, const BlitRequest& request);

}  // namespace gdi
