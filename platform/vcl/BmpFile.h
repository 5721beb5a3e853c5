// The BMP file format for TBitmap: reading a file into a new bitmap handle (and
// palette) and writing a bitmap handle out as a file.
#pragma once

#include <cstdint>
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

// A BMP file held as two parts, the information block (BITMAPINFOHEADER and colour
// table) and the pixel rows, without joining them into one buffer. Read as a stream it
// is the file those parts make; ReadBitmapFile takes the rows from it directly. Both
// parts are borrowed and must outlive the stream. Read-only.
class TDIBStream final : public TStream {
public:
    TDIBStream(const std::uint8_t* info, std::uint32_t infoSize, const std::uint8_t* pixels, std::uint32_t pixelSize);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return size_; }

    const std::uint8_t* Info() const { return info_; }
    std::uint32_t InfoSize() const { return infoSize_; }
    const std::uint8_t* Pixels() const { return pixels_; }
    std::uint32_t PixelSize() const { return pixelSize_; }

private:
    std::uint8_t fileHeader_[14] = {};
    const std::uint8_t* info_;
    std::uint32_t infoSize_;
    const std::uint8_t* pixels_;
    std::uint32_t pixelSize_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

// Reads BITMAPFILEHEADER + BITMAPINFOHEADER (or a later version of it), 1, 4, 8, 24 or
// 32 bits per pixel, uncompressed, bottom-up or top-down. 4-bit files and 1-bit files
// with colours other than black and white become 8-bit bitmaps. EInvalidGraphic for
// anything else or for damaged files; nothing is left allocated then.
LoadedBitmap ReadBitmapFile(TStream& stream);

// Writes the bitmap bottom-up with a BITMAPINFOHEADER. colorTable is used for 8-bit bitmaps.
void WriteBitmapFile(TStream& stream, HBITMAP bitmap, const std::vector<COLORREF>& colorTable);

}  // namespace bmp
