// Direct access to a bitmap's storage for the picture framework (TBitmap), which
// loads, saves, converts and hands out pixel rows without going pixel by pixel
// through the handle API.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi {

// Rows are top row first and 32-bit aligned; pixel layouts as in GdiRegistry.h.
struct BitmapBits {
    std::uint8_t* Bits = nullptr;  // valid while the bitmap lives
    int Stride = 0;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    std::uint8_t* Row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * Stride; }
};
bool AccessBitmapBits(HBITMAP bitmap, BitmapBits& bits);

// The colour table of an 8-bit bitmap (at most 256 entries; empty means none of its own).
std::vector<COLORREF> BitmapColorTable(HBITMAP bitmap);
bool SetBitmapColorTable(HBITMAP bitmap, const std::vector<COLORREF>& table);

// A new bitmap (with the colour table, when it has 8 bits per pixel) whose pixels the
// caller writes at once through bits: they start undefined, only the row padding is 0.
// 0 with the thread's last error set when the bitmap cannot be had, as CreateBitmap.
HBITMAP CreateUnfilledBitmap(int width, int height, int bitsPerPixel, const std::vector<COLORREF>& colorTable,
                             BitmapBits& bits);

// A new bitmap with the same size, format, pixels and colour table; 0 when out of memory.
HBITMAP DuplicateBitmap(HBITMAP bitmap);

}  // namespace gdi
