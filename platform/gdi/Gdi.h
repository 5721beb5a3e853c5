// The graphics stand-in: palettes, bitmaps, device contexts and blits, behind
// small integer handles kept in one registry. A deleted or foreign handle is
// recognised (GetObjectType answers 0), and tests can count live objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Types.h"

using HGDIOBJ = std::uint32_t;  // 0 means none
using HPALETTE = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HDC = HGDIOBJ;
using HBRUSH = HGDIOBJ;

struct PALETTEENTRY {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
};

struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

constexpr std::uint8_t PC_NOCOLLAPSE = 4;

// GetObjectType answers
constexpr std::uint32_t OBJ_BRUSH = 2;
constexpr std::uint32_t OBJ_DC = 3;  // a DC onto the display (window / form backing store)
constexpr std::uint32_t OBJ_PAL = 5;
constexpr std::uint32_t OBJ_BITMAP = 7;
constexpr std::uint32_t OBJ_MEMDC = 10;

// Raster operations
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t DSTCOPY = 0x00AA0029;  // leave the destination unchanged
constexpr std::uint32_t MakeRop4(std::uint32_t fore, std::uint32_t back) {
    return ((back << 8) & 0xFF000000u) | fore;
}

// GetDeviceCaps indices
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;

// --- objects -------------------------------------------------------------
std::uint32_t GetObjectType(HGDIOBJ h);
bool DeleteObject(HGDIOBJ h);  // false for 0, unknown handles and DCs

HPALETTE CreatePalette(std::uint16_t version, const PALETTEENTRY* entries, int count);
// Copies up to count entries from start; answers how many were copied.
std::uint32_t GetPaletteEntries(HPALETTE pal, std::uint32_t start, std::uint32_t count, PALETTEENTRY* out);
int PaletteEntryCount(HPALETTE pal);  // 0 when not a palette
// For a palette: writes its entry count as 16 bits into buffer (size >= 2); answers bytes written or 0.
int GetObjectA(HGDIOBJ h, int size, void* buffer);
HPALETTE GetStockPalette();  // the 16-colour system palette; never deleted

// Bitmaps: bitsPerPixel 1, 8, 24 or 32. The rows of bits are word (16-bit) aligned; 1-bit rows have
// the leftmost pixel in the MSB; 32-bit pixels are COLORREF values, 24-bit ones the bytes red, green, blue.
HBITMAP CreateBitmap(int width, int height, std::uint32_t planes, std::uint32_t bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);  // 0 dc = screen; 1 bpp when dc holds a mono bitmap
struct BitmapInfo {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
};
bool GetBitmapInfo(HBITMAP bmp, BitmapInfo& info);
// Pixel access for tests and the platform: COLORREF of a 32/24/8-bit pixel (8-bit through its
// colour table, or the stock palette when it has none), 0 or 1 for a monochrome one. Setting an
// 8-bit pixel stores the nearest colour-table entry; setting a monochrome one stores value != 0.
COLORREF GetBitmapPixel(HBITMAP bmp, int x, int y);
void SetBitmapPixel(HBITMAP bmp, int x, int y, COLORREF value);

HBRUSH CreateSolidBrush(COLORREF color);

// --- device contexts -------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);  // 0 = compatible with the screen; starts with a 1x1 mono bitmap
bool DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);  // bitmap or brush; answers the replaced one
HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool forceBackground);
std::uint32_t RealizePalette(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF c);  // answer the old value
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
HGDIOBJ GetCurrentObject(HDC dc, std::uint32_t objectType);  // OBJ_BITMAP or OBJ_BRUSH or OBJ_PAL
int GetDeviceCaps(HDC dc, int index);
// The colour table of the 8-bit bitmap selected into dc. An 8-bit bitmap without a table of
// its own shows its pixels through the palette selected into the DC it is drawn from.
std::uint32_t GetDIBColorTable(HDC dc, std::uint32_t start, std::uint32_t count, RGBQUAD* out);
std::uint32_t SetDIBColorTable(HDC dc, std::uint32_t start, std::uint32_t count, const RGBQUAD* in);

// A 32-bit surface owned elsewhere (the form's backing store), 0x00BBGGRR per pixel.
struct TSurface {
    std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
};
// A display DC drawing into the surface, at origin (x, y) of the surface, clipped to clip
// (surface coordinates). GetObjectType answers OBJ_DC.
HDC CreateWindowDC(const TSurface& surface, TPoint origin, const TRect& clip);
HDC GetDC(std::uintptr_t window);  // 0 = the screen
int ReleaseDC(std::uintptr_t window, HDC dc);

bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop);
// Nearest source pixel.
bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, std::uint32_t rop);
bool MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             std::uint32_t rop4);
bool PatBltFill(HDC dc, const TRect& r, HBRUSH brush);  // FillRect

// --- system ----------------------------------------------------------------
bool IsNTFamily();
void SetNTFamilyForTests(bool value);  // default true
// Tests: false sends every blit through the general row machinery (default true).
namespace gdi {
void SetBlitFastPaths(bool enabled);
}
void SetDisplayFormat(int bitsPerPixel, int planes);  // tests; default 32 bpp, 1 plane
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);
std::string FormatSystemMessage(std::uint32_t code);  // empty when the code has no text

enum class TGdiKind { Palette, Bitmap, DC, Brush };
std::size_t LiveGdiObjects(TGdiKind kind);
std::size_t LiveGdiObjects();
