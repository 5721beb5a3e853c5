// The engine's set-up: the display's dither decision, the GIF picture kind's
// registration and the dummy thread, with the display's format switched for the test.
#include <gtest/gtest.h>

#include "platform/core/Thread.h"
#include "render/Render.h"

namespace {

// The tests change process-wide state: the engine's set-up, the display's format and
// DisplayNeedsDither. TearDown puts it back, so that no test inherits another's display.
class EngineSetupTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Some tests have shut the engine down already; a second call frees nothing again.
        FinalizeGIFEngine();
        SetDisplayFormat(32, 1);
        // The flag is measured only at set-up, so resetting the format alone would not clear it.
        DisplayNeedsDither = false;
    }
};

}  // namespace

// The product decides: 4 x 4 = 16 needs no dither, while 8 x 1 and 4 x 1 do.
TEST_F(EngineSetupTest, DisplayNeedsDitherFromBitsTimesPlanes) {
    struct TCase {
        int Bits, Planes;
        bool Expected;
    };
    for (const TCase& c :
         {TCase{8, 1, true}, TCase{16, 1, false}, TCase{4, 1, true}, TCase{4, 4, false}, TCase{32, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.Bits << "x" << c.Planes);
        SetDisplayFormat(c.Bits, c.Planes);
        const auto dcs = LiveGdiObjects(TGdiKind::DC);
        InitializeGIFEngine();
        EXPECT_EQ(DisplayNeedsDither, c.Expected);
        EXPECT_EQ(LiveGdiObjects(TGdiKind::DC), dcs) << "screen DC released";
        FinalizeGIFEngine();
    }
}

TEST_F(EngineSetupTest, RegistersTheGIFKindUntilShutDown) {
    InitializeGIFEngine();
    EXPECT_EQ(FileFormatDescription("gif"), "GIF Image");
    auto fromFile = CreateGraphicForExtension("GIF");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_STREQ(fromFile->ClassName(), "TGIFImage");
    // RegisterClipboardFormatA returns the same number for the same name, so registering again
    // yields the value to compare with.
    EXPECT_EQ(GIFClipboardFormat, RegisterClipboardFormatA("GIF Image"));
    auto fromClipboard = CreateGraphicForClipboardFormat(GIFClipboardFormat);
    ASSERT_NE(fromClipboard, nullptr);
    EXPECT_STREQ(fromClipboard->ClassName(), "TGIFImage");

    FinalizeGIFEngine();
    EXPECT_EQ(CreateGraphicForExtension("gif"), nullptr);
    EXPECT_EQ(CreateGraphicForClipboardFormat(GIFClipboardFormat), nullptr);
}

TEST_F(EngineSetupTest, DitherWantedFollowsTheMeasuredDisplay) {
    SetDisplayFormat(8, 1);
    InitializeGIFEngine();
    TGIFImage picture;
    picture.PaintFlags = gpDither | gpAutoDither;
    EXPECT_TRUE(DitherWanted(picture));
    SetDisplayFormat(32, 1);
    EXPECT_TRUE(DitherWanted(picture)) << "measured once, at set-up";
    picture.PaintFlags = gpAutoDither;
    EXPECT_FALSE(DitherWanted(picture));
}

TEST_F(EngineSetupTest, DummyThreadRunsOnlyAtShutDownAndIsJoined) {
    // The thread counts span the whole process, so the checks below use differences from these
    // values.
    const auto started = StartedThreads();
    const auto running = UnjoinedThreads();
    InitializeGIFEngine();
    EXPECT_EQ(StartedThreads(), started) << "suspended while the program runs";
    FinalizeGIFEngine();
    EXPECT_EQ(StartedThreads(), started + 1) << "freeing it lets it start";
    EXPECT_EQ(UnjoinedThreads(), running) << "and waits for its end";
    FinalizeGIFEngine();
    EXPECT_EQ(StartedThreads(), started + 1) << "freed once";
}

// The default flags follow the display. gpDither alone dithers even where the display needs none,
// and gpAutoDither alone does not dither.
TEST(Model, DitherWantedFollowsTheFlags) {
    TGIFImage picture;
    const bool saved = DisplayNeedsDither;
    DisplayNeedsDither = false;
    EXPECT_FALSE(DitherWanted(picture));
    DisplayNeedsDither = true;
    EXPECT_TRUE(DitherWanted(picture));
    picture.PaintFlags = gpDither;
    DisplayNeedsDither = false;
    EXPECT_TRUE(DitherWanted(picture));
    picture.PaintFlags = gpAutoDither;
    EXPECT_FALSE(DitherWanted(picture));
    // No fixture resets the flag here, so the test does it.
    DisplayNeedsDither = saved;
}
