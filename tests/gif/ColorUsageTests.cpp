// Ordering colour maps by use: counting, remapping the pixels, and the promise that
// a sorted picture shows exactly what it showed before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "GifLoader.h"
#include "platform/core/FileBytes.h"

using namespace giftest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Sorts colour maps by how often pixels use their entries, and checks that colours, pixel indices
// and transparent indices move together. Small pictures put together with AddFrame and
// AddTransparency have their expected order written out. Random pictures and picture files go
// through ExpectSortKeepsThePixels, which compares what Shown yields before the sort, after it,
// and after saving and reloading. Shown reads maps and indices directly, so no rendering takes
// part in the comparison.
constexpr COLORREF A = 0x0000AA, B = 0x00BB00, C = 0xCC0000, D = 0x00DDDD, E = 0xEEEEEE;

std::vector<COLORREF> Colors(TGIFColorMap& map) {
    std::vector<COLORREF> out;
    for (int i = 0; i < map.Count(); ++i) out.push_back(map.ColorAt(i));
    return out;
}

// The rectangle is set before the pixels go in, because the copy writes straight into the frame's
// index storage without checking its size: indices must hold no more than width * height entries.
// With local left empty the frame has no colours of its own and uses the global map.
TGIFSubImage* AddFrame(TGIFImage& picture, int width, int height, const Bytes& indices,
                       const std::vector<COLORREF>& local = {}) {
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    for (COLORREF c : local) frame->LocalColors()->AppendColor(c);
    frame->SetFrameRect(0, 0, width, height);
    std::copy(indices.begin(), indices.end(), frame->Indices());
    return frame;
}

// Once the extension is in the frame's list, Control() finds it, which Shown and the tests rely
// on. The index may lie past the end of the map, and some tests choose it so.
TGIFGraphicControlExtension* AddTransparency(TGIFSubImage& frame, std::uint8_t index) {
    auto* control = new TGIFGraphicControlExtension(&frame);
    frame.ExtensionItems->Append(control);
    control->ControlRecord.TransparentColorIndex = index;
    control->SetHasTransparentColor(true);
    return control;
}

// What a frame shows, pixel by pixel, from the model alone: the colour of its index
// in the effective map, "transparent", or (past the map's end) the index itself.
std::vector<std::uint32_t> Shown(TGIFSubImage& frame) {
    std::vector<std::uint32_t> shown;
    TGIFColorMap* map = frame.EffectiveMap();
    // Pixel indices run from 0 to 255, so -1 matches none of them.
    const int transparent =
        frame.IsTransparent() && frame.Control() != nullptr ? frame.Control()->TransparentIndex() : -1;
    for (std::uint32_t i = 0; i < frame.IndexCount(); ++i) {
        const int index = frame.Indices()[i];
        // Tested before the map is consulted, so a transparent index past the map's end still
        // counts as transparent.
        if (index == transparent) {
            shown.push_back(0xFF000000u);
        } else if (index < map->Count()) {
            shown.push_back(TripleToColor(map->Data()[index]));
        } else {
            // Colours have a zero top byte, so the tags 0xFF and 0xFE cannot be mistaken for one.
            // Keeping the index in the value means that a sort which changed a stray index would
            // show up as a difference.
            shown.push_back(0xFE000000u | static_cast<std::uint32_t>(index));
        }
    }
    return shown;
}

std::vector<std::vector<std::uint32_t>> ShownFrames(TGIFImage& picture) {
    std::vector<std::vector<std::uint32_t>> frames;
    for (int i = 0; i < picture.FrameCount(); ++i) frames.push_back(Shown(*picture.FrameAt(i)));
    return frames;
}

// Sorts the global map and every frame's own map.
void SortAll(TGIFImage& picture) {
    // The result is ignored, since a picture without frames refuses the sort.
    picture.GlobalColors()->SortByUsage();
    for (int i = 0; i < picture.FrameCount(); ++i)
        if (picture.FrameAt(i)->LocalColors()->Count() > 0) picture.FrameAt(i)->LocalColors()->SortByUsage();
}

void ExpectDecreasingUse(TGIFColorMap& map, const std::string& what) {
    TGIFUsageCounts counts{};
    // Counted anew after the sort, so counts[i] belongs to the entry now at i. Equal counts pass
    // here; the order among ties is checked only where the expected map is written out.
    map.CountUsage(counts);
    EXPECT_TRUE(map.IsSortedByUse()) << what;
    for (int i = 1; i < map.Count(); ++i)
        EXPECT_GE(counts[i - 1], counts[i]) << what << ": entries " << i - 1 << " and " << i;
}

// Sorting keeps every frame's pixels, leaves each map in decreasing use, and a saved
// and reloaded copy still shows the same.
void ExpectSortKeepsThePixels(TGIFImage& picture, const std::string& what) {
    // Taken as values before the sort, which changes both the maps and the indices in place.
    const auto before = ShownFrames(picture);
    SortAll(picture);
    EXPECT_EQ(ShownFrames(picture), before) << what;
    if (picture.FrameCount() > 0) ExpectDecreasingUse(*picture.GlobalColors(), what + ", global map");
    for (int i = 0; i < picture.FrameCount(); ++i)
        if (picture.FrameAt(i)->LocalColors()->Count() > 0)
            ExpectDecreasingUse(*picture.FrameAt(i)->LocalColors(), what + ", frame " + std::to_string(i));

    // A saved table is padded to a power of two, so an index past the end of a map
    // reads back as a padding entry: only pictures without such indices compare.
    const bool pastTheEnd = std::ranges::any_of(before, [](const auto& frame) {
        return std::ranges::any_of(frame, [](std::uint32_t pixel) { return (pixel >> 24) == 0xFE; });
    });
    // For example, index 3 in a map of three colours shows as 0xFE000003, but the saved table has
    // four entries, so after reloading the same pixel would show a colour.
    if (pastTheEnd) return;
    TMemoryStream saved;
    picture.SaveToStream(saved);
    auto reloaded = Load(saved.Bytes());
    ASSERT_EQ(reloaded->Error, "") << what;
    EXPECT_EQ(ShownFrames(*reloaded->Picture), before) << what << ", saved and reloaded";
}

TEST(ColorUsage, GlobalMapSortsByDecreasingUseWithTiesInOldOrder) {
    TGIFImage picture;
    for (COLORREF c : {A, B, C, D, E}) picture.GlobalColors()->AppendColor(c);
    // Uses: A 1, B 3, C 0, D 3, E 5; the frame with its own map counts for neither.
    TGIFSubImage* first = AddFrame(picture, 3, 2, {4, 4, 1, 3, 0, 4});
    // Index 3 is transparent in this frame, yet its two pixels count as uses of D all the same.
    TGIFSubImage* second = AddFrame(picture, 2, 3, {1, 3, 3, 4, 1, 4});
    TGIFSubImage* own = AddFrame(picture, 2, 1, {0, 0}, {A, C});
    AddTransparency(*second, 3);

    TGIFUsageCounts counts{};
    picture.GlobalColors()->CountUsage(counts);
    EXPECT_THAT(std::vector<std::uint64_t>(counts.begin(), counts.begin() + 6), ElementsAre(1, 3, 0, 3, 5, 0));

    ASSERT_TRUE(picture.GlobalColors()->SortByUsage());
    // The old indices 4, 1, 3, 0, 2 now stand in this order. B and D both have three uses, so B
    // stays ahead. The pixels follow the translation 0 to 3, 1 to 1, 2 to 4, 3 to 2 and 4 to 0,
    // and the transparent index goes from 3 to 2 with them.
    EXPECT_THAT(Colors(*picture.GlobalColors()), ElementsAre(E, B, D, A, C));
    EXPECT_TRUE(picture.GlobalColors()->IsSortedByUse());
    EXPECT_THAT(IndicesOf(*first), ElementsAre(0, 0, 1, 2, 3, 0));
    EXPECT_THAT(IndicesOf(*second), ElementsAre(1, 2, 2, 0, 1, 0));
    EXPECT_EQ(second->Control()->TransparentIndex(), 2);
    // The global sort must leave this frame alone: its zeros refer to its own map.
    EXPECT_THAT(IndicesOf(*own), ElementsAre(0, 0));
    EXPECT_FALSE(own->LocalColors()->IsSortedByUse());
}

TEST(ColorUsage, LocalMapSortsItsFrameAndLeavesIndicesPastItsEnd) {
    TGIFImage picture;
    for (COLORREF c : {A, B}) picture.GlobalColors()->AppendColor(c);
    TGIFSubImage* global = AddFrame(picture, 2, 1, {0, 1});
    // Index 5 lies past the local map's three entries, and so does the transparent one.
    TGIFSubImage* frame = AddFrame(picture, 4, 2, {2, 2, 1, 5, 2, 1, 0, 6}, {C, D, E});
    AddTransparency(*frame, 6);

    ASSERT_TRUE(frame->LocalColors()->SortByUsage());
    // E has three uses, D two and C one, so indices 0 and 2 change places. 5, 6 and the
    // transparent 6 name no entry and have nowhere to move.
    EXPECT_THAT(Colors(*frame->LocalColors()), ElementsAre(E, D, C));
    EXPECT_THAT(IndicesOf(*frame), ElementsAre(0, 0, 1, 5, 0, 1, 2, 6));
    EXPECT_EQ(frame->Control()->TransparentIndex(), 6);
    EXPECT_THAT(IndicesOf(*global), ElementsAre(0, 1));
    EXPECT_THAT(Colors(*picture.GlobalColors()), ElementsAre(A, B));
}

TEST(ColorUsage, GlobalMapOfAPictureWithoutFramesIsNotSorted) {
    TGIFImage picture;
    for (COLORREF c : {A, B}) picture.GlobalColors()->AppendColor(c);
    // With no frames there are no uses to order by: the sort reports false and leaves both the
    // flag and the colours as they were.
    EXPECT_FALSE(picture.GlobalColors()->SortByUsage());
    EXPECT_FALSE(picture.GlobalColors()->IsSortedByUse());
    EXPECT_THAT(Colors(*picture.GlobalColors()), ElementsAre(A, B));
}

TEST(ColorUsage, OnlyTheSortSetsSortedByUseAndOnlyCopyingKeepsIt) {
    struct Change {
        const char* Name;
        std::function<void(TGIFColorMap&)> Apply;
        bool StaysSorted;
    };
    const Change changes[] = {
        {"AppendColor", [](TGIFColorMap& m) { m.AppendColor(A); }, false},
        {"DeleteColor", [](TGIFColorMap& m) { m.DeleteColor(0); }, false},
        {"ClearColors", [](TGIFColorMap& m) { m.ClearColors(); }, false},
        {"ReadTable",
         [](TGIFColorMap& m) {
             TMemoryStream table(Bytes(6, 9));
             m.ReadTable(table, 2);
         },
         false},
        {"RemapPixels",
         [](TGIFColorMap& m) {
             // Each index maps to itself, so no pixel changes, and still the remapping must clear
             // the flag.
             TGIFColorTranslation identity;
             std::iota(identity.begin(), identity.end(), 0);
             m.RemapPixels(identity);
         },
         false},
        {"EnsureCapacity", [](TGIFColorMap& m) { m.EnsureCapacity(200); }, true},
    };
    for (const Change& change : changes) {
        // A new picture for each change, as the one before may have cleared the flag or emptied
        // the map.
        TGIFImage picture;
        for (COLORREF c : {A, B, C}) picture.GlobalColors()->AppendColor(c);
        AddFrame(picture, 3, 1, {2, 2, 1});
        TGIFColorMap& map = *picture.GlobalColors();
        ASSERT_TRUE(map.SortByUsage());
        ASSERT_TRUE(map.IsSortedByUse());
        TGIFSubImage copyHolder(&picture);
        // Copied before the change is applied, while the source is still sorted.
        copyHolder.LocalColors()->CopyFrom(&map);
        EXPECT_TRUE(copyHolder.LocalColors()->IsSortedByUse()) << "a copy carries the order";
        change.Apply(map);
        EXPECT_EQ(map.IsSortedByUse(), change.StaysSorted) << change.Name;
    }
}

// Random pictures: shared and own maps, repeated colours, skewed use, transparency,
// indices past the end of a map.
TEST(ColorUsage, SortingRandomPicturesKeepsEveryPixel) {
    // The fixed seed repeats the same pictures on each run, so the round named in a failure can be
    // run again.
    std::mt19937 random(19);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 150; ++round) {
        TGIFImage picture;
        // From 1 to 256 entries. About a quarter of them get the same colour, so equal colours at
        // different indices have to be sorted as separate entries.
        const int globalCount = 1 + below(256);
        for (int i = 0; i < globalCount; ++i)
            picture.GlobalColors()->AppendColor(static_cast<COLORREF>(below(4) == 0 ? 0x123456 : random() & 0xFFFFFF));
        // Every third picture has stray indices past the end of its maps.
        const bool strays = round % 3 == 0;
        const int frames = 1 + below(4);
        for (int f = 0; f < frames; ++f) {
            std::vector<COLORREF> local;
            if (below(3) == 0)
                for (int i = 1 + below(40); i > 0; --i) local.push_back(static_cast<COLORREF>(random() & 0xFFFFFF));
            // The size of the map this frame will use, its own if it has one; ordinary pixels stay
            // below it.
            const int count = local.empty() ? globalCount : static_cast<int>(local.size());
            const int width = 1 + below(20), height = 1 + below(20);
            Bytes indices(static_cast<std::size_t>(width * height));
            for (auto& index : indices) {
                // Cubing r favours low indices: with 256 entries, r = 0.5 gives 32, so about half
                // the pixels fall in the first eighth of the map. Stray pixels, about one in 50,
                // take any byte value and lie past the end only when the map is short enough.
                const double r = std::uniform_real_distribution<double>(0, 1)(random);
                index = static_cast<std::uint8_t>(strays && below(50) == 0 ? below(256)
                                                                           : static_cast<int>(count * r * r * r));
            }
            TGIFSubImage* frame = AddFrame(picture, width, height, indices, local);
            // Up to count + 1, so the transparent index can lie just past the map. With 256
            // entries the cast wraps 256 and 257 to 0 and 1.
            if (below(2) == 0) AddTransparency(*frame, static_cast<std::uint8_t>(below(count + 2)));
        }
        ExpectSortKeepsThePixels(picture, "round " + std::to_string(round));
    }
}

TEST(ColorUsage, SortingTheCalendarsPicturesKeepsEveryPixel) {
    for (int n = 1; n <= 25; ++n) {
        const std::string name = "BILD" + std::to_string(n) + ".gif";
        const auto bytes = ReadFileBytes(std::string(ASSETS_GIF_DIR) + "/" + name);
        // An unreadable file ends the whole test here, before the optional is dereferenced.
        ASSERT_TRUE(bytes.has_value()) << name;
        auto loaded = Load(*bytes);
        ASSERT_EQ(loaded->Error, "") << name;
        ExpectSortKeepsThePixels(*loaded->Picture, name);
    }
}

}  // namespace
