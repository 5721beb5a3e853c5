// Colour tables: growth, the table format, lookup and copying. Maps are those of a real
// picture, so that warnings come from the sender the program would see.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GifLoader.h"

using namespace giftest;
using ::testing::ElementsAre;

namespace {

// Takes a colour map through reading, appending, writing, searching, sorting, copying and the
// exchange with a system palette. Map() hands out the global map of the fixture's picture, and the
// picture's handler records each warning as sender class and message. Tests can thus tell a bad
// index that only warns from one that throws. Each test gets a new fixture, so its map starts
// empty.
struct MapFixture : ::testing::Test {
    MapFixture() {
        picture.WarningHandler = [this](TPersistent* sender, std::uint8_t, const std::string& m) {
            warnings.push_back(std::string(sender->ClassName()) + ": " + m);
        };
    }
    TGIFColorMap& Map() { return *picture.GlobalColors(); }
    TGIFImage picture;
    std::vector<std::string> warnings;
};

TEST_F(MapFixture, ReadTableSizesTheStorage) {
    TMemoryStream two(Bytes(6, 1));
    Map().ReadTable(two, 2);
    // Two colours take 6 bytes in the stream, yet the storage gets room for 16.
    EXPECT_EQ(Map().Capacity(), 16);
    EXPECT_EQ(Map().Count(), 2);
    TMemoryStream full(Bytes(768, 1));
    Map().ReadTable(full, 256);
    EXPECT_EQ(Map().Capacity(), 256);
    // Five bytes are one short of two triples. The failed read leaves the map empty, not with the
    // 256 entries read before.
    TMemoryStream short5(Bytes(5, 1));
    EXPECT_THROW(Map().ReadTable(short5, 2), GIFException);
    EXPECT_EQ(Map().Count(), 0);
}

TEST_F(MapFixture, WriteTablePadsToAPowerOfTwo) {
    // Pairs of entries and bytes written: 3 entries go out as 4 triples, 12 bytes, and 17 as 32
    // triples, 96 bytes. A single entry still becomes two, while an empty map writes nothing.
    const std::pair<int, std::size_t> cases[] = {{0, 0}, {1, 6}, {3, 12}, {17, 96}};
    for (auto [entries, bytes] : cases) {
        SCOPED_TRACE(testing::Message() << entries << " entries");
        Map().ClearColors();
        for (int i = 0; i < entries; ++i) Map().AppendColor(RGBColor(1, 2, static_cast<std::uint8_t>(i)));
        TMemoryStream out;
        Map().WriteTable(out);
        EXPECT_EQ(out.Bytes().size(), bytes);
        if (bytes > 0) {
            EXPECT_EQ(out.Bytes().back(), 0);
        }
    }
}

TEST_F(MapFixture, AppendGrowsAndOverflows) {
    for (int i = 0; i < 16; ++i) Map().AppendColor(static_cast<COLORREF>(i));
    EXPECT_EQ(Map().Capacity(), 16);
    EXPECT_EQ(Map().AppendColor(99), 16);
    EXPECT_EQ(Map().Capacity(), 32);
    while (Map().Count() < 256) Map().AppendColor(7);
    EXPECT_EQ(GIFErrorOf([&] { Map().AppendColor(1); }), "Color table overflow");
    EXPECT_EQ(Map().Count(), 256);
    EXPECT_EQ(Map().AppendColorUnique(99), 16);
}

TEST_F(MapFixture, LookupAndDelete) {
    for (COLORREF c : {10u, 20u, 30u, 40u, 50u, 60u, 70u, 30u}) Map().AppendColor(c);
    EXPECT_EQ(Map().IndexOfColor(30), 7);
    // A frame without pixels uses no entry, so sorting keeps the order.
    picture.AddFrame(new TGIFSubImage(&picture));
    ASSERT_TRUE(Map().SortByUsage());
    EXPECT_EQ(Map().IndexOfColor(30), 2);
    EXPECT_EQ(Map().IndexOfColor(31), -1);
    Map().DeleteColor(0);
    EXPECT_EQ(Map().ColorAt(0), 20u);
    EXPECT_FALSE(Map().IsSortedByUse());
    EXPECT_THROW(Map().DeleteColor(7), GIFException);
    EXPECT_EQ(Map().ColorAt(300), 20u);
    EXPECT_THAT(warnings, ElementsAre("TGIFGlobalColorMap: Invalid color index"));
    Map().ClearColors();
    EXPECT_EQ(GIFErrorOf([&] { Map().ColorAt(0); }), "Color table is empty");
}

TEST_F(MapFixture, TriplesAndCopies) {
    const TGIFColor t = ColorToTriple(0x00332211);
    EXPECT_EQ(t.Red, 0x11);
    EXPECT_EQ(t.Blue, 0x33);
    EXPECT_EQ(TripleToColor(t), 0x00332211u);
    for (int i = 0; i < 20; ++i) Map().AppendColor(static_cast<COLORREF>(i * 3));
    picture.AddFrame(new TGIFSubImage(&picture));
    ASSERT_TRUE(Map().SortByUsage());
    TGIFSubImage frame(&picture);
    frame.LocalColors()->CopyFrom(&Map());
    EXPECT_EQ(frame.LocalColors()->Count(), 20);
    EXPECT_EQ(frame.LocalColors()->Capacity(), 32);
    EXPECT_TRUE(frame.LocalColors()->IsSortedByUse());
    EXPECT_EQ(frame.LocalColors()->ColorAt(19), 57u);
}

TEST_F(MapFixture, SystemPaletteRoundTrip) {
    for (COLORREF c : {0x010203u, 0x040506u, 0x070809u}) Map().AppendColor(c);
    const HPALETTE palette = Map().ExportSystemPalette();
    ASSERT_NE(palette, 0u);
    TGIFSubImage frame(&picture);
    frame.LocalColors()->ImportSystemPalette(palette);
    // Deleted before the checks, so the imported colours must stand without the palette.
    DeleteObject(palette);
    EXPECT_EQ(frame.LocalColors()->Count(), 3);
    EXPECT_EQ(frame.LocalColors()->ColorAt(2), 0x070809u);
}

}  // namespace
