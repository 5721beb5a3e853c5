/*
 * Turns the bytes of BMP and ICO files into QImages, and can make an image's corner colour
 * transparent. The BMP path and the bitmap entries of an ICO share one step that builds an opaque
 * image from the colour rows. ICO entries then take their transparency from their own alpha bytes
 * or, failing that, from the AND mask behind the colours. Input that can't be decoded gives a null
 * image, or is left out of the ICO list.
 */
#include "ui/qt/BmpIcoToQImage.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/BmpIcoParser.h"
#include "platform/core/LittleEndian.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr int kMaxSide = 1024;  // far above any glyph or icon; guards the allocation

// The colour rows as an opaque image.
QImage ToImage(const dib::TDib& dib) {
    QImage image(dib.Width, dib.Height, QImage::Format_ARGB32);
    if (image.isNull()) return image;
    const auto tableColour = [&](unsigned index) -> QRgb {
        if (index >= dib.Colors.size()) return qRgb(0, 0, 0);  // an index past the table: black, as Windows draws it
        const dib::TDibColor& c = dib.Colors[index];
        return qRgb(c.Red, c.Green, c.Blue);
    };
    for (int y = 0; y < dib.Height; ++y) {
        const std::uint8_t* row = dib.Row(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.Width; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            if (dib.Bits <= 8) {
                out[x] = tableColour(dib::IndexAt(row, x, dib.Bits));
            } else {
                // Pixels are stored blue, green, red. At 24 bits, x = 2 starts at byte 6; at 32
                // bits the fourth byte is skipped here, so alpha has to be put in afterwards.
                const std::size_t at = ux * static_cast<std::size_t>(dib.Bits / 8);
                out[x] = qRgb(row[at + 2], row[at + 1], row[at]);
            }
        }
    }
    return image;
}

// Applies an ICO entry's AND mask (bottom-up, 1 bit per pixel, set = transparent).
bool ApplyAndMask(QImage& image, Bytes mask) {
    const int w = image.width();
    const int h = image.height();
    const std::size_t rowBytes = dib::RowBytes(w, 1);
    // Checked before the loop so that each subspan below stays in range; a short mask leaves the
    // image untouched.
    if (mask.size() < rowBytes * static_cast<std::size_t>(h)) return false;
    for (int y = 0; y < h; ++y) {
        const Bytes row = mask.subspan(rowBytes * static_cast<std::size_t>(y), rowBytes);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - y));
        for (int x = 0; x < w; ++x) {
            const auto ux = static_cast<std::size_t>(x);
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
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
    const auto dib = dib::ReadIconBitmap(entry, kMaxSide);
    if (!dib) return {};
    QImage image = ToImage(*dib);
    if (image.isNull()) return {};
    // A 32-bit entry carries its own alpha; its mask is then often absent or all zero.
    if (dib->Bits == 32) {
        // One non-zero alpha byte is enough to use the alpha channel and ignore the mask. If all
        // are zero the image would be invisible, so the mask decides instead.
        bool anyAlpha = false;
        for (std::size_t at = 3; at < dib->Rows.size() && !anyAlpha; at += 4) anyAlpha = dib->Rows[at] != 0;
        if (anyAlpha) {
            for (int y = 0; y < dib->Height; ++y) {
                const std::uint8_t* row = dib->Row(y);
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < dib->Width; ++x) {
                    out[x] =
                        (out[x] & 0x00FFFFFFu) | (static_cast<QRgb>(row[static_cast<std::size_t>(x) * 4 + 3]) << 24);
                }
            }
            return image;
        }
    }
    // The mask starts where the colour rows end. An entry that gets this far without a full mask
    // is rejected.
    if (!ApplyAndMask(image, entry.subspan(dib->End))) return {};
    return image;
}

}  // namespace

QImage DecodeBmpFile(std::span<const std::uint8_t> file) {
    const auto dib = dib::ReadBmpFile(file, kMaxSide);
    return dib ? ToImage(*dib) : QImage();
}

QList<QImage> DecodeIcoFile(std::span<const std::uint8_t> file) {
    QList<QImage> images;
    constexpr std::size_t kDirSize = 6;
    constexpr std::size_t kEntrySize = 16;
    // Type 1 means icons; cursor files, type 2, give an empty list.
    if (file.size() < kDirSize || LoadU16(file, 0) != 0 || LoadU16(file, 2) != 1) return images;
    const std::size_t count = LoadU16(file, 4);
    if (kDirSize + count * kEntrySize > file.size()) return images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kDirSize + i * kEntrySize;
        const std::uint64_t size = LoadU32(file, at + 8);
        const std::uint64_t offset = LoadU32(file, at + 12);
        // Testing the offset first keeps the subtraction from wrapping. In a 100-byte file, offset
        // 90 with size 20 exceeds the 10 bytes left, so only that entry is skipped.
        if (offset > file.size() || size > file.size() - offset) continue;
        QImage image = DecodeIcoEntry(file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
        if (!image.isNull()) images.append(image);
    }
    return images;
}

QImage WithBottomLeftColourTransparent(const QImage& image) {
    if (image.isNull()) return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, which clears this very pixel. The comparison includes alpha, so the
    // same colour at another opacity stays.
    const QRgb key = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (row[x] == key) row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return result;
}
