// BMP and ICO bytes decoded to QImages. The fixtures are 4-bit pictures whose every
// pixel has its own colour, so a swapped row, nibble or channel shows at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/LittleEndian.h"
#include "ui/qt/BmpIcoToQImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 16 colours: index i is (16 * i, 255 - 16 * i, i).
Bytes Palette16() {
    Bytes p;
    for (int i = 0; i < 16; ++i) {
        p.push_back(static_cast<std::uint8_t>(i));             // blue
        p.push_back(static_cast<std::uint8_t>(255 - 16 * i));  // green
        p.push_back(static_cast<std::uint8_t>(16 * i));        // red
        p.push_back(0);
    }
    return p;
}
QRgb Colour(int i) {
    return qRgb(16 * i, 255 - 16 * i, i);
}

// The colour index of pixel (x, y), counted from the top row.
int IndexAt(int x, int y) {
    return (x + 3 * y) % 16;
}

Bytes InfoHeader(int width, int height, int bits) {
    Bytes h;
    AppendU32(h, 40);
    AppendU32(h, static_cast<std::uint32_t>(width));
    AppendU32(h, static_cast<std::uint32_t>(height));
    AppendU16(h, 1);
    AppendU16(h, bits);
    for (int i = 0; i < 6; ++i) AppendU32(h, 0);  // no compression, sizes, colours used
    return h;
}

// 4-bit rows, padded to 4 bytes, bottom row first unless topDown.
Bytes Rows4(int width, int height, bool topDown) {
    const int rowBytes = ((width * 4 + 31) / 32) * 4;
    Bytes rows;
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        Bytes row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < width; ++x) {
            row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(IndexAt(x, y) << (x % 2 ? 0 : 4));
        }
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

Bytes Bmp4(int width, int height, bool topDown = false) {
    const Bytes info = InfoHeader(width, topDown ? -height : height, 4);
    const Bytes palette = Palette16();
    const Bytes rows = Rows4(width, height, topDown);
    Bytes file = {'B', 'M'};
    AppendU32(file, static_cast<std::uint32_t>(14 + info.size() + palette.size() + rows.size()));
    AppendU32(file, 0);
    AppendU32(file, static_cast<std::uint32_t>(14 + info.size() + palette.size()));
    for (const Bytes* part : {&info, &palette, &rows}) file.insert(file.end(), part->begin(), part->end());
    return file;
}

// A 32x32 4-bit icon whose AND mask makes the left column transparent.
Bytes Ico4() {
    const int side = 32;
    Bytes entry = InfoHeader(side, 2 * side, 4);
    const Bytes palette = Palette16();
    const Bytes rows = Rows4(side, side, false);
    entry.insert(entry.end(), palette.begin(), palette.end());
    entry.insert(entry.end(), rows.begin(), rows.end());
    for (int y = 0; y < side; ++y) {
        entry.push_back(0x80);  // x = 0 transparent
        entry.insert(entry.end(), 3, 0x00);
    }
    Bytes file;
    AppendU16(file, 0);
    AppendU16(file, 1);
    AppendU16(file, 1);
    file.push_back(side);
    file.push_back(side);
    file.push_back(16);
    file.push_back(0);
    AppendU16(file, 1);
    AppendU16(file, 4);
    AppendU32(file, static_cast<std::uint32_t>(entry.size()));
    AppendU32(file, 22);
    file.insert(file.end(), entry.begin(), entry.end());
    return file;
}

void ExpectPattern(const QImage& image, int width, int height) {
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) ASSERT_EQ(image.pixel(x, y), Colour(IndexAt(x, y))) << x << "," << y;
    }
}

}  // namespace

TEST(BmpIcoToQImage, DecodesFourBitBmpBottomUpAndTopDown) {
    // 13 columns: odd width with row padding, so nibble order and stride both show.
    ExpectPattern(DecodeBmpFile(Bmp4(13, 5)), 13, 5);
    ExpectPattern(DecodeBmpFile(Bmp4(13, 5, true)), 13, 5);
}

TEST(BmpIcoToQImage, DecodesIconWithItsTransparencyMask) {
    const QList<QImage> images = DecodeIcoFile(Ico4());
    ASSERT_EQ(images.size(), 1);
    const QImage& icon = images[0];
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 7)), 0);
    EXPECT_EQ(icon.pixel(1, 7), Colour(IndexAt(1, 7)));
    EXPECT_EQ(icon.pixel(31, 0), Colour(IndexAt(31, 0)));
}

TEST(BmpIcoToQImage, DamagedFilesGiveNothingAtEveryCut) {
    const Bytes bmp = Bmp4(16, 16);
    for (std::size_t cut = 0; cut < bmp.size(); ++cut) {
        EXPECT_TRUE(DecodeBmpFile(std::span(bmp).first(cut)).isNull()) << "bmp cut at " << cut;
    }
    const Bytes ico = Ico4();
    for (std::size_t cut = 0; cut < ico.size(); ++cut) {
        EXPECT_TRUE(DecodeIcoFile(std::span(ico).first(cut)).isEmpty()) << "ico cut at " << cut;
    }
}

TEST(BmpIcoToQImage, RejectsHeadersThatDoNotAddUp) {
    Bytes compressed = Bmp4(8, 8);
    compressed[14 + 16] = 2;  // RLE4
    Bytes hugeWidth = Bmp4(8, 8);
    hugeWidth[14 + 4 + 3] = 0x7F;  // width about 2^31
    Bytes pixelsInsideHeader = Bmp4(8, 8);
    pixelsInsideHeader[10] = 20;  // pixel offset pointing into the info header
    Bytes icoEntryBeyondFile = Ico4();
    icoEntryBeyondFile[6 + 12] = 0xF0;  // image offset past the end
    EXPECT_TRUE(DecodeBmpFile(compressed).isNull());
    EXPECT_TRUE(DecodeBmpFile(hugeWidth).isNull());
    EXPECT_TRUE(DecodeBmpFile(pixelsInsideHeader).isNull());
    EXPECT_TRUE(DecodeIcoFile(icoEntryBeyondFile).isEmpty());
}

TEST(BmpIcoToQImage, GlyphBackgroundFromTheBottomLeftPixelBecomesTransparent) {
    const QImage glyph = WithBottomLeftColourTransparent(DecodeBmpFile(Bmp4(16, 16)));
    // Bottom-left is index IndexAt(0, 15) = 13; every pixel of that index vanishes, no other.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(qAlpha(glyph.pixel(x, y)) == 0, IndexAt(x, y) == 13) << x << "," << y;
        }
    }
}
