// Finding the colour table and rows of a BMP file or an ICO entry. One 3 x 2 8-bit
// picture, with and without its file header, whose pixels name their own position.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/core/BmpIcoParser.h"
#include "platform/core/LittleEndian.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 3 x 2 picture of 8 bits per pixel with a two-colour table; row r holds 10 * r + x.
// Without the file header it is an icon entry's bitmap (height doubled, mask rows added).
Bytes Dib(bool fileHeader, int height = 2) {
    Bytes info;
    AppendU32(info, 40);
    AppendU32(info, 3);
    AppendU32(info, static_cast<std::uint32_t>(fileHeader ? height : 2 * height));
    AppendU16(info, 1);
    AppendU16(info, 8);
    for (int i = 0; i < 4; ++i) AppendU32(info, 0);  // compression, image size, resolution
    AppendU32(info, 2);                              // colours used
    AppendU32(info, 0);
    const Bytes table = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
    Bytes out;
    if (fileHeader) {
        out = {'B', 'M'};
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, static_cast<std::uint32_t>(14 + info.size() + table.size()));
    }
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), table.begin(), table.end());
    const int rows = height < 0 ? -height : height;
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < 4; ++x) out.push_back(static_cast<std::uint8_t>(x < 3 ? 10 * r + x : 0));
    }
    if (!fileHeader) out.insert(out.end(), 4 * static_cast<std::size_t>(rows), 0xAA);  // the AND mask
    return out;
}

}  // namespace

TEST(BmpIcoParser, FindsTheTableAndTheRowsInBothOrders) {
    const Bytes bottomUpFile = Dib(true);
    const auto bottomUp = dib::ReadBmpFile(bottomUpFile);
    ASSERT_TRUE(bottomUp);
    EXPECT_EQ(bottomUp->Width, 3);
    EXPECT_EQ(bottomUp->Height, 2);
    ASSERT_EQ(bottomUp->Colors.size(), 2u);
    EXPECT_EQ(bottomUp->Colors[1].Red, 0x40);
    EXPECT_EQ(bottomUp->Colors[1].Blue, 0x60);
    EXPECT_EQ(bottomUp->Row(0)[2], 12);  // the file's last row is the top one
    EXPECT_EQ(bottomUp->End, 14 + 40 + 8 + 8u);

    const Bytes topDownFile = Dib(true, -2);
    const auto topDown = dib::ReadBmpFile(topDownFile);
    ASSERT_TRUE(topDown);
    EXPECT_TRUE(topDown->TopDown);
    EXPECT_EQ(topDown->Row(0)[2], 2);

    // No pixel offset: the rows follow the colour table.
    Bytes noOffset = Dib(true);
    StoreU32(&noOffset[10], 0);
    const auto following = dib::ReadBmpFile(noOffset);
    ASSERT_TRUE(following);
    EXPECT_EQ(following->Row(1)[1], 1);
}

TEST(BmpIcoParser, IconEntriesHalveTheHeightAndLeaveTheMaskAtTheEnd) {
    const Bytes entry = Dib(false);
    const auto icon = dib::ReadIconBitmap(entry);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Height, 2);
    EXPECT_EQ(icon->End, 40 + 8 + 8u);
    EXPECT_EQ(entry[icon->End], 0xAA);
    // Mask rows are bottom-up, so an icon cannot be top-down.
    const Bytes topDownEntry = Dib(false, -2);
    EXPECT_FALSE(dib::ReadIconBitmap(topDownEntry));
}

TEST(BmpIcoParser, RefusesDamagedOrUnsupportedHeaders) {
    const std::size_t info = 14;
    const struct {
        const char* What;
        std::function<void(Bytes&)> Damage;
    } cases[] = {
        {"signature", [](Bytes& b) { b[1] = 'X'; }},
        {"header size", [&](Bytes& b) { StoreU32(&b[info], 39); }},
        {"zero width", [&](Bytes& b) { StoreU32(&b[info + 4], 0); }},
        {"zero height", [&](Bytes& b) { StoreU32(&b[info + 8], 0); }},
        {"lowest height",
         [&](Bytes& b) {
             StoreU32(&b[info + 8], static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::min()));
         }},
        {"two planes", [&](Bytes& b) { StoreU16(&b[info + 12], 2); }},
        {"16 bits", [&](Bytes& b) { StoreU16(&b[info + 14], 16); }},
        {"RLE8", [&](Bytes& b) { StoreU32(&b[info + 16], 1); }},
        {"offset into the colour table", [](Bytes& b) { StoreU32(&b[10], 14 + 40 + 4); }},
        {"offset past the end", [](Bytes& b) { StoreU32(&b[10], 1000); }},
        {"rows cut short", [](Bytes& b) { b.pop_back(); }},
        {"table cut short", [](Bytes& b) { b.resize(14 + 40 + 6); }},
    };
    for (const auto& c : cases) {
        Bytes file = Dib(true);
        c.Damage(file);
        EXPECT_FALSE(dib::ReadBmpFile(file)) << c.What;
    }
    const Bytes file = Dib(true);
    EXPECT_TRUE(dib::ReadBmpFile(file, 3));
    EXPECT_FALSE(dib::ReadBmpFile(file, 2)) << "wider than the limit";
}
