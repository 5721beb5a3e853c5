// The one reader of device-independent bitmaps, as BMP files and ICO entries hold them.
// It checks the headers and finds the colour table and the rows; what the pixels become
// (a bitmap handle, a Qt image) is up to the caller.
//
//   BITMAPFILEHEADER  14 bytes, BMP files only: "BM", file size (4), reserved (2 + 2),
//                     offset of the pixels (4)
//   BITMAPINFOHEADER  40 bytes or more: header size (4), width (4), height (4, negative =
//                     top row first), planes (2), bits per pixel (2), compression (4),
//                     image size (4), resolution x, y (4 + 4), colours used (4), important (4)
//   colour table      for <= 8 bits per pixel: entries of blue, green, red, 0
//   pixels            rows padded to 4 bytes, bottom row first unless the height is negative
//
// In an ICO entry the height counts both the colour rows and the 1-bit AND mask rows that
// follow them (a set bit is transparent), and the rows follow the colour table directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dib {

struct TDibColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

struct TDib {
    int Width = 0;
    int Height = 0;  // rows of colour data
    int Bits = 0;    // per pixel: 1, 4, 8, 24 or 32
    bool TopDown = false;
    std::vector<TDibColor> Colors;       // the colour table, for 1, 4 and 8 bits per pixel
    std::span<const std::uint8_t> Rows;  // Height rows of Stride bytes each, as the file orders them,
                                         // inside the bytes read (which must outlive this)
    std::size_t Stride = 0;
    std::size_t End = 0;  // where the colour rows end, counted from the start of the bytes read

    // Row y, counted from the top of the picture.
    const std::uint8_t* Row(int y) const {
        const auto index = static_cast<std::size_t>(TopDown ? y : Height - 1 - y);
        return Rows.data() + index * Stride;
    }
};

// Bytes of one row, padded to 4 bytes.
std::size_t RowBytes(int width, int bits);

// The colour-table index of pixel x in a row of 1, 4 or 8 bits per pixel.
inline unsigned IndexAt(const std::uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) != 0 ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
        default:
            return row[x];
    }
}

// A BMP file: 1, 4, 8, 24 or 32 bits per pixel, uncompressed, one plane. A pixel offset of
// 0 means the rows follow the colour table. maxSide > 0 refuses wider or taller pictures.
// Nothing for damaged files or anything else.
std::optional<TDib> ReadBmpFile(std::span<const std::uint8_t> file, int maxSide = 0);
std::optional<TDib> ReadBmpFile(std::vector<std::uint8_t>&& file, int maxSide = 0) = delete;  // Rows would dangle

// The bitmap of an ICO entry (not a PNG one); its AND mask starts at End.
std::optional<TDib> ReadIconBitmap(std::span<const std::uint8_t> entry, int maxSide = 0);
std::optional<TDib> ReadIconBitmap(std::vector<std::uint8_t>&& entry, int maxSide = 0) = delete;

}  // namespace dib
