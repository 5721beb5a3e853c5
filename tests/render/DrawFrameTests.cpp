// Drawing one frame onto a canvas: masked and opaque, unscaled, stretched and tiled. A
// 4 x 4 frame with a transparent diagonal shows which pixels a draw may touch.
#include <gtest/gtest.h>

#include "render/Blit.h"
#include "render/Render.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/ValuePrinters.h"

using namespace render_test;

namespace {

// Differs from all four frame colours, so each pixel tells whether the draw touched it.
constexpr COLORREF kCanvas = RGBColor(10, 20, 30);
constexpr COLORREF kRed = RGBColor(255, 0, 0);
constexpr COLORREF kGreen = RGBColor(0, 255, 0);
constexpr COLORREF kBlue = RGBColor(0, 0, 255);
constexpr COLORREF kYellow = RGBColor(255, 255, 0);

// A 4 x 4 picture whose only frame has a transparent diagonal (index 3, yellow).
std::unique_ptr<TGIFImage> DiagonalPicture() {
    // Dithering is switched off because the tests compare exact colours.
    auto picture = MakePicture(4, 4, 0x060F & ~gpDither);
    std::vector<std::uint8_t> indices(16);
    for (int y = 0; y < 4; ++y) {
        // Off the diagonal the index stays within 0 to 2, so yellow (3) marks transparent pixels
        // alone. For example (1, 0) gives 1, green, and (3, 1) gives 5 % 3 = 2, blue.
        for (int x = 0; x < 4; ++x) indices[y * 4 + x] = x == y ? 3 : static_cast<std::uint8_t>((x + 2 * y) % 3);
    }
    AddTestFrame(*picture, {0, 0, 4, 4, {kRed, kGreen, kBlue, kYellow}, indices, 3});
    return picture;
}

// The colour DiagonalPicture puts at a frame pixel. Its formula must stay the same as the one that
// fills the indices there.
COLORREF FrameColor(int x, int y) {
    static const COLORREF colors[] = {kRed, kGreen, kBlue, kYellow};
    return x == y ? kYellow : colors[(x + 2 * y) % 3];
}

// One way through the masked blit: NTFamily selects the platform branch, and Scale is the
// whole-number factor from frame to destination, with 1 meaning unstretched.
struct TMaskedCase {
    const char* Name;
    bool NTFamily;
    int Scale;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes.
void PrintTo(const TMaskedCase& c, std::ostream* os) {
    *os << c.Name;
}

class MaskedDrawTest : public ::testing::TestWithParam<TMaskedCase> {
protected:
    void SetUp() override {
        DisplayNeedsDither = false;
        SetNTFamilyForTests(GetParam().NTFamily);
    }
    // The setting outlives the test, so it is put back to true for those that follow.
    void TearDown() override { SetNTFamilyForTests(true); }
};

}  // namespace

// Both ways of the masked blit, unscaled and stretched: transparent pixels keep the
// canvas, opaque ones show the frame, and the DC's colours come back unchanged.
TEST_P(MaskedDrawTest, TransparentPixelsKeepTheCanvas) {
    const int scale = GetParam().Scale;
    auto picture = DiagonalPicture();
    // Leaves a border of one pixel around the drawn frame, to catch writes outside the rectangle.
    // At scale 2 the canvas is 10 x 10 and the frame covers 1 to 8.
    TTestCanvas target(4 * scale + 2, 4 * scale + 2, kCanvas);
    const HDC dc = target.Canvas().Handle();
    // Neither colour is a DC default (black on white), so a draw that reset the DC instead of
    // restoring it would fail too.
    SetTextColor(dc, RGBColor(1, 2, 3));
    SetBkColor(dc, RGBColor(4, 5, 6));
    // Warm the frame's caches (bitmap, its canvas, mask) so that only the draw's own
    // objects are counted.
    TGIFSubImage* frame = picture->FrameAt(0);
    ASSERT_TRUE(FrameRender(*frame).MaskReady());
    FrameRender(*frame).ObtainBitmap()->Canvas();
    const auto live = LiveGdiObjects();

    FrameRender(*frame).DrawFrame(target.Canvas(), TRect{1, 1, 1 + 4 * scale, 1 + 4 * scale}, true, false);

    for (int y = 0; y < target.Height(); ++y) {
        for (int x = 0; x < target.Width(); ++x) {
            const bool inside = x >= 1 && y >= 1 && x < 1 + 4 * scale && y < 1 + 4 * scale;
            const int fx = (x - 1) / scale;
            const int fy = (y - 1) / scale;
            // The border has to be ruled out first: division truncates towards zero, so at scale 2
            // x = 0 gives (0 - 1) / 2 = 0 and would pass for column 0. Inside, x = 4 gives column
            // 1.
            const COLORREF expected = !inside || fx == fy ? kCanvas : FrameColor(fx, fy);
            EXPECT_EQ(target.At(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(GetTextColor(dc), RGBColor(1, 2, 3));
    EXPECT_EQ(GetBkColor(dc), RGBColor(4, 5, 6));
    EXPECT_EQ(LiveGdiObjects(), live) << "every scratch object released";
}

// Covers both values of the NT switch, each unstretched and stretched. The names become part of
// the test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Ways, MaskedDrawTest,
                         ::testing::Values(TMaskedCase{"MaskBltUnscaled", true, 1},
                                           TMaskedCase{"GeneralUnscaled", false, 1},
                                           TMaskedCase{"StretchedOnNT", true, 2},
                                           TMaskedCase{"StretchedGeneral", false, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DrawFrameTest, OpaqueDrawShowsTheTransparentIndexColour) {
    DisplayNeedsDither = false;
    auto picture = DiagonalPicture();
    TTestCanvas target(8, 8, kCanvas);
    // With masking off the transparent index has no effect, and the diagonal appears in its
    // palette colour, yellow.
    FrameRender(*picture->FrameAt(0)).DrawFrame(target.Canvas(), TRect{0, 0, 8, 8}, false, false);
    for (int y = 0; y < 8; ++y) {
        // The 4 x 4 frame fills 8 x 8, so each frame pixel covers a 2 x 2 block and x / 2, y / 2
        // leads back to it.
        for (int x = 0; x < 8; ++x) EXPECT_EQ(target.At(x, y), FrameColor(x / 2, y / 2)) << x << "," << y;
    }
}

TEST(DrawFrameTest, ScaleFrameRectExamples) {
    struct TCase {
        int PictureWidth, PictureHeight;
        TRect Frame;
        TRect Dest;
        TRect Expected;
    };
    // Each edge is scaled by itself and rounded, then moved by the destination's corner. In the
    // second case the left edge is 1 * 4 / 3 = 1.33, giving 1, and the right edge 2 * 4 / 3 =
    // 2.67, giving 3: a frame one pixel wide becomes two wide. In the third the scale is 1 and
    // only the offset counts: 100 + 5 = 105.
    const TCase cases[] = {
        {100, 80, MakeRect(10, 20, 30, 40), {0, 0, 200, 160}, {20, 40, 80, 120}},
        {3, 3, MakeRect(1, 1, 1, 1), {0, 0, 4, 4}, {1, 1, 3, 3}},
        {50, 40, MakeRect(5, 6, 7, 8), {100, 200, 150, 240}, {105, 206, 112, 214}},
        // No logical width: MulDiv answers -1 for both edges, so the frame has no width.
        {0, 10, MakeRect(0, 2, 0, 3), {7, 0, 27, 20}, {6, 4, 6, 10}},
    };
    for (const TCase& c : cases) {
        auto picture = MakePicture(c.PictureWidth, c.PictureHeight);
        auto* frame = new TGIFSubImage(picture.get());
        picture->AddFrame(frame);
        // Takes a width and height, whereas TRect holds right and bottom edges.
        frame->SetFrameRect(c.Frame.Left, c.Frame.Top, c.Frame.Width(), c.Frame.Height());
        EXPECT_EQ(ScaleFrameRect(*frame, c.Dest), c.Expected)
            << "picture " << c.PictureWidth << "x" << c.PictureHeight << ", frame " << testing::PrintToString(c.Frame)
            << ", destination " << testing::PrintToString(c.Dest);
    }
}

// Tiles start at the frame's offset, repeat every picture width and height, and are
// not clipped to the rectangle.
TEST(DrawFrameTest, TilingTenByTenPictureWithFourByFourFrame) {
    DisplayNeedsDither = false;
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        auto picture = MakePicture(10, 10, 0x060F & ~gpDither);
        std::vector<std::uint8_t> indices(16, 0);
        // Index 5 is y * 4 + x for x = 1, y = 1.
        indices[5] = 1;  // (1, 1) transparent in the masked run
        // A transparent index of -1 stands for none, so the opaque run shows the odd pixel in
        // blue.
        AddTestFrame(*picture, {2, 3, 4, 4, {kRed, kBlue}, indices, transparent ? 1 : -1});
        // Larger than the 25 x 15 destination, so that the overrun of the last tiles can be seen.
        TTestCanvas target(30, 20, kCanvas);
        FrameRender(*picture->FrameAt(0)).DrawFrame(target.Canvas(), TRect{0, 0, 25, 15}, transparent, true);

        int tiles = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                const int tx = x - 2;
                const int ty = y - 3;
                // The checks for negative values are needed because % keeps the sign: one pixel
                // left of the first tile, -1 % 10 is -1 and would pass as less than 4.
                const bool inTile = tx >= 0 && ty >= 0 && tx % 10 < 4 && ty % 10 < 4 && tx / 10 < 3 && ty / 10 < 2;
                COLORREF expected = kCanvas;
                // In the first tile the odd pixel is canvas pixel (3, 4): tx = 1 and ty = 1.
                if (inTile) expected = tx % 10 == 1 && ty % 10 == 1 ? (transparent ? kCanvas : kBlue) : kRed;
                EXPECT_EQ(target.At(x, y), expected) << x << "," << y;
                if (inTile && tx % 10 == 0 && ty % 10 == 0) ++tiles;
            }
        }
        // Tiles start at x = 2, 12 and 22, below 25, and at y = 3 and 13, below 15: 3 x 2 = 6. The
        // last one covers x 22 to 25 and y 13 to 16, past the rectangle on both sides.
        EXPECT_EQ(tiles, 6);
    }
}

// A picture without width or height has no tile spacing in that direction: one tile
// column or row there, and the draw ends.
TEST(DrawFrameTest, TilingAPictureWithoutWidthOrHeight) {
    DisplayNeedsDither = false;
    const struct {
        int Width, Height;
        // Expected top left corners. A zero size leaves a single position in that direction, while
        // the other keeps its step of 10: height 10 gives y = 3 and 13, width 10 gives x = 2, 12
        // and 22.
        std::vector<std::pair<int, int>> Tiles;
    } cases[] = {
        {0, 10, {{2, 3}, {2, 13}}},
        {10, 0, {{2, 3}, {12, 3}, {22, 3}}},
        {0, 0, {{2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.Width << " x " << c.Height);
        auto picture = MakePicture(10, 10, 0x060F & ~gpDither);
        AddTestFrame(*picture, {2, 3, 4, 4, {kRed}, std::vector<std::uint8_t>(16, 0)});
        // Overwritten after the frame has been added, so the frame itself is made in an ordinary
        // 10 x 10 picture and the zero size matters to the draw. A tile loop stepping by zero
        // would not end.
        picture->ScreenHeader->ScreenDescriptor.LogicalWidth = static_cast<std::uint16_t>(c.Width);
        picture->ScreenHeader->ScreenDescriptor.LogicalHeight = static_cast<std::uint16_t>(c.Height);
        TTestCanvas target(30, 20, kCanvas);
        FrameRender(*picture->FrameAt(0)).DrawFrame(target.Canvas(), TRect{0, 0, 25, 15}, false, true);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                bool inTile = false;
                for (const auto& [left, top] : c.Tiles) inTile |= x >= left && x < left + 4 && y >= top && y < top + 4;
                EXPECT_EQ(target.At(x, y), inTile ? kRed : kCanvas) << x << "," << y;
            }
        }
    }
}

TEST(DrawFrameTest, EmptyFrameDrawsNothing) {
    auto picture = MakePicture(4, 4);
    AddTestFrame(*picture, {0, 0, 0, 0, {kRed}, {}});
    TTestCanvas target(4, 4, kCanvas);
    FrameRender(*picture->FrameAt(0)).DrawFrame(target.Canvas(), TRect{0, 0, 4, 4}, true, false);
    // The second call takes the opaque, tiled way, so an empty frame is tried on both.
    FrameRender(*picture->FrameAt(0)).DrawFrame(target.Canvas(), TRect{0, 0, 4, 4}, false, true);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(target.At(x, y), kCanvas);
    }
}

TEST(DrawFrameTest, NothingLeaksAfterDrawingCopyingAndDestroying) {
    DisplayNeedsDither = false;
    // Counted by kind, so a failure tells which sort of object was left behind.
    const auto palettes = LiveGdiObjects(TGdiKind::Palette);
    const auto bitmaps = LiveGdiObjects(TGdiKind::Bitmap);
    const auto dcs = LiveGdiObjects(TGdiKind::DC);
    for (bool nt : {true, false}) {
        SetNTFamilyForTests(nt);
        {
            // The inner block destroys canvas, picture and bitmap before the counts below are
            // compared.
            TTestCanvas target(12, 12, kCanvas);
            auto picture = DiagonalPicture();
            // The second frame brings no colours of its own, so its index 0 needs an entry in the
            // global table.
            picture->GlobalColors()->AppendColor(kGreen);
            AddTestFrame(*picture, {1, 1, 2, 2, {}, {0, 0, 0, 0}});
            for (int i = 0; i < picture->FrameCount(); ++i) {
                FrameRender(*picture->FrameAt(i)).DrawFrame(target.Canvas(), TRect{0, 0, 12, 12}, true, false);
                // Together with the call above this draws each frame masked, once stretched three
                // times and once tiled at its own size.
                FrameRender(*picture->FrameAt(i)).DrawFrame(target.Canvas(), TRect{0, 0, 4, 4}, true, true);
            }
            TBitmap copy;
            picture->CopyTo(copy);
            // Copies into a bitmap that already holds an image, so what it held before must be
            // released as well.
            picture->FrameAt(1)->CopyTo(copy);
            PictureRender(*picture).PrepareCachedBitmap();
            PictureRender(*picture).FreeCachedBitmap();
            // Made again after being freed and then left in place, so that the picture's
            // destruction has a cached bitmap to release.
            PictureRender(*picture).ObtainCachedBitmap();
        }
        EXPECT_EQ(LiveGdiObjects(TGdiKind::Palette), palettes);
        EXPECT_EQ(LiveGdiObjects(TGdiKind::Bitmap), bitmaps);
        EXPECT_EQ(LiveGdiObjects(TGdiKind::DC), dcs);
    }
    // These tests have no fixture to restore the switch, and the loop ends with it false.
    SetNTFamilyForTests(true);
}
