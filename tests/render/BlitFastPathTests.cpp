// The unscaled blits of an 8-bit frame onto a 32-bit target, masked and plain: the
// fast rows must give exactly what the general row machinery gives, and what a
// composite worked out by hand gives, at clip edges, odd widths and with mask rows
// that carry padding.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiBits.h"
#include "tests/render/RenderFixtures.h"

namespace {

constexpr COLORREF kBackground = 0x00123456;

COLORREF TableColor(int i) {
    return RGBColor(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                    static_cast<std::uint8_t>(i ^ 0x5A));
}

struct Source {
    HBITMAP Bitmap = 0;
    HDC DC = 0;
    HGDIOBJ Replaced = 0;
    ~Source() {
        SelectObject(DC, Replaced);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
};

// indices: row-major, width x height.
void MakeSource(Source& s, int width, int height, const std::vector<std::uint8_t>& indices, int tableSize) {
    const int stride = (width + 1) / 2 * 2;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bits[y * stride + x] = indices[y * width + x];
    s.Bitmap = CreateBitmap(width, height, 1, 8, bits.data());
    std::vector<COLORREF> table;
    for (int i = 0; i < tableSize; ++i) table.push_back(TableColor(i));
    gdi::SetBitmapColorTable(s.Bitmap, table);
    s.DC = CreateCompatibleDC(0);
    s.Replaced = SelectObject(s.DC, s.Bitmap);
}

// bits: 1 = transparent, row-major width x height; the padding of each row is set to 1,
// which must never be read as a pixel.
HBITMAP MakeMask(int width, int height, const std::vector<int>& transparent) {
    const int stride = (width + 15) / 16 * 2;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < stride * 8; ++x) {
            const bool set = x >= width || transparent[y * width + x] != 0;
            if (set) rows[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return CreateBitmap(width, height, 1, 1, rows.data());
}

struct Case {
    const char* Name;
    int Width, Height;   // frame
    int X, Y;            // destination of the blit, DC coordinates
    int W, H;            // blit size (= source size drawn)
    int SX, SY, MX, MY;  // source and mask origins
    TRect Clip;          // of the window DC, surface coordinates
    TPoint Origin;       // of the window DC
};

const Case kCases[] = {
    {"inside", 9, 5, 3, 2, 9, 5, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
    {"odd width 1", 1, 3, 0, 0, 1, 3, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
    {"width 17 (mask rows of 4 bytes)", 17, 4, 5, 1, 17, 4, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
    {"width 33, long runs", 33, 3, 2, 2, 33, 3, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
    {"clipped left and top", 13, 7, -4, -3, 13, 7, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
    {"clipped right and bottom", 13, 7, 33, 16, 13, 7, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
    {"clip inside the frame", 21, 9, 0, 0, 21, 9, 0, 0, 0, 0, {5, 2, 14, 6}, {0, 0}},
    {"DC origin", 11, 5, 1, 1, 11, 5, 0, 0, 0, 0, {0, 0, 40, 20}, {7, 3}},
    {"source and mask origins", 19, 6, 4, 4, 12, 3, 3, 2, 3, 2, {0, 0, 40, 20}, {0, 0}},
    {"mask origin off the source's", 19, 6, 4, 4, 12, 3, 3, 2, 5, 1, {0, 0, 40, 20}, {0, 0}},
    {"blit wider than the source", 7, 4, 2, 2, 12, 6, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
    {"negative source origin", 10, 4, 2, 2, 10, 4, -3, -1, -3, -1, {0, 0, 40, 20}, {0, 0}},
    {"nothing inside the clip", 5, 5, 50, 50, 5, 5, 0, 0, 0, 0, {0, 0, 40, 20}, {0, 0}},
};

struct Targets {
    std::vector<std::uint32_t> Masked;
    std::vector<std::uint32_t> Copied;
};

constexpr int kSurfaceW = 40, kSurfaceH = 20;

Targets Blits(const Case& c, const std::vector<std::uint8_t>& indices, const std::vector<int>& transparent) {
    Source source;
    MakeSource(source, c.Width, c.Height, indices, 200);
    const HBITMAP mask = MakeMask(c.Width, c.Height, transparent);
    Targets run;
    for (auto* target : {&run.Masked, &run.Copied}) {
        target->assign(kSurfaceW * kSurfaceH, kBackground);
        const TSurface surface{target->data(), kSurfaceW, kSurfaceH};
        const HDC dc = CreateWindowDC(surface, c.Origin, c.Clip);
        if (target == &run.Masked) {
            MaskBlt(dc, c.X, c.Y, c.W, c.H, source.DC, c.SX, c.SY, mask, c.MX, c.MY, MakeRop4(DSTCOPY, SRCCOPY));
        } else {
            BitBlt(dc, c.X, c.Y, c.W, c.H, source.DC, c.SX, c.SY, SRCCOPY);
        }
        DeleteDC(dc);
    }
    DeleteObject(mask);
    return run;
}

// Worked out pixel by pixel from what the blits mean.
Targets Expected(const Case& c, const std::vector<std::uint8_t>& indices, const std::vector<int>& transparent) {
    Targets run;
    run.Masked.assign(kSurfaceW * kSurfaceH, kBackground);
    run.Copied.assign(kSurfaceW * kSurfaceH, kBackground);
    for (int py = 0; py < kSurfaceH; ++py) {
        for (int px = 0; px < kSurfaceW; ++px) {
            if (px < c.Clip.Left || px >= c.Clip.Right || py < c.Clip.Top || py >= c.Clip.Bottom) continue;
            const int dx = px - c.Origin.X - c.X;
            const int dy = py - c.Origin.Y - c.Y;
            if (dx < 0 || dx >= c.W || dy < 0 || dy >= c.H) continue;
            const int sx = c.SX + dx, sy = c.SY + dy;
            if (sx < 0 || sx >= c.Width || sy < 0 || sy >= c.Height) continue;
            const COLORREF color = TableColor(indices[sy * c.Width + sx]);
            run.Copied[py * kSurfaceW + px] = color;
            const int mx = c.MX + dx, my = c.MY + dy;
            const bool inMask = mx >= 0 && mx < c.Width && my >= 0 && my < c.Height;
            if (!(inMask && transparent[my * c.Width + mx])) run.Masked[py * kSurfaceW + px] = color;
        }
    }
    return run;
}

class BlitFastPathTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { gdi::SetBlitFastPaths(true); }
};

TEST_P(BlitFastPathTest, FastRowsMatchTheGeneralPathAndTheExpectedComposite) {
    const Case& c = GetParam();
    std::vector<std::uint8_t> indices(c.Width * c.Height);
    std::vector<int> transparent(c.Width * c.Height);
    // Transparent pixels in runs of every length, whole mask bytes of each kind included.
    for (int i = 0; i < c.Width * c.Height; ++i) {
        indices[i] = static_cast<std::uint8_t>((i * 37 + 11) % 200);
        const int y = i / c.Width, x = i % c.Width;
        transparent[i] = y % 3 == 0 ? (x / 8) % 2 : ((x * 5 + y) % 7 < 3);
    }
    gdi::SetBlitFastPaths(true);
    const Targets fast = Blits(c, indices, transparent);
    gdi::SetBlitFastPaths(false);
    const Targets general = Blits(c, indices, transparent);
    const Targets expected = Expected(c, indices, transparent);
    EXPECT_EQ(fast.Masked, general.Masked);
    EXPECT_EQ(fast.Copied, general.Copied);
    EXPECT_EQ(fast.Masked, expected.Masked);
    EXPECT_EQ(fast.Copied, expected.Copied);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlitFastPathTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A 3 x 2 frame by hand: indices 1 2 3 / 3 2 1, the middle column transparent in the
// top row and the right pixel in the bottom row, drawn at (1, 1) onto a 5 x 4 target.
TEST(BlitFastPathTest, HandComputedComposite) {
    Source source;
    MakeSource(source, 3, 2, {1, 2, 3, 3, 2, 1}, 4);
    const HBITMAP mask = MakeMask(3, 2, {0, 1, 0, 0, 0, 1});
    std::vector<std::uint32_t> pixels(5 * 4, kBackground);
    const HDC dc = CreateWindowDC(TSurface{pixels.data(), 5, 4}, TPoint{0, 0}, TRect{0, 0, 5, 4});
    MaskBlt(dc, 1, 1, 3, 2, source.DC, 0, 0, mask, 0, 0, MakeRop4(DSTCOPY, SRCCOPY));
    DeleteDC(dc);
    DeleteObject(mask);
    const COLORREF B = kBackground, c1 = TableColor(1), c2 = TableColor(2), c3 = TableColor(3);
    const std::vector<std::uint32_t> expected = {
        B, B,  B,  B,  B,  //
        B, c1, B,  c3, B,  //
        B, c3, c2, B,  B,  //
        B, B,  B,  B,  B,
    };
    EXPECT_EQ(pixels, expected);
}

// The mask is built sixteen and eight indices at a time: every width around a word's,
// the key at every place in a word, next to values that differ from it in one bit only.
TEST(BlitFastPathTest, MaskBitsOfWideRowsMatchTheIndices) {
    for (const int width : {7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 40, 47, 48, 49, 63}) {
        const std::uint8_t key = 0x85;
        auto picture = render_test::MakePicture(width, 3);
        render_test::TFrameSpec frameShape;
        frameShape.Width = width;
        frameShape.Height = 3;
        frameShape.Colors.assign(256, 0x00808080);
        frameShape.TransparentIndex = key;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                const int pattern = (x * (y + 3) + y) % 5;
                frameShape.Indices.push_back(pattern == 0   ? key
                                             : pattern == 1 ? static_cast<std::uint8_t>(key ^ 0x80)
                                             : pattern == 2 ? static_cast<std::uint8_t>(key ^ 0x01)
                                                            : static_cast<std::uint8_t>(x + y));
            }
        }
        TGIFSubImage* frame = render_test::AddTestFrame(*picture, frameShape);
        ASSERT_TRUE(FrameRender(*frame).MaskReady()) << "width " << width;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(GetBitmapPixel(FrameRender(*frame).MaskHandle, x, y) != 0,
                          frameShape.Indices[y * width + x] == key)
                    << "width " << width << " at " << x << "," << y;
            }
        }
    }
}

// A solid fill of a 32-bit target gives what the general rows give.
TEST(BlitFastPathTest, FillMatchesTheGeneralPath) {
    std::vector<std::uint32_t> fast(kSurfaceW * kSurfaceH, kBackground), general = fast;
    const HBRUSH brush = CreateSolidBrush(RGBColor(1, 2, 3));
    for (auto* target : {&fast, &general}) {
        gdi::SetBlitFastPaths(target == &fast);
        const HDC dc =
            CreateWindowDC(TSurface{target->data(), kSurfaceW, kSurfaceH}, TPoint{2, 1}, TRect{3, 2, 30, 15});
        PatBltFill(dc, TRect{-5, -5, 20, 9}, brush);
        DeleteDC(dc);
    }
    gdi::SetBlitFastPaths(true);
    DeleteObject(brush);
    EXPECT_EQ(fast, general);
    // The rectangle lands at (-3, -4, 22, 10) on the surface; the clip starts at (3, 2).
    EXPECT_EQ(fast[2 * kSurfaceW + 3], RGBColor(1, 2, 3));
    EXPECT_EQ(fast[9 * kSurfaceW + 21], RGBColor(1, 2, 3));
    EXPECT_EQ(fast[9 * kSurfaceW + 22], kBackground);
    EXPECT_EQ(fast[10 * kSurfaceW + 21], kBackground);
    EXPECT_EQ(fast[2 * kSurfaceW + 2], kBackground);
}

}  // namespace
