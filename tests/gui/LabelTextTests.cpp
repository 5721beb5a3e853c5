// Door numbers drawn by the Qt desktop over a varied background: only the glyphs'
// coverage may change pixels, blended from the background towards the pen colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"
#include "tests/gui/QtTestApplication.h"
#include "ui/qt/QtDesktop.h"

namespace {

// No channel near 0 in red and green: ink composed against black would leave the range.
COLORREF BackgroundAt(int x, int y) {
    // With x up to 39 and y up to 29, red runs from 60 to 216, green from 200 down to 55 and blue
    // from 90 to 226, so no channel wraps in the cast to a byte.
    return RGBColor(static_cast<std::uint8_t>(60 + x * 4), static_cast<std::uint8_t>(200 - y * 5),
                    static_cast<std::uint8_t>(90 + (x + y) * 2));
}

// The bounds may come in either order: towards yellow, red and green rise while blue falls. One
// step of slack at both ends absorbs rounding in the blend.
bool Between(int value, int a, int b) {
    return value >= std::min(a, b) - 1 && value <= std::max(a, b) + 1;
}

// How far a pixel went from the background towards the pen, on the channel that differs most.
double Coverage(COLORREF pixel, COLORREF background, COLORREF pen) {
    // The channel with the widest span suffers least from rounding. At (39, 29) the background is
    // 216, 55, 226, so against yellow blue decides with db = -226, and a pixel whose blue is 113
    // gives -113 / -226 = 0.5. The pen must differ from the background, or this divides 0 by 0.
    const int dr = RedOf(pen) - RedOf(background), dg = GreenOf(pen) - GreenOf(background),
              db = BlueOf(pen) - BlueOf(background);
    if (std::abs(dr) >= std::abs(dg) && std::abs(dr) >= std::abs(db))
        return double(RedOf(pixel) - RedOf(background)) / dr;
    if (std::abs(dg) >= std::abs(db)) return double(GreenOf(pixel) - GreenOf(background)) / dg;
    return double(BlueOf(pixel) - BlueOf(background)) / db;
}

TEST(LabelText, OnlyGlyphCoverageBlendsTheBackgroundTowardsThePen) {
    EnsureApplication();
    QtDesktop desktop;
    constexpr int W = 40, H = 30;
    std::vector<std::uint32_t> pixels(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels[y * W + x] = BackgroundAt(x, y);
    const TSurface surface{pixels.data(), W, H};
    const TFontSpec font{"Verdana", 16, true};
    desktop.DrawText(surface, TRect{0, 0, W, H}, TPoint{8, 6}, font, clYellow, "24");

    int full = 0, partial = 0, changed = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const COLORREF p = pixels[y * W + x], bg = BackgroundAt(x, y);
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // This comes before the comparison with bg, which covers all four bytes: a stray
            // fourth byte would make untouched pixels count as changed.
            ASSERT_EQ(p >> 24, 0u) << "the store's fourth byte stays 0";
            ASSERT_TRUE(Between(RedOf(p), RedOf(bg), RedOf(clYellow)) &&
                        Between(GreenOf(p), GreenOf(bg), GreenOf(clYellow)) &&
                        Between(BlueOf(p), BlueOf(bg), BlueOf(clYellow)))
                << std::hex << "have 0x" << p << ", want between 0x" << bg << " and 0x" << clYellow;
            if (p == bg) continue;
            ++changed;
            const double c = Coverage(p, bg, clYellow);
            if (c > 0.95) ++full;
            if (c > 0.1 && c < 0.9) ++partial;
        }
    }
    EXPECT_GT(full, 30) << "the digits' strokes reach the pen colour";
    EXPECT_GT(partial, 8) << "the edges are antialiased";
    // The bound is 396 pixels, the whole area of two digit cells of 11 by 18, so a label box
    // filled edge to edge fails.
    EXPECT_LT(changed, 2 * 22 * 18 / 2) << "the label's empty parts keep the background";
}

TEST(LabelText, NothingOutsideTheClipChanges) {
    EnsureApplication();
    QtDesktop desktop;
    constexpr int W = 40, H = 30;
    std::vector<std::uint32_t> pixels(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels[y * W + x] = BackgroundAt(x, y);
    const std::vector<std::uint32_t> before = pixels;
    // The cell is 11 wide from x = 8, so the second digit starts at x = 19 and its strokes trip
    // the assertion below if the clip is ignored.
    const TRect clip{8, 6, 19, 24};  // the left digit's cell only
    desktop.DrawText(TSurface{pixels.data(), W, H}, clip, TPoint{8, 6}, TFontSpec{"Verdana", 16, true}, clYellow, "24");
    int inside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (clip.Contains(x, y)) {
                inside += pixels[y * W + x] != before[y * W + x];
            } else {
                ASSERT_EQ(pixels[y * W + x], before[y * W + x]) << "pixel " << x << "," << y;
            }
        }
    }
    // Without this count, a call that drew nothing would pass.
    EXPECT_GT(inside, 20);
}

}  // namespace
