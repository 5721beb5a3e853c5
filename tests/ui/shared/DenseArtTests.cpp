// The dense composition's arithmetic, without a desktop.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/shared/DenseArt.h"
#include "ui/shared/ScreenPixels.h"

namespace {

TEST(DenseArt, PixelArtIsScaledByTheNextWholeFactor) {
    const std::pair<double, int> cases[] = {{0.8, 1}, {1.0, 1},       {1.25, 2}, {1.5, 2},
                                            {2.0, 2}, {2.0000001, 2}, {3.0, 3}};
    for (const auto& [scale, factor] : cases) EXPECT_EQ(PixelArtFactor(scale), factor) << scale;
}

TEST(DenseArt, AFormAreaCoversWholeDevicePixelsOutward) {
    const TRect r = DeviceRectOf(TRect{1, 1, 3, 2}, 1.5, 1.5);
    EXPECT_EQ(r.Left, 1);
    EXPECT_EQ(r.Top, 1);
    EXPECT_EQ(r.Right, 5);
    EXPECT_EQ(r.Bottom, 3);
}

// Pixels that differ from the underlay become squares in the screen's format; the rest
// stays transparent, and a store without any answers so.
TEST(DenseArt, PixelArtIsWhereTheStoreDiffersFromTheUnderlay) {
    std::vector<std::uint32_t> below(4 * 2, 0x00102030u), store = below;
    store[1] = 0x000000FFu;  // red at (1, 0)
    const TSurface storeSurface{store.data(), 4, 2};
    const TSurface belowSurface{below.data(), 4, 2};
    std::vector<std::uint32_t> art(8 * 4, 7u);
    ASSERT_TRUE(BuildPixelArt(storeSurface, belowSurface, TRect{0, 0, 4, 2}, 2, art.data(), 8));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool red = y < 2 && (x == 2 || x == 3);
            EXPECT_EQ(art[static_cast<std::size_t>(y * 8 + x)], red ? 0xFFFF0000u : 0u) << x << "," << y;
        }
    }
    EXPECT_FALSE(BuildPixelArt(belowSurface, belowSurface, TRect{0, 0, 4, 2}, 1, art.data(), 8));
}

TEST(DenseArt, TheFocusFrameAlternatesAroundTheRectangle) {
    std::vector<std::pair<int, bool>> top;
    int dots = 0;
    ForEachFocusDot(TRect{0, 0, 6, 4}, 2, [&](int x, int y, bool white) {
        ++dots;
        if (y == 0) top.emplace_back(x, white);
    });
    EXPECT_EQ(dots, 2 * 3 + 2 * 2);
    // The top edge, then the first dots of the left and right edges.
    EXPECT_EQ(top, (std::vector<std::pair<int, bool>>{{0, true}, {2, false}, {4, true}, {0, true}, {4, true}}));
}

// The row conversion, at lengths around the four-pixel steps of the vector kernel.
TEST(ScreenPixels, EveryLengthConvertsLikeOnePixelAtATime) {
    std::vector<std::uint32_t> from(11);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = 0x00010203u * static_cast<std::uint32_t>(i + 1);
    for (int count = 0; count <= 11; ++count) {
        std::vector<std::uint32_t> to(12, 0xDEADBEEFu);
        ToScreenPixels(from.data(), to.data(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(to[static_cast<std::size_t>(i)], ScreenPixel(from[static_cast<std::size_t>(i)]));
        EXPECT_EQ(to[static_cast<std::size_t>(count)], 0xDEADBEEFu) << "wrote past " << count;
    }
    EXPECT_EQ(ScreenPixel(0x00332211u), 0xFF112233u);
}

}  // namespace
