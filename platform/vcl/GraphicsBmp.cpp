// BMP files, as the bytes lie (little-endian throughout):
//
//   BITMAPFILEHEADER  14 bytes: "BM", file size (4), reserved (2 + 2), offset of the pixels (4)
//   BITMAPINFOHEADER  40 bytes or more: header size (4), width (4), height (4, negative =
//                     top row first), planes (2), bits per pixel (2), compression (4),
//                     image size (4), resolution x, y (4 + 4), colours used (4), important (4)
//   colour table      for <= 8 bits per pixel: entries of blue, green, red, 0
//   pixels            rows padded to 4 bytes, bottom row first unless the height is negative
#include "platform/vcl/GraphicsBmp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/gdi/GdiBits.h"

namespace bmp {

namespace {

constexpr std::uint32_t kMaxHeaderBytes = 124;  // BITMAPV5HEADER

[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Bitmap ist ungültig");
}

void ReadExactly(TStream& stream, void* buffer, std::int64_t count) {
    if (stream.Read(buffer, count) != count) Invalid();
}

std::int64_t FileStride(int width, int bitsPerPixel) {
    return ((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

// Deletes the handles of a half-loaded bitmap unless the load completes.
struct HandleGuard {
    LoadedBitmap& Loaded;
    bool Done = false;
    ~HandleGuard() {
        if (Done) return;
        if (Loaded.Bitmap != 0) DeleteObject(Loaded.Bitmap);
        if (Loaded.Palette != 0) DeleteObject(Loaded.Palette);
    }
};

HBITMAP NewBitmap(int width, int height, int bitsPerPixel) {
    const HBITMAP bitmap = CreateBitmap(width, height, 1, static_cast<std::uint32_t>(bitsPerPixel), nullptr);
    if (bitmap == 0) {
        const std::string text = FormatSystemMessage(GetLastError());
        if (text.empty()) throw EOutOfResources();
        throw EOutOfResources(text);
    }
    return bitmap;
}

// Copies one file row into one bitmap row of the chosen storage.
void ConvertRow(const std::uint8_t* in, std::uint8_t* out, int width, int fileBits, int storageBits, bool invert) {
    switch (fileBits) {
        case 1:
            if (storageBits == 1) {
                const auto bytes = static_cast<std::size_t>((width + 7) / 8);
                for (std::size_t i = 0; i < bytes; ++i) out[i] = invert ? static_cast<std::uint8_t>(~in[i]) : in[i];
            } else {
                for (int x = 0; x < width; ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
            }
            break;
        case 4:
            for (int x = 0; x < width; ++x) out[x] = (x & 1) != 0 ? in[x >> 1] & 0x0F : in[x >> 1] >> 4;
            break;
        case 8:
            std::memcpy(out, in, static_cast<std::size_t>(width));
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        default:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                const std::uint32_t color = RGBColor(p[2], p[1], p[0]);
                std::memcpy(out + 4 * x, &color, 4);
            }
    }
}

}  // namespace

LoadedBitmap ReadBitmapFile(TStream& stream) {
    const std::int64_t start = stream.Position();
    std::uint8_t fileHeader[14];
    ReadExactly(stream, fileHeader, sizeof fileHeader);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') Invalid();
    const std::uint32_t pixelOffset = LoadU32(fileHeader + 10);

    std::uint8_t info[kMaxHeaderBytes] = {};
    ReadExactly(stream, info, 4);
    const std::uint32_t headerSize = LoadU32(info);
    if (headerSize < 40) Invalid();
    ReadExactly(stream, info + 4, std::min(headerSize, kMaxHeaderBytes) - 4);
    const auto width = static_cast<std::int32_t>(LoadU32(info + 4));
    const auto rawHeight = static_cast<std::int32_t>(LoadU32(info + 8));
    const int bits = LoadU16(info + 14);
    const std::uint32_t colorsUsed = LoadU32(info + 32);
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min()) Invalid();
    if (LoadU16(info + 12) != 1 || LoadU32(info + 16) != 0) Invalid();  // one plane, uncompressed
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Invalid();
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    // Colour table.
    std::vector<PALETTEENTRY> entries;
    if (bits <= 8) {
        const std::uint32_t maxColors = 1u << bits;
        const std::uint32_t count = colorsUsed == 0 ? maxColors : std::min(colorsUsed, maxColors);
        stream.SetPosition(start + 14 + headerSize);
        std::vector<std::uint8_t> quads(count * 4);
        ReadExactly(stream, quads.data(), static_cast<std::int64_t>(quads.size()));
        for (std::uint32_t i = 0; i < count; ++i) {
            entries.push_back(PALETTEENTRY{quads[4 * i + 2], quads[4 * i + 1], quads[4 * i], 0});
        }
    }

    // A two-colour black and white file stays monochrome (1 = white, as our bitmaps have it).
    const auto isColor = [&](std::size_t i, std::uint8_t v) {
        return entries[i].peRed == v && entries[i].peGreen == v && entries[i].peBlue == v;
    };
    const bool blackWhite = bits == 1 && entries.size() == 2 && isColor(0, 0) && isColor(1, 255);
    const bool whiteBlack = bits == 1 && entries.size() == 2 && isColor(0, 255) && isColor(1, 0);
    const bool mono = blackWhite || whiteBlack;
    const int storageBits = mono ? 1 : bits <= 8 ? 8 : bits;

    const std::int64_t fileStride = FileStride(width, bits);
    const std::int64_t tableEnd = start + 14 + headerSize + static_cast<std::int64_t>(entries.size()) * 4;
    stream.SetPosition(pixelOffset != 0 ? start + pixelOffset : tableEnd);
    if (fileStride * height > stream.Size() - stream.Position()) Invalid();

    LoadedBitmap loaded;
    HandleGuard guard{loaded};
    loaded.Width = width;
    loaded.Height = height;
    loaded.Format = storageBits == 1    ? TPixelFormat::pf1bit
                    : storageBits == 8  ? TPixelFormat::pf8bit
                    : storageBits == 24 ? TPixelFormat::pf24bit
                                        : TPixelFormat::pf32bit;
    loaded.Bitmap = NewBitmap(width, height, storageBits);
    gdi::BitmapBits target;
    gdi::AccessBitmapBits(loaded.Bitmap, target);

    std::vector<std::uint8_t> row(static_cast<std::size_t>(fileStride));
    for (int i = 0; i < height; ++i) {
        ReadExactly(stream, row.data(), fileStride);
        ConvertRow(row.data(), target.Row(topDown ? i : height - 1 - i), width, bits, storageBits, whiteBlack);
    }

    if (storageBits == 8) {
        std::vector<COLORREF> table;
        for (const auto& e : entries) table.push_back(RGBColor(e.peRed, e.peGreen, e.peBlue));
        gdi::SetBitmapColorTable(loaded.Bitmap, table);
        loaded.Palette = CreatePalette(0x300, entries.data(), static_cast<int>(entries.size()));
        if (loaded.Palette == 0) throw EOutOfResources();
    }
    guard.Done = true;
    return loaded;
}

void WriteBitmapFile(TStream& stream, HBITMAP bitmap, const std::vector<COLORREF>& colorTable) {
    gdi::BitmapBits source;
    if (!gdi::AccessBitmapBits(bitmap, source)) return;
    const int bits = source.BitsPerPixel;
    std::vector<COLORREF> table;
    if (bits == 1) table = {0x000000, 0xFFFFFF};
    if (bits == 8) table = colorTable;
    const std::int64_t fileStride = FileStride(source.Width, bits);
    const auto tableBytes = static_cast<std::uint32_t>(table.size() * 4);
    const std::uint32_t pixelOffset = 14 + 40 + tableBytes;
    const auto imageBytes = static_cast<std::uint32_t>(fileStride * source.Height);

    std::vector<std::uint8_t> head(pixelOffset, 0);
    head[0] = 'B';
    head[1] = 'M';
    StoreU32(&head[2], pixelOffset + imageBytes);
    StoreU32(&head[10], pixelOffset);
    std::uint8_t* info = &head[14];
    StoreU32(info, 40);
    StoreU32(info + 4, static_cast<std::uint32_t>(source.Width));
    StoreU32(info + 8, static_cast<std::uint32_t>(source.Height));
    StoreU16(info + 12, 1);
    StoreU16(info + 14, static_cast<std::uint32_t>(bits));
    StoreU32(info + 20, imageBytes);
    StoreU32(info + 32, static_cast<std::uint32_t>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint8_t* quad = info + 40 + 4 * i;
        quad[0] = BlueOf(table[i]);
        quad[1] = GreenOf(table[i]);
        quad[2] = RedOf(table[i]);
    }
    stream.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));

    std::vector<std::uint8_t> row(static_cast<std::size_t>(fileStride), 0);
    for (int y = source.Height - 1; y >= 0; --y) {
        const std::uint8_t* in = source.Row(y);
        if (bits == 24) {
            for (int x = 0; x < source.Width; ++x) {
                row[3 * x] = in[3 * x + 2];
                row[3 * x + 1] = in[3 * x + 1];
                row[3 * x + 2] = in[3 * x];
            }
        } else if (bits == 32) {
            for (int x = 0; x < source.Width; ++x) {
                std::uint32_t color;
                std::memcpy(&color, in + 4 * x, 4);
                row[4 * x] = BlueOf(color);
                row[4 * x + 1] = GreenOf(color);
                row[4 * x + 2] = RedOf(color);
                row[4 * x + 3] = 0;
            }
        } else {
            std::memcpy(row.data(), in, static_cast<std::size_t>(fileStride));
        }
        stream.WriteBuffer(row.data(), fileStride);
    }
}

}  // namespace bmp
