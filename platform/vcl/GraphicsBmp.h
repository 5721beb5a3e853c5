// The BMP file format for TBitmap: reading a file into a new bitmap handle (and
// palette) and writing a bitmap handle out as a file.
#pragma once

#include <vector>

#include "platform/core/Stream.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

namespace bmp {

// What a loaded file becomes. The caller owns both handles.
struct LoadedBitmap {
    HBITMAP Bitmap = 0;
    HPALETTE Palette = 0;  // for files with a colour table
    TPixelFormat Format = TPixelFormat::pfDevice;
    int Width = 0;
    int Height = 0;
};

// Reads BITMAPFILEHEADER + BITMAPINFOHEADER (or a later version of it), 1, 4, 8, 24 or
// 32 bits per pixel, uncompressed, bottom-up or top-down. 4-bit files and 1-bit files
// with colours other than black and white become 8-bit bitmaps. EInvalidGraphic for
// anything else or for damaged files; nothing is left allocated then.
LoadedBitmap ReadBitmapFile(TStream& stream);

// Writes the bitmap bottom-up with a BITMAPINFOHEADER. colorTable is used for 8-bit bitmaps.
void WriteBitmapFile(TStream& stream, HBITMAP bitmap, const std::vector<COLORREF>& colorTable);

}  // namespace bmp
