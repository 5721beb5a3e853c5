// A frame's bitmap, mask and palette, the picture's cached bitmap and the dithered
// variant, on frames of a few pixels so each expected index and mask bit is spelt out.
#include <gtest/gtest.h>

#include <numeric>

#include "render/Dither.h"
#include "render/Render.h"
#include "tests/render/RenderFixtures.h"

using namespace render_test;

namespace {

// Builds tiny pictures in memory, asks their render objects for bitmaps, masks and palettes, and
// compares the results pixel by pixel with values written out by hand. A test makes a picture,
// adds frames with a position, size, colours, indices and sometimes a transparent index, then
// calls ObtainBitmap or MaskReady, which render on demand and keep what they built. The helpers
// flatten a mask or bitmap into one vector. Whether rendering is dithered depends on the global
// DisplayNeedsDither together with the picture's gpDither flag, so the fixture resets the global
// around its tests.
constexpr COLORREF kRed = RGBColor(255, 0, 0);
constexpr COLORREF kGreen = RGBColor(0, 255, 0);
constexpr COLORREF kBlue = RGBColor(0, 0, 255);
constexpr COLORREF kWhite = RGBColor(255, 255, 255);

// The mask as 0/1 per pixel, row by row.
std::vector<int> MaskPixels(const TGIFSubImage& frame) {
    std::vector<int> bits;
    const TGIFFrameRender* render = FindFrameRender(frame);
    // A mask is there only after rendering, and only if some pixel is transparent, so callers ask
    // for the bitmap or MaskReady first. A frame without a render record is read through handle 0.
    const HBITMAP mask = render != nullptr ? render->MaskHandle : 0;
    for (int y = 0; y < frame.FrameHeight(); ++y) {
        for (int x = 0; x < frame.FrameWidth(); ++x) bits.push_back(GetBitmapPixel(mask, x, y) ? 1 : 0);
    }
    return bits;
}

std::vector<COLORREF> BitmapColors(TBitmap& bitmap) {
    std::vector<COLORREF> colors;
    for (int y = 0; y < bitmap.PictureHeight(); ++y) {
        for (int x = 0; x < bitmap.PictureWidth(); ++x) colors.push_back(GetBitmapPixel(bitmap.Handle(), x, y));
    }
    return colors;
}

// Replaces the picture's progress receiver with one that keeps stage, percent and message. The
// lambda holds the log by reference, so the log has to stay alive for as long as rendering can
// report to it.
std::vector<TProgressEntry>* Record(TGIFImage& picture, std::vector<TProgressEntry>& log) {
    picture.OnProgress = [&log](TPersistent*, TProgressStage stage, std::uint8_t percent, bool, const TRect&,
                                const std::string& message) {
        log.push_back({stage, percent, message});
    };
    return &log;
}

class FrameBitmapTest : public ::testing::Test {
protected:
    void SetUp() override { DisplayNeedsDither = false; }
    // Runs even when an ASSERT ends a test early, so a test that switched dithering on cannot leak
    // it into the next one.
    void TearDown() override { DisplayNeedsDither = false; }
};

}  // namespace

TEST_F(FrameBitmapTest, PlainBitmapCarriesIndicesAndFramePalette) {
    auto picture = MakePicture(3, 2);
    // The braces give left, top, width, height, colours and indices. Row 0 is 0, 1, 2 (red, green,
    // blue) and row 1 runs backwards, so swapped rows or mirrored columns would show.
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 3, 2, {kRed, kGreen, kBlue}, {0, 1, 2, 2, 1, 0}});
    TBitmap* bitmap = FrameRender(*frame).ObtainBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->PictureWidth(), 3);
    EXPECT_EQ(bitmap->PictureHeight(), 2);
    EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(BitmapColors(*bitmap), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue, kGreen, kRed}));
    EXPECT_EQ(FrameRender(*frame).ObtainBitmap(), bitmap) << "cached";
    EXPECT_EQ(FrameRender(*frame).MaskHandle, 0u) << "no transparency, no mask";
    // Not stale although there is no mask: the flag tells "rendered, none needed" from "not built
    // yet", which a zero handle alone cannot.
    EXPECT_FALSE(FrameRender(*frame).MaskStale);
}

TEST_F(FrameBitmapTest, MaskOfThreePixelRowIsA0) {
    std::vector<COLORREF> colors(8, kWhite);
    auto picture = MakePicture(3, 1);
    // Index 5 is transparent, so 5, 7, 5 gives the bits 1, 0, 1. With the leftmost pixel in the
    // highest bit and zero padding, that is 10100000, or A0. Eight colours are supplied so that
    // index 7 has an entry.
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 3, 1, colors, {5, 7, 5}, 5});
    // Asked before any bitmap was obtained: MaskReady has to render by itself.
    ASSERT_TRUE(FrameRender(*frame).MaskReady());
    BitmapInfo info;
    ASSERT_TRUE(GetBitmapInfo(FrameRender(*frame).MaskHandle, info));
    EXPECT_EQ(info.BitsPerPixel, 1);
    EXPECT_EQ(info.Width, 3);
    EXPECT_EQ(MaskPixels(*frame), (std::vector<int>{1, 0, 1}));
}

// Rows of the mask are whole 16-bit words: a wrong row length moves every bit after
// the first row.
TEST_F(FrameBitmapTest, MaskRowsAreWordAligned) {
    // 16 pixels fill one word exactly (2 bytes a row), 17 spill into a second (4 bytes, where byte
    // alignment would give 3), 1 leaves fifteen padding bits, and 33 need three words (6 bytes
    // rather than 5).
    for (int width : {16, 17, 1, 33}) {
        SCOPED_TRACE(width);
        const int height = 3;
        std::vector<std::uint8_t> indices(width * height, 0);
        std::vector<int> expected(width * height, 0);
        // Marks the last pixel of row 0, the first of row 1, and the middle and last of row 2: the
        // places where a wrong row length shows. For width 17 these are 16, 17, 42 and 50. For
        // width 1 the last two coincide, which does no harm.
        for (int i : {width - 1, width, 2 * width + width / 2, 3 * width - 1}) {
            indices[i] = 1;
            expected[i] = 1;
        }
        auto picture = MakePicture(width, height);
        // Index 1 is the transparent one, so the expected mask bits equal the indices themselves.
        TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, width, height, {kRed, kGreen}, indices, 1});
        ASSERT_NE(FrameRender(*frame).ObtainBitmap(), nullptr);
        ASSERT_NE(FrameRender(*frame).MaskHandle, 0u);
        EXPECT_EQ(MaskPixels(*frame), expected);
    }
}

TEST_F(FrameBitmapTest, UnusedTransparentIndexGivesNoMaskAndNoSecondRendering) {
    auto picture = MakePicture(2, 2);
    std::vector<TProgressEntry> log;
    Record(*picture, log);
    // Index 2 is declared transparent, but the pixels use only 0 and 1.
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 2, 2, {kRed, kGreen, kBlue}, {0, 1, 1, 0}, 2});
    EXPECT_FALSE(FrameRender(*frame).MaskReady());
    // Counts afresh at each call, because the lambda sees the live log. One psStarting entry
    // stands for one rendering.
    const auto starts = [&] {
        return std::count_if(log.begin(), log.end(),
                             [](const TProgressEntry& e) { return e.Stage == TProgressStage::psStarting; });
    };
    EXPECT_EQ(starts(), 1);
    EXPECT_FALSE(FrameRender(*frame).MaskReady());
    EXPECT_EQ(starts(), 1) << "a clean mask state must not render again";
    // Asking for the mask built the bitmap as well; both come from the same pass over the pixels.
    EXPECT_TRUE(FrameRender(*frame).BitmapPresent());
}

TEST_F(FrameBitmapTest, ReleasingTheBitmapKeepsTheMask) {
    auto picture = MakePicture(2, 1);
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 2, 1, {kRed, kGreen}, {0, 1}, 1});
    ASSERT_TRUE(FrameRender(*frame).MaskReady());
    // The handle value is kept so that it can be compared after the second rendering, and looked
    // up once the frame has let go of it.
    const HBITMAP mask = FrameRender(*frame).MaskHandle;
    FrameRender(*frame).ReleaseBitmap();
    // Renders again while a valid mask exists. That mask has to be kept under the same handle, not
    // replaced by an equal one.
    ASSERT_NE(FrameRender(*frame).ObtainBitmap(), nullptr);
    EXPECT_EQ(FrameRender(*frame).MaskHandle, mask);
    FrameRender(*frame).ReleaseMask();
    EXPECT_EQ(FrameRender(*frame).MaskHandle, 0u);
    EXPECT_TRUE(FrameRender(*frame).MaskStale);
    // A zero in MaskHandle shows only that the frame forgot the mask; asking for the type of the
    // old handle shows that the object itself is gone.
    EXPECT_EQ(GetObjectType(mask), 0u) << "mask deleted";
    EXPECT_TRUE(FrameRender(*frame).MaskReady()) << "a stale mask is rebuilt on demand";
}

TEST_F(FrameBitmapTest, ProgressEveryThirtyTwoRows) {
    // With 100 rows the percentage equals the row number, so reports at rows 0, 32, 64 and 96 read
    // as 0, 32, 64 and 96 percent.
    auto picture = MakePicture(1, 100);
    std::vector<TProgressEntry> log;
    Record(*picture, log);
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 1, 100, {kRed}, {}});
    ASSERT_NE(FrameRender(*frame).ObtainBitmap(), nullptr);
    const std::string m = "Rendering...";
    EXPECT_EQ(log, (std::vector<TProgressEntry>{{TProgressStage::psStarting, 0, m},
                                                {TProgressStage::psRunning, 0, m},
                                                {TProgressStage::psRunning, 32, m},
                                                {TProgressStage::psRunning, 64, m},
                                                {TProgressStage::psRunning, 96, m},
                                                {TProgressStage::psEnding, 100, m}}));
}

TEST_F(FrameBitmapTest, AbortFromProgressReceiverAnswersNoBitmap) {
    auto picture = MakePicture(1, 100);
    std::vector<TProgressEntry> log;
    picture->OnProgress = [&log](TPersistent*, TProgressStage stage, std::uint8_t percent, bool, const TRect&,
                                 const std::string& message) {
        log.push_back({stage, percent, message});
        // Thrown at the second running report, at row 32, when the bitmap is only partly filled.
        // ObtainBitmap has to catch EAbort and answer null; other exceptions, such as the memory
        // limit below, do reach the caller.
        if (stage == TProgressStage::psRunning && percent == 32) throw EAbort();
    };
    // Counted before the frame exists and compared after the picture is destroyed, so a half-built
    // bitmap or a palette left behind by the abort would show as a difference.
    const auto live = LiveGdiObjects();
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 1, 100, {kRed}, {}});
    EXPECT_EQ(FrameRender(*frame).ObtainBitmap(), nullptr);
    EXPECT_FALSE(FrameRender(*frame).BitmapPresent());
    ASSERT_FALSE(log.empty());
    // The psEnding report still comes, which lets a receiver close what it opened at psStarting,
    // but with 0 percent instead of 100.
    EXPECT_EQ(log.back(), (TProgressEntry{TProgressStage::psEnding, 0, "Rendering..."}));
    picture.reset();
    EXPECT_EQ(LiveGdiObjects(), live);
}

TEST_F(FrameBitmapTest, EmptyFrameRendersNothingAndReportsNothing) {
    auto picture = MakePicture(4, 4);
    std::vector<TProgressEntry> log;
    Record(*picture, log);
    // Zero width and height: the answer is null without even a psStarting report.
    TGIFSubImage* frame = AddTestFrame(*picture, {1, 1, 0, 0, {kRed}, {}});
    EXPECT_EQ(FrameRender(*frame).ObtainBitmap(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameBitmapTest, NoColourTableIsShownInBlackAndWhite) {
    // Taking gpDither out of the flags selects the plain path whatever the display needs.
    auto picture = MakePicture(2, 2, 0x060F & ~gpDither);
    // Neither frame nor picture has colours, so a two-entry palette stands in: index 0 is black
    // and index 1 is white.
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 2, 2, {}, {0, 1, 1, 0}});
    TBitmap* bitmap = FrameRender(*frame).ObtainBitmap();
    ASSERT_NE(bitmap, nullptr);
    const COLORREF black = RGBColor(0, 0, 0);
    EXPECT_EQ(BitmapColors(*bitmap), (std::vector<COLORREF>{black, kWhite, kWhite, black}));
    // The flag has to be down again once the query is over, here on success and in the memory
    // limit test after an exception.
    EXPECT_FALSE(PictureRender(*picture).PaletteQueryActive);
    // A later frame without a table answers the same palette.
    TGIFSubImage* second = AddTestFrame(*picture, {0, 0, 2, 1, {}, {1, 0}});
    ASSERT_NE(FrameRender(*second).ObtainBitmap(), nullptr);
    EXPECT_EQ(BitmapColors(*FrameRender(*second).FrameBitmap), (std::vector<COLORREF>{kWhite, black}));
}

TEST_F(FrameBitmapTest, RenderingOverTheMemoryLimitFailsBeforeAnythingIsBuilt) {
    auto picture = MakePicture(100, 100, 0x060F & ~gpDither);
    std::vector<TProgressEntry> log;
    Record(*picture, log);
    TGIFSubImage* frame =
        AddTestFrame(*picture, {0, 0, 100, 100, {kRed, kGreen}, std::vector<std::uint8_t>(10000, 1), 0});
    ASSERT_EQ(picture->Memory().Charged(), 10000u) << "the index buffer";
    // Set only after the frame was added, since its indices are charged at once. That leaves 15000
    // bytes, too few for the bitmap.
    picture->Memory().SetLimit(25000);
    try {
        FrameRender(*frame).ObtainBitmap();
        FAIL() << "expected the memory limit";
    } catch (const EGIFMemoryLimit& e) {
        // 44096 is 4 x 100 x 100 pixel bytes plus 4096. Together with the 10000 in use this makes
        // 54096, over the limit of 25000.
        EXPECT_STREQ(e.what(),
                     "Frame bitmap of 100 x 100 pixels needs 44096 bytes more than the 10000 bytes in use, over the "
                     "picture's memory limit of 25000 bytes");
    }
    EXPECT_FALSE(FrameRender(*frame).BitmapPresent());
    EXPECT_EQ(FrameRender(*frame).MaskHandle, 0u);
    // The refused amount is not left on the account, so a later attempt starts from the index
    // buffer alone.
    EXPECT_EQ(picture->Memory().Charged(), 10000u);
    EXPECT_FALSE(PictureRender(*picture).PaletteQueryActive);
    ASSERT_FALSE(log.empty());
    // A rendering that fails by exception still reports its end, at 0 percent as after an abort.
    EXPECT_EQ(log.back().Stage, TProgressStage::psEnding);
    EXPECT_EQ(log.back().Percent, 0);

    // Bitmap (its pixels four times over, while built, and 4 KiB for the object) and mask
    // (index 0 is transparent, and no pixel uses it: no mask is kept).
    picture->Memory().SetLimit(0);
    ASSERT_NE(FrameRender(*frame).ObtainBitmap(), nullptr);
    EXPECT_EQ(FrameRender(*frame).MaskHandle, 0u);
    EXPECT_EQ(picture->Memory().Charged(), 10000u + 44096u);
    FrameRender(*frame).ReleaseBitmap();
    EXPECT_EQ(picture->Memory().Charged(), 10000u);
    // The picture's own bitmap counts too, and is given back when dropped.
    ASSERT_NE(PictureRender(*picture).ObtainCachedBitmap(), nullptr);
    // The frame's bitmap was released above and is rendered again to fill the cached one, so both
    // are charged: 44096 for the frame and 4 x 100 x 100 for the picture, 94096 with the indices.
    EXPECT_EQ(picture->Memory().Charged(), 10000u + 44096u + 40000u);
    PictureRender(*picture).FreeCachedBitmap();
    EXPECT_EQ(picture->Memory().Charged(), 10000u + 44096u);

    // A copied frame takes the built bitmap along, charged to its own picture; refused
    // there, it keeps no bitmap rather than an empty one.
    ASSERT_NE(FrameRender(*frame).ObtainBitmap(), nullptr);
    auto tight = MakePicture(100, 100, 0x060F & ~gpDither);
    // Room for the 10000 index bytes and the control record, but not for another 44096. The copy
    // therefore fails at its last part, with the indices already in place.
    tight->Memory().SetLimit(20000);
    auto* copy = new TGIFSubImage(tight.get());
    tight->AddFrame(copy);
    EXPECT_THROW(copy->CopyFrom(frame), EGIFMemoryLimit);
    EXPECT_FALSE(FrameRender(*copy).BitmapPresent());
    // The indices and the record of the control block, copied as it is read.
    const std::uint64_t copied = 10000u + TGIFExtension::kRecordBytes;
    EXPECT_EQ(tight->Memory().Charged(), copied);
    tight->Memory().SetLimit(0);
    // Copying onto the partly filled frame replaces what it holds. Were the indices added a second
    // time, the total would be 10000 too high.
    copy->CopyFrom(frame);
    EXPECT_TRUE(FrameRender(*copy).BitmapPresent());
    EXPECT_EQ(tight->Memory().Charged(), copied + 44096u);
}

TEST_F(FrameBitmapTest, PicturePaletteQueries) {
    auto empty = MakePicture(0, 0);
    EXPECT_EQ(empty->QueryPicturePalette(), 0u) << "no frames, no table: none, no error";

    auto withGlobal = MakePicture(1, 1, 0);
    withGlobal->GlobalColors()->AppendColor(kBlue);
    AddTestFrame(*withGlobal, {0, 0, 1, 1, {}, {0}});
    const HPALETTE global = withGlobal->QueryPicturePalette();
    ASSERT_NE(global, 0u);
    EXPECT_EQ(withGlobal->QueryPicturePalette(), global) << "cached";
    // The frame answers the picture's own handle, not a duplicate, so the palette still belongs to
    // the picture.
    EXPECT_EQ(FrameRender(*withGlobal->FrameAt(0)).QueryFramePalette(), global) << "lent to a frame without colours";
    EXPECT_EQ(GetBitmapPixel(FrameRender(*withGlobal->FrameAt(0)).ObtainBitmap()->Handle(), 0, 0), kBlue);

    // A later frame without colours borrows frame 0's.
    auto local = MakePicture(2, 1, 0);
    TGIFSubImage* first = AddTestFrame(*local, {0, 0, 1, 1, {kGreen}, {0}});
    // The picture has no global colours here, which leaves the first frame's table as the only
    // source.
    TGIFSubImage* second = AddTestFrame(*local, {1, 0, 1, 1, {}, {0}});
    EXPECT_EQ(FrameRender(*second).QueryFramePalette(), FrameRender(*first).QueryFramePalette());
}

TEST_F(FrameBitmapTest, ChangingLocalColoursRendersAgain) {
    auto picture = MakePicture(1, 1, 0);
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 1, 1, {kRed}, {0}});
    ASSERT_EQ(GetBitmapPixel(FrameRender(*frame).ObtainBitmap()->Handle(), 0, 0), kRed);
    // Deleting the only colour and appending green puts green at index 0. The indices stay as they
    // were, so the pixel can change only if the kept bitmap is dropped and rendered again.
    frame->LocalColors()->DeleteColor(0);
    frame->LocalColors()->AppendColor(kGreen);
    EXPECT_FALSE(FrameRender(*frame).BitmapPresent());
    EXPECT_TRUE(picture->PaletteModified);
    EXPECT_EQ(GetBitmapPixel(FrameRender(*frame).ObtainBitmap()->Handle(), 0, 0), kGreen);
}

TEST_F(FrameBitmapTest, PixelAccessChecksColumnThenRow) {
    auto picture = MakePicture(3, 2);
    // The values run past the single colour on purpose: these calls read raw indices and do not
    // compare them with the table. Pixel (2, 1) is at 1 x 3 + 2 = 5, which holds 6.
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 3, 2, {kRed}, {1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(frame->PixelAt(2, 1), 6);
    EXPECT_EQ(frame->IndexRow(1)[0], 4);
    // Column and row need separate checks. (3, 0) gives offset 3, which lies inside the six-byte
    // buffer and would quietly return the first pixel of row 1.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {3, 5}}) {
        EXPECT_THROW(frame->PixelAt(x, y), GIFException) << x << "," << y;
    }
    auto emptyPicture = MakePicture(1, 1);
    TGIFSubImage* empty = AddTestFrame(*emptyPicture, {0, 0, 0, 0, {}, {}});
    // Row 0 does not exist in a frame without rows, so there is no pointer to hand out, not even
    // an empty one.
    EXPECT_THROW(empty->IndexRow(0), GIFException);
}

TEST_F(FrameBitmapTest, CopyToBitmap) {
    auto picture = MakePicture(2, 1);
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 2, 1, {kRed, kBlue}, {1, 0}});
    TBitmap copy;
    // No bitmap was obtained beforehand, so the copy has to trigger the rendering.
    frame->CopyTo(copy);
    EXPECT_EQ(BitmapColors(copy), (std::vector<COLORREF>{kBlue, kRed}));
    TBitmap pictureCopy;
    picture->CopyTo(pictureCopy);
    EXPECT_EQ(BitmapColors(pictureCopy), (std::vector<COLORREF>{kBlue, kRed}));
}

TEST_F(FrameBitmapTest, CachedBitmapOfFullScreenFrameIsACopy) {
    auto picture = MakePicture(2, 2);
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 2, 2, {kRed, kGreen}, {0, 1, 1, 0}});
    TBitmap* cached = PictureRender(*picture).ObtainCachedBitmap();
    ASSERT_NE(cached, nullptr);
    // Two objects with equal pixels. If the picture held the frame's own bitmap, releasing either
    // one would take the other along.
    EXPECT_NE(cached, FrameRender(*frame).ObtainBitmap());
    EXPECT_EQ(BitmapColors(*cached), BitmapColors(*FrameRender(*frame).ObtainBitmap()));
    EXPECT_EQ(PictureRender(*picture).ObtainCachedBitmap(), cached);
}

TEST_F(FrameBitmapTest, CachedBitmapDrawsSmallerFrameAtItsOffset) {
    auto picture = MakePicture(4, 3);
    picture->GlobalColors()->AppendColor(kWhite);
    // The frame covers 2 x 1 pixels from (1, 1), so its two indices land on (1, 1) and (2, 1) of
    // the 4 x 3 screen.
    AddTestFrame(*picture, {1, 1, 2, 1, {kRed, kGreen}, {0, 1}});
    bool changed = false;
    picture->OnChange = [&changed](TPersistent*) { changed = true; };
    TBitmap* cached = PictureRender(*picture).ObtainCachedBitmap();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->PictureWidth(), 4);
    EXPECT_EQ(cached->PictureHeight(), 3);
    EXPECT_EQ(GetBitmapPixel(cached->Handle(), 1, 1), kRed);
    EXPECT_EQ(GetBitmapPixel(cached->Handle(), 2, 1), kGreen);
    // Building the bitmap may already have set the flag; clearing it leaves SignalChange as the
    // only cause for what follows.
    changed = false;
    cached->SignalChange(cached);
    EXPECT_TRUE(changed) << "changes of the cached bitmap reach the picture";

    PictureRender(*picture).FreeCachedBitmap();
    EXPECT_EQ(PictureRender(*picture).CachedBitmap, nullptr);
    // The temporary picture lives until the end of the statement, long enough for the call.
    // Without a screen area the answer is null.
    EXPECT_EQ(PictureRender(*MakePicture(0, 0)).ObtainCachedBitmap(), nullptr);
}

TEST_F(FrameBitmapTest, PreparedCachedBitmapHasScreenSizeAndPictureColours) {
    auto picture = MakePicture(5, 4, 0);
    picture->GlobalColors()->AppendColor(kRed);
    picture->GlobalColors()->AppendColor(kBlue);
    // The frame is only 1 x 1, so a bitmap sized after it instead of the screen would fail the
    // checks below.
    AddTestFrame(*picture, {0, 0, 1, 1, {}, {0}});
    TBitmap* prepared = PictureRender(*picture).PrepareCachedBitmap();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->PictureWidth(), 5);
    EXPECT_EQ(prepared->PictureHeight(), 4);
    ASSERT_NE(prepared->Palette(), 0u);
    EXPECT_NE(prepared->Palette(), PictureRender(*picture).PicturePaletteHandle) << "a copy the bitmap owns";
    EXPECT_EQ(PaletteEntryCount(prepared->Palette()), 2);
    EXPECT_EQ(PictureRender(*picture).PrepareCachedBitmap(), prepared);
}

// ---------------------------------------------------------------------------
// The dithered variant

TEST_F(FrameBitmapTest, DitheredBitmapUsesWebPaletteAndSameMask) {
    // Set before any frame is rendered. Dithering also needs gpDither, which is why the plain
    // picture below stays undithered under the same setting.
    DisplayNeedsDither = true;
    const int width = 7;
    const int height = 5;
    std::vector<std::uint8_t> indices(width * height);
    // Writing i as 3k + r gives 16k + 5r, which is r modulo 4, so the indices repeat 0, 1, 2.
    // Seven columns shift the pattern by one per row: row 0 starts with 0, row 1 with 1, row 2
    // with 2.
    for (int i = 0; i < width * height; ++i) indices[i] = static_cast<std::uint8_t>((i * 5 + i / 3) % 4);
    const std::vector<COLORREF> colors{kRed, RGBColor(128, 128, 128), kBlue, RGBColor(10, 200, 30)};

    auto plainPicture = MakePicture(width, height, 0x060F & ~gpDither);
    TGIFSubImage* plain = AddTestFrame(*plainPicture, {0, 0, width, height, colors, indices, 1});
    auto ditheredPicture = MakePicture(width, height);
    ASSERT_TRUE(DitherWanted(*ditheredPicture));
    TGIFSubImage* dithered = AddTestFrame(*ditheredPicture, {0, 0, width, height, colors, indices, 1});

    TBitmap* bitmap = FrameRender(*dithered).ObtainBitmap();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(FrameRender(*plain).ObtainBitmap(), nullptr);
    // The mask depends on the indices alone, so dithering must not move a bit of it.
    EXPECT_EQ(MaskPixels(*dithered), MaskPixels(*plain));

    std::vector<PALETTEENTRY> entries(256);
    ASSERT_EQ(GetPaletteEntries(bitmap->Palette(), 0, 256, entries.data()), 256u);
    // An entry number is 36 x red + 6 x green + blue, with levels 0 to 5 in steps of 51. Entry 47
    // is 36 + 6 + 5, the colour (51, 51, 255).
    for (int i = 0; i < 216; ++i) {
        EXPECT_EQ(entries[i].peRed, 51 * (i / 36));
        EXPECT_EQ(entries[i].peGreen, 51 * (i / 6 % 6));
        EXPECT_EQ(entries[i].peBlue, 51 * (i % 6));
    }
    for (int i = 216; i < 256; ++i) {
        // Joined with or, the three channels give 0 only if each of them is 0, so the 40 entries
        // after the cube are black.
        EXPECT_EQ(entries[i].peRed | entries[i].peGreen | entries[i].peBlue, 0) << i;
    }
    // Pure red and blue lie on the web cube: no error to spread, so they stay exact
    // wherever no neighbour's error reaches them.
    EXPECT_EQ(GetBitmapPixel(bitmap->Handle(), 0, 0), kRed);
}

TEST_F(FrameBitmapTest, DitheringKeepsTheAverageOfAnOffCubeGrey) {
    DisplayNeedsDither = true;
    const int size = 32;
    auto picture = MakePicture(size, size);
    TGIFSubImage* frame =
        AddTestFrame(*picture, {0, 0, size, size, {RGBColor(128, 128, 128)}, std::vector<std::uint8_t>(size * size)});
    TBitmap* bitmap = FrameRender(*frame).ObtainBitmap();
    ASSERT_NE(bitmap, nullptr);
    const auto colors = BitmapColors(*bitmap);
    long sum = 0;
    bool mixed = false;
    for (COLORREF c : colors) {
        sum += RedOf(c);
        mixed = mixed || RedOf(c) != RedOf(colors[0]);
    }
    EXPECT_TRUE(mixed) << "128 is between two levels; one level everywhere is no dithering";
    // Rounding alone would give 153 everywhere, the level nearest to 128. Mixing 102 and 153 about
    // half and half gives 128; the tolerance of 2 leaves room for error that is lost at the edges.
    EXPECT_NEAR(static_cast<double>(sum) / colors.size(), 128.0, 2.0);
}

TEST_F(FrameBitmapTest, DitheredTransparentPixelsShowTheTransparentColour) {
    DisplayNeedsDither = true;
    auto picture = MakePicture(4, 2);
    TGIFSubImage* frame =
        AddTestFrame(*picture, {0, 0, 4, 2, {kRed, RGBColor(0, 250, 0)}, {1, 0, 0, 1, 0, 1, 1, 0}, 1});
    TBitmap* bitmap = FrameRender(*frame).ObtainBitmap();
    ASSERT_NE(bitmap, nullptr);
    // Nearest web colour of (0, 250, 0) is pure green.
    EXPECT_EQ(GetBitmapPixel(bitmap->Handle(), 0, 0), kGreen);
    EXPECT_EQ(GetBitmapPixel(bitmap->Handle(), 2, 1), kGreen);
    EXPECT_EQ(GetBitmapPixel(bitmap->Handle(), 1, 0), kRed);
    EXPECT_EQ(MaskPixels(*frame), (std::vector<int>{1, 0, 0, 1, 0, 1, 1, 0}));
}

TEST_F(FrameBitmapTest, DitheringWithoutAnyColourTableIsBlackAndWhite) {
    DisplayNeedsDither = true;
    auto picture = MakePicture(3, 3);
    // After two whites and a black come indices with no entry, up to 255, the largest a byte can
    // hold. Black and white are cube colours, so no error spreads and exact results can be
    // expected.
    TGIFSubImage* frame = AddTestFrame(*picture, {0, 0, 3, 3, {}, {1, 0, 1, 3, 4, 5, 6, 7, 255}});
    TBitmap* bitmap = FrameRender(*frame).ObtainBitmap();
    ASSERT_NE(bitmap, nullptr);
    const std::vector<COLORREF> colors = BitmapColors(*bitmap);
    EXPECT_EQ(colors[0], kWhite);
    EXPECT_EQ(colors[1], 0u);
    EXPECT_EQ(colors[2], kWhite);
    // Indices past the two entries count as black.
    for (std::size_t i = 3; i < colors.size(); ++i) EXPECT_EQ(colors[i], 0u) << i;
}

TEST(WebDitherTest, NearestWebIndexRoundsEachChannel) {
    EXPECT_EQ(NearestWebIndex({0, 0, 0}), 0);
    EXPECT_EQ(NearestWebIndex({255, 255, 255}), 215);
    EXPECT_EQ(NearestWebIndex({255, 0, 0}), 180);
    EXPECT_EQ(NearestWebIndex({0, 0, 25}), 0);
    // The border between levels 0 and 1 is 25.5: 25 goes down and 26 goes up. In the last case 77
    // is 26 above 51 but 25 below 102, so green is level 2 and the index 2 x 6 = 12.
    EXPECT_EQ(NearestWebIndex({0, 0, 26}), 1);
    EXPECT_EQ(NearestWebIndex({0, 77, 0}), 12) << "77 lies nearer 102 than 51";
}

TEST(WebDitherTest, RowsAlternateDirectionAndMaskBitsMatch) {
    std::array<TGIFColor, 256> colors{};
    colors[1] = {128, 128, 128};
    TWebDitherer ditherer(9, colors);
    // Index 0 is the transparent one here, at columns 1 and 7. Nine columns make the mask run into
    // a second byte.
    const std::uint8_t indices[9] = {1, 0, 1, 1, 1, 1, 1, 0, 1};
    for (int row = 0; row < 4; ++row) {
        // The direction is asked before the row is dithered, since dithering moves on to the next
        // row. Even rows go left to right, odd rows right to left.
        EXPECT_EQ(ditherer.NextRowLeftToRight(), row % 2 == 0);
        std::uint8_t out[9];
        // The ditherer writes nothing for transparent pixels, so a caller has to fill the row
        // first. 99 makes an untouched pixel recognisable.
        std::fill(std::begin(out), std::end(out), 99);
        std::uint8_t mask[2] = {0, 0};
        EXPECT_TRUE(ditherer.DitherRow(indices, out, 0, mask));
        // Column 1 is bit 0x40 and column 7 is bit 0x01, together 0x41. Column 8 is opaque and
        // leaves the second byte at 0. The bits are the same in both directions.
        EXPECT_EQ(mask[0], 0x41);
        EXPECT_EQ(mask[1], 0x00);
        EXPECT_EQ(out[1], 99) << "stepped-over pixels keep the fill";
        EXPECT_EQ(out[7], 99);
    }
}
