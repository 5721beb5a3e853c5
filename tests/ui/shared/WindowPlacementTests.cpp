#include <gtest/gtest.h>

#include "tests/support/ValuePrinters.h"
#include "ui/shared/WindowPlacement.h"

namespace {

TEST(WindowPlacementTest, CentresWithTheFrameAndStaysOnTheScreen) {
    struct Case {
        TRect available;
        TFrameMargins frame;
        TRect client;
        double scale;
    };
    const Case cases[] = {
        // Room enough: centred, frame included (a title bar of 20 over a bottom edge of 1 moves it down by 9).
        {MakeRect(0, 0, 1024, 768), {}, MakeRect(112, 134, 800, 500), 1.0},
        {MakeRect(0, 0, 1024, 768), {1, 20, 1, 1}, MakeRect(112, 143, 800, 500), 1.0},
        // A second screen to the right, with a panel at its top.
        {MakeRect(1920, 30, 1280, 994), {2, 24, 2, 2}, MakeRect(2160, 288, 800, 500), 1.0},
        // 1280 x 800 at scale factor 2: 640 x 400 logical pixels, less than the form.
        {MakeRect(0, 0, 640, 400), {}, MakeRect(0, 0, 640, 400), 0.8},
        {MakeRect(0, 0, 640, 400), {1, 10, 1, 1}, MakeRect(9, 10, 622, 389), 0.778},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "available " << c.available.Width() << "x" << c.available.Height() << " at "
                                        << c.available.Left << "," << c.available.Top << ", frame " << c.frame.Left
                                        << "," << c.frame.Top << "," << c.frame.Right << "," << c.frame.Bottom);
        const TWindowPlacement p = PlaceWindow(c.available, c.frame, 800, 500);
        EXPECT_EQ(p.Client, c.client);
        EXPECT_NEAR(p.Scale, c.scale, 0.001);
        EXPECT_GE(p.Client.Left - c.frame.Left, c.available.Left);
        EXPECT_GE(p.Client.Top - c.frame.Top, c.available.Top);
        EXPECT_LE(p.Client.Right + c.frame.Right, c.available.Right);
        EXPECT_LE(p.Client.Bottom + c.frame.Bottom, c.available.Bottom);
    }
}

// A shrunk window's areas cover at least the form's, and back, with a pixel to spare
// for the smoothing; at full size they are the same.
TEST(WindowPlacementTest, FormAndWindowAreasMapOntoEachOther) {
    const TRect client{0, 0, 800, 500};
    EXPECT_EQ(WindowRectOf(TRect{10, 20, 30, 40}, 1.0), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(FormRectOf(TRect{10, 20, 30, 40}, 1.0, client), (TRect{10, 20, 30, 40}));
    EXPECT_EQ(WindowRectOf(TRect{10, 20, 30, 40}, 0.8), (TRect{7, 15, 25, 33}));
    EXPECT_EQ(FormRectOf(TRect{8, 16, 24, 32}, 0.8, client), (TRect{9, 19, 31, 41}));
    EXPECT_EQ(FormRectOf(TRect{0, 0, 4, 4}, 0.8, client), (TRect{0, 0, 6, 6})) << "within the client";
    EXPECT_EQ(FormPointOf(7.9, 0.5, 0.8), (TPoint{9, 0}));
    EXPECT_EQ(WindowPointOf(TPoint{10, 3}, 0.8), (TPoint{8, 2}));
}

}  // namespace
