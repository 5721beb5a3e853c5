#include "ui/qt/DibImage.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

// A device-independent bitmap as found in BMP files and ICO entries:
//   BITMAPINFOHEADER (40 bytes, or a later, longer version):
//     u32 size, i32 width, i32 height (negative: rows top-down), u16 planes,
//     u16 bitCount, u32 compression (0 = none), u32 imageSize, i32 xppm, i32 yppm,
//     u32 colorsUsed, u32 colorsImportant
//   colour table: RGBQUAD (blue, green, red, reserved) entries for 1, 4 and 8 bits
//   pixel rows, each padded to 4 bytes, bottom row first unless the height is negative
// In an ICO entry the height counts both the colour rows and the 1-bit AND mask rows
// that follow them (a set bit is transparent).

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr int kMaxSide = 1024;  // far above any glyph or icon; guards the allocation
constexpr std::uint32_t kBiRgb = 0;

std::uint16_t U16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::size_t RowBytes(int width, int bits) {
    return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

struct TDibHeader {
    int Width = 0;
    int Height = 0;  // rows of colour data
    bool TopDown = false;
    int Bits = 0;
    std::size_t HeaderSize = 0;
    std::size_t PaletteCount = 0;
};

std::optional<TDibHeader> ReadHeader(Bytes dib, bool heightIncludesMask) {
    if (dib.size() < 40) return std::nullopt;
    TDibHeader h;
    h.HeaderSize = U32(dib, 0);
    if (h.HeaderSize < 40 || h.HeaderSize > dib.size()) return std::nullopt;
    const auto width = static_cast<std::int32_t>(U32(dib, 4));
    auto height = static_cast<std::int32_t>(U32(dib, 8));
    h.Bits = U16(dib, 14);
    if (U32(dib, 16) != kBiRgb) return std::nullopt;
    if (height < 0) {
        if (heightIncludesMask || height == INT32_MIN) return std::nullopt;
        h.TopDown = true;
        height = -height;
    }
    if (heightIncludesMask) height /= 2;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    h.Width = width;
    h.Height = height;
    if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 24 && h.Bits != 32) return std::nullopt;
    if (h.Bits <= 8) {
        const std::uint32_t used = U32(dib, 32);
        const std::size_t full = std::size_t{1} << h.Bits;
        h.PaletteCount = (used == 0 || used > full) ? full : used;
    }
    return h;
}

// Reads the colour rows at pixels into an opaque image; nullopt when the bytes run short.
std::optional<QImage> ReadPixels(const TDibHeader& h, Bytes palette, Bytes pixels) {
    const std::size_t rowBytes = RowBytes(h.Width, h.Bits);
    if (pixels.size() < rowBytes * static_cast<std::size_t>(h.Height)) return std::nullopt;
    QImage image(h.Width, h.Height, QImage::Format_ARGB32);
    if (image.isNull()) return std::nullopt;
    auto paletteColour = [&](std::size_t index) -> QRgb {
        if (index >= h.PaletteCount) return qRgb(0, 0, 0);  // an index past the table: black, as Windows draws it
        const std::size_t at = index * 4;
        return qRgb(palette[at + 2], palette[at + 1], palette[at]);
    };
    for (int y = 0; y < h.Height; ++y) {
        const Bytes row = pixels.subspan(rowBytes * static_cast<std::size_t>(y), rowBytes);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(h.TopDown ? y : h.Height - 1 - y));
        for (int x = 0; x < h.Width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            switch (h.Bits) {
                case 1:
                    out[x] = paletteColour((row[ux / 8] >> (7 - ux % 8)) & 1);
                    break;
                case 4:
                    out[x] = paletteColour((row[ux / 2] >> (ux % 2 ? 0 : 4)) & 0xF);
                    break;
                case 8:
                    out[x] = paletteColour(row[ux]);
                    break;
                case 24:
                    out[x] = qRgb(row[ux * 3 + 2], row[ux * 3 + 1], row[ux * 3]);
                    break;
                default:
                    out[x] = qRgb(row[ux * 4 + 2], row[ux * 4 + 1], row[ux * 4]);
                    break;
            }
        }
    }
    return image;
}

// Applies an ICO entry's AND mask (bottom-up, 1 bit per pixel, set = transparent).
bool ApplyAndMask(QImage& image, Bytes mask) {
    const int w = image.width();
    const int h = image.height();
    const std::size_t rowBytes = RowBytes(w, 1);
    if (mask.size() < rowBytes * static_cast<std::size_t>(h)) return false;
    for (int y = 0; y < h; ++y) {
        const Bytes row = mask.subspan(rowBytes * static_cast<std::size_t>(y), rowBytes);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            if ((row[ux / 8] >> (7 - ux % 8)) & 1) out[x] = qRgba(0, 0, 0, 0);
        }
    }
    return true;
}

QImage DecodeIcoEntry(Bytes entry) {
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
    if (entry.size() >= 4 && std::equal(kPngSignature, kPngSignature + 4, entry.begin())) {
        return QImage::fromData(entry.data(), static_cast<int>(entry.size()), "PNG");
    }
    const auto h = ReadHeader(entry, true);
    if (!h) return {};
    const std::size_t paletteBytes = h->PaletteCount * 4;
    if (h->HeaderSize + paletteBytes > entry.size()) return {};
    const Bytes palette = entry.subspan(h->HeaderSize, paletteBytes);
    const Bytes pixels = entry.subspan(h->HeaderSize + paletteBytes);
    auto image = ReadPixels(*h, palette, pixels);
    if (!image) return {};
    const std::size_t colourBytes = RowBytes(h->Width, h->Bits) * static_cast<std::size_t>(h->Height);
    // A 32-bit entry carries its own alpha; its mask is then often absent or all zero.
    if (h->Bits == 32) {
        bool anyAlpha = false;
        for (int y = 0; y < h->Height && !anyAlpha; ++y) {
            const Bytes row = pixels.subspan(RowBytes(h->Width, 32) * static_cast<std::size_t>(y));
            for (int x = 0; x < h->Width; ++x) anyAlpha = anyAlpha || row[static_cast<std::size_t>(x) * 4 + 3] != 0;
        }
        if (anyAlpha) {
            for (int y = 0; y < h->Height; ++y) {
                const Bytes row = pixels.subspan(RowBytes(h->Width, 32) * static_cast<std::size_t>(y));
                auto* out = reinterpret_cast<QRgb*>(image->scanLine(h->Height - 1 - y));
                for (int x = 0; x < h->Width; ++x) {
                    out[x] =
                        (out[x] & 0x00FFFFFFu) | (static_cast<QRgb>(row[static_cast<std::size_t>(x) * 4 + 3]) << 24);
                }
            }
            return *image;
        }
    }
    if (!ApplyAndMask(*image, pixels.subspan(colourBytes))) return {};
    return *image;
}

}  // namespace

QImage DecodeBmpFile(std::span<const std::uint8_t> file) {
    constexpr std::size_t kFileHeaderSize = 14;
    if (file.size() < kFileHeaderSize || file[0] != 'B' || file[1] != 'M') return {};
    const Bytes dib = file.subspan(kFileHeaderSize);
    const auto h = ReadHeader(dib, false);
    if (!h) return {};
    const std::size_t paletteBytes = h->PaletteCount * 4;
    if (h->HeaderSize + paletteBytes > dib.size()) return {};
    const std::size_t pixelOffset = U32(file, 10);
    if (pixelOffset < kFileHeaderSize + h->HeaderSize + paletteBytes || pixelOffset > file.size()) return {};
    const auto image = ReadPixels(*h, dib.subspan(h->HeaderSize, paletteBytes), file.subspan(pixelOffset));
    return image ? *image : QImage();
}

QList<QImage> DecodeIcoFile(std::span<const std::uint8_t> file) {
    QList<QImage> images;
    constexpr std::size_t kDirSize = 6;
    constexpr std::size_t kEntrySize = 16;
    if (file.size() < kDirSize || U16(file, 0) != 0 || U16(file, 2) != 1) return images;
    const std::size_t count = U16(file, 4);
    if (kDirSize + count * kEntrySize > file.size()) return images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kDirSize + i * kEntrySize;
        const std::uint64_t size = U32(file, at + 8);
        const std::uint64_t offset = U32(file, at + 12);
        if (offset > file.size() || size > file.size() - offset) continue;
        QImage image = DecodeIcoEntry(file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
        if (!image.isNull()) images.append(image);
    }
    return images;
}

QImage WithBottomLeftColourTransparent(const QImage& image) {
    if (image.isNull()) return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (row[x] == key) row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return result;
}
