// The graphics stand-in: handles, DCs, palettes, blits and raster operations. Bitmaps
// are a few pixels of pure colours so that every expected pixel can be written out.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/HandleGuards.h"

namespace {

constexpr COLORREF kRed = RGBColor(255, 0, 0);
constexpr COLORREF kGreen = RGBColor(0, 255, 0);
constexpr COLORREF kBlue = RGBColor(0, 0, 255);
constexpr COLORREF kWhite = 0xFFFFFF;

// A memory DC holding a new bitmap, both released at the end of a test.
struct MemoryBitmap {
    MemoryBitmap(int w, int h, int bits) {
        Bitmap = CreateBitmap(w, h, 1, static_cast<std::uint32_t>(bits), nullptr);
        DC = CreateCompatibleDC(0);
        Old = SelectObject(DC, Bitmap);
    }
    ~MemoryBitmap() {
        // A bitmap that is still selected refuses deletion, so the old one goes back first.
        // Without this step the final DeleteObject could fail and the live count would no longer
        // match.
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    // Writes straight into the bitmap, past the DC, so raster operations, text colour and
    // background colour have no influence on the starting pixels.
    void Fill(COLORREF c) const {
        BitmapInfo info;
        GetBitmapInfo(Bitmap, info);
        for (int y = 0; y < info.Height; ++y)
            for (int x = 0; x < info.Width; ++x) SetBitmapPixel(Bitmap, x, y, c);
    }
    // The result depends on the depth: a colour for 8, 24 and 32 bits, but the bare bit 0 or 1 for
    // a mono bitmap. Expected values in the tests follow that difference.
    COLORREF At(int x, int y) const { return GetBitmapPixel(Bitmap, x, y); }
    HBITMAP Bitmap;
    HDC DC;
    HGDIOBJ Old;
};

// Live-object counts before and after a test must match: nothing leaks.
class GdiTest : public ::testing::Test {
protected:
    // Comparing with a starting count rather than with zero keeps objects that already exist out
    // of the check.
    void SetUp() override { before_ = LiveGdiObjects(); }
    // Runs after the test body has returned, so MemoryBitmap locals are already destroyed when the
    // count is taken.
    void TearDown() override { EXPECT_EQ(LiveGdiObjects(), before_); }

private:
    std::size_t before_ = 0;
};

// Follows one object of four kinds from creation to deletion. The counts are read per kind
// beforehand, so an object filed under the wrong kind shows even if the total is right.
TEST_F(GdiTest, HandlesAreRecognisedUntilDeletedAndCountsReturn) {
    const std::size_t palettes = LiveGdiObjects(TGdiKind::Palette);
    const std::size_t bitmaps = LiveGdiObjects(TGdiKind::Bitmap);
    const std::size_t dcs = LiveGdiObjects(TGdiKind::DC);
    const std::size_t brushes = LiveGdiObjects(TGdiKind::Brush);

    PALETTEENTRY entries[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    const HPALETTE pal = CreatePalette(0x300, entries, 2);
    const HBITMAP bmp = CreateBitmap(4, 4, 1, 8, nullptr);
    const HDC dc = CreateCompatibleDC(0);
    const HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_EQ(GetObjectType(pal), OBJ_PAL);
    EXPECT_EQ(GetObjectType(bmp), OBJ_BITMAP);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    EXPECT_EQ(LiveGdiObjects(TGdiKind::Palette), palettes + 1);
    EXPECT_EQ(LiveGdiObjects(TGdiKind::Bitmap), bitmaps + 1);
    EXPECT_EQ(LiveGdiObjects(TGdiKind::DC), dcs + 1);
    EXPECT_EQ(LiveGdiObjects(TGdiKind::Brush), brushes + 1);

    EXPECT_FALSE(DeleteObject(dc));  // DCs go through DeleteDC
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(brush));
    // A deleted handle must be unknown to both calls: its type reads as 0 and a second delete
    // fails instead of hitting some other object.
    for (HGDIOBJ h : {pal, bmp, dc, brush}) {
        EXPECT_EQ(GetObjectType(h), 0u);
        EXPECT_FALSE(DeleteObject(h));
    }
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetObjectType(0), 0u);
    EXPECT_EQ(GetObjectType(0xDEADBEEF), 0u);
    // The stock palette refuses deletion, and the next line checks that the refused call left it
    // intact.
    EXPECT_FALSE(DeleteObject(GetStockPalette()));
    EXPECT_EQ(GetObjectType(GetStockPalette()), OBJ_PAL);
}

// More objects than the registry remembers lookups for: handles that share a slot
// must each still find their own object, and a deleted one none.
TEST_F(GdiTest, ManyHandlesEachFindTheirOwnObject) {
    std::vector<HBITMAP> bitmaps;
    std::vector<HPALETTE> palettes;
    PALETTEENTRY entry{1, 2, 3, 0};
    // The width serves as the identity of a bitmap: index 0 is 1 pixel wide, index 99 is 100 wide.
    // A lookup that lands on the wrong object therefore shows as a wrong width.
    for (int i = 1; i <= 100; ++i) {
        bitmaps.push_back(CreateBitmap(i, 1, 1, 8, nullptr));
        palettes.push_back(CreatePalette(0x300, &entry, 1));
    }
    // The second round asks again for handles whose remembered lookups may have been replaced by
    // later ones during the first round.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            BitmapInfo info{};
            ASSERT_TRUE(GetBitmapInfo(bitmaps[i], info)) << i;
            EXPECT_EQ(info.Width, i + 1);
            EXPECT_EQ(GetObjectType(palettes[i]), OBJ_PAL) << i;
        }
    }
    // Deletes the even indices, so deleted and living handles alternate in the checks that follow.
    for (int i = 0; i < 100; i += 2) EXPECT_TRUE(DeleteObject(bitmaps[i]));
    for (int i = 0; i < 100; ++i) {
        BitmapInfo info{};
        // Index 4 must fail because it was deleted, while index 5 must succeed and report width 6.
        // The width is compared just for the living ones, as a failed call has no result to check.
        EXPECT_EQ(GetBitmapInfo(bitmaps[i], info), i % 2 == 1) << i;
        if (i % 2 == 1) {
            EXPECT_EQ(info.Width, i + 1);
        }
        EXPECT_EQ(GetObjectType(bitmaps[i]), i % 2 == 1 ? OBJ_BITMAP : 0u) << i;
    }
    for (int i = 1; i < 100; i += 2) DeleteObject(bitmaps[i]);
    for (HPALETTE p : palettes) DeleteObject(p);
}

// GetDC(0) hands out a DC that does not add to the live count, and ReleaseDC does not end it: the
// handle still reads as OBJ_DC afterwards. A window DC behaves differently, see the test for its
// origin and clip.
TEST_F(GdiTest, ScreenDCIsADisplayDCThatIsNotCounted) {
    const std::size_t dcs = LiveGdiObjects(TGdiKind::DC);
    const HDC screen = GetDC(0);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
    EXPECT_EQ(LiveGdiObjects(TGdiKind::DC), dcs);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    EXPECT_EQ(GetObjectType(screen), OBJ_DC);
}

// Checks what a new memory DC holds before anything is selected: a 1 x 1 mono bitmap, the stock
// palette, black text and white background. Other tests rely on these colours when they expand
// mono pixels without setting them.
TEST_F(GdiTest, MemoryDCStartsWithStockMonoBitmapAndDefaultState) {
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
    BitmapInfo info;
    ASSERT_TRUE(GetBitmapInfo(stock, info));
    EXPECT_EQ(info.Width, 1);
    EXPECT_EQ(info.Height, 1);
    EXPECT_EQ(info.BitsPerPixel, 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockPalette());
    EXPECT_EQ(GetTextColor(dc), 0u);
    EXPECT_EQ(GetBkColor(dc), kWhite);
    EXPECT_EQ(PaletteEntryCount(GetStockPalette()), 16);

    // A compatible bitmap of a DC holding a mono bitmap is mono, as on Windows.
    const HBITMAP mono = CreateCompatibleBitmap(dc, 2, 2);
    // With 0 instead of a DC, the depth comes from the display format, which is 32 bits here.
    const HBITMAP colour = CreateCompatibleBitmap(0, 2, 2);
    GetBitmapInfo(mono, info);
    EXPECT_EQ(info.BitsPerPixel, 1);
    GetBitmapInfo(colour, info);
    EXPECT_EQ(info.BitsPerPixel, 32);

    // SelectObject answers the handle it replaced, which is how callers get the value they must
    // later put back.
    EXPECT_EQ(SelectObject(dc, colour), stock);
    // A selected bitmap cannot be deleted nor selected into a second DC.
    EXPECT_FALSE(DeleteObject(colour));
    const HDC other = CreateCompatibleDC(dc);
    // The refusal is reported as 0, and the first DC keeps the bitmap, as the following swap
    // shows.
    EXPECT_EQ(SelectObject(other, colour), 0u);
    // Putting the stock bitmap back releases the coloured one, and that is what lets the
    // DeleteObject below succeed.
    EXPECT_EQ(SelectObject(dc, stock), colour);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), stock);
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_TRUE(DeleteObject(mono));
    DeleteDC(other);
    DeleteDC(dc);
}

// Palettes follow another rule than bitmaps: deleting one that is still selected succeeds, and the
// DC then answers the stock palette instead of a dead handle.
TEST_F(GdiTest, SelectPaletteAnswersThePreviousOneAndDeletedPalettesFallBackToStock) {
    PALETTEENTRY entries[1] = {{9, 9, 9, 0}};
    const HPALETTE pal = CreatePalette(0x300, entries, 1);
    const HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(SelectPalette(dc, pal, false), GetStockPalette());
    // The palette has a single entry, and 1 is the expected answer.
    EXPECT_EQ(RealizePalette(dc), 1u);
    EXPECT_EQ(SelectPalette(dc, GetStockPalette(), true), pal);
    EXPECT_EQ(SelectPalette(dc, pal, false), GetStockPalette());
    EXPECT_TRUE(DeleteObject(pal));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockPalette());
    // A number that belongs to no palette is refused with 0, which differs from the handle a
    // successful call would answer.
    EXPECT_EQ(SelectPalette(dc, 12345, false), 0u);
    DeleteDC(dc);
}

TEST_F(GdiTest, PaletteEntriesAndObjectCount) {
    PALETTEENTRY entries[3] = {{1, 2, 3, 4}, {5, 6, 7, 0}, {8, 9, 10, 0}};
    const HPALETTE pal = CreatePalette(0x300, entries, 3);
    PALETTEENTRY out[4] = {};
    // Starting at index 1 of three entries leaves two, although four were asked for. They land at
    // the front of the buffer: out[0] is 5, 6, 7 and out[1] is 8, 9, 10.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 4, out), 2u);
    EXPECT_EQ(out[0].peRed, 5);
    EXPECT_EQ(out[1].peBlue, 10);
    // A start index equal to the entry count is already past the end and copies nothing.
    EXPECT_EQ(GetPaletteEntries(pal, 3, 1, out), 0u);
    std::uint16_t count = 0;
    // For a palette, GetObjectA delivers the entry count as a 16-bit value and answers the 2 bytes
    // written. A buffer of 1 byte is too small and gives 0.
    EXPECT_EQ(GetObjectA(pal, 2, &count), 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetObjectA(pal, 1, &count), 0);
    EXPECT_EQ(CreatePalette(0x300, entries, 0), 0u);
    DeleteObject(pal);
}

// Pairs a raster operation with the colour it must leave, worked out with C++ bit operators rather
// than by the blit itself.
struct RopCase {
    std::uint32_t Rop;
    COLORREF Expected;
};

TEST_F(GdiTest, RasterOperationsCombineSourceAndDestination) {
    // The two colours overlap in part, so the operations give different results: AND is 0x30440A,
    // OR is 0xF3DDAF and the inverted source is 0x0F33F0. The inversion is masked to 24 bits
    // because the top byte of a stored colour is expected to be 0.
    constexpr COLORREF source = 0x00F0CC0F;
    constexpr COLORREF dest = 0x003355AA;
    const RopCase cases[] = {
        {SRCCOPY, source}, {SRCAND, source & dest}, {SRCPAINT, source | dest}, {NOTSRCCOPY, ~source & 0xFFFFFF},
        {DSTCOPY, dest},
    };
    MemoryBitmap src(2, 1, 32);
    src.Fill(source);
    for (const auto& c : cases) {
        // The source stays at 32 bits, so the 24-bit pass also covers writing to another pixel
        // size.
        for (int bits : {32, 24}) {
            SCOPED_TRACE(testing::Message() << "rop " << std::hex << c.Rop << std::dec << " at " << bits << " bpp");
            MemoryBitmap dst(2, 1, bits);
            // A new destination for each case matters, because the operations combine with what is
            // already there and an earlier result would falsify the next one.
            dst.Fill(dest);
            EXPECT_TRUE(BitBlt(dst.DC, 0, 0, 2, 1, src.DC, 0, 0, c.Rop));
            EXPECT_EQ(dst.At(0, 0), c.Expected);
            EXPECT_EQ(dst.At(1, 0), c.Expected);
        }
    }
}

TEST_F(GdiTest, MonoToColourUsesDestinationTextAndBackgroundColours) {
    MemoryBitmap mono(2, 1, 1);
    // Sets the second bit and leaves the first at 0. A 0 bit takes the destination's text colour
    // and a 1 bit its background colour, hence red and then blue.
    SetBitmapPixel(mono.Bitmap, 1, 0, 1);
    MemoryBitmap dst(2, 1, 32);
    SetTextColor(dst.DC, kRed);
    SetBkColor(dst.DC, kBlue);
    SetTextColor(mono.DC, kGreen);  // the source's colours play no part
    ASSERT_TRUE(BitBlt(dst.DC, 0, 0, 2, 1, mono.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), kRed);
    EXPECT_EQ(dst.At(1, 0), kBlue);
}

TEST_F(GdiTest, ColourToMonoGivesOneWhereTheSourceBackgroundColourIs) {
    MemoryBitmap src(3, 1, 32);
    SetBitmapPixel(src.Bitmap, 0, 0, kGreen);
    SetBitmapPixel(src.Bitmap, 1, 0, kRed);
    SetBitmapPixel(src.Bitmap, 2, 0, kWhite);
    // For this direction the background colour of the source DC decides. White is among the pixels
    // to show that matching counts and not brightness: green gives 1, red and white give 0.
    SetBkColor(src.DC, kGreen);
    MemoryBitmap mono(3, 1, 1);
    ASSERT_TRUE(BitBlt(mono.DC, 0, 0, 3, 1, src.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(mono.At(0, 0), 1u);
    EXPECT_EQ(mono.At(1, 0), 0u);
    EXPECT_EQ(mono.At(2, 0), 0u);
    // and mono to mono with NOTSRCCOPY inverts
    MemoryBitmap inverted(3, 1, 1);
    // The bits 1, 0, 0 become 0, 1, 1. No colours take part between two mono bitmaps.
    ASSERT_TRUE(BitBlt(inverted.DC, 0, 0, 3, 1, mono.DC, 0, 0, NOTSRCCOPY));
    EXPECT_EQ(inverted.At(0, 0), 0u);
    EXPECT_EQ(inverted.At(1, 0), 1u);
}

TEST_F(GdiTest, EightBitPixelsResolveThroughTheColourTable) {
    const std::uint8_t indices[4] = {0, 1, 2, 0};  // rows are word aligned: width 4 needs no padding
    const HBITMAP bmp = CreateBitmap(4, 1, 1, 8, indices);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bmp);
    // RGBQUAD lists blue first, so {255, 0, 0, 0} is blue and indices 0, 1, 2 mean blue, green,
    // red.
    const RGBQUAD table[3] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};  // blue, green, red
    EXPECT_EQ(SetDIBColorTable(dc, 0, 3, table), 3u);
    RGBQUAD back[4] = {};
    // Four entries are requested from index 1, but the table was set to three, so two come back:
    // green and red.
    EXPECT_EQ(GetDIBColorTable(dc, 1, 4, back), 2u);
    EXPECT_EQ(back[0].rgbGreen, 255);
    EXPECT_EQ(back[1].rgbRed, 255);

    MemoryBitmap dst(4, 1, 32);
    ASSERT_TRUE(BitBlt(dst.DC, 0, 0, 4, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), kBlue);
    EXPECT_EQ(dst.At(1, 0), kGreen);
    EXPECT_EQ(dst.At(2, 0), kRed);

    // 8-bit to mono compares the resolved colour with the source background colour.
    SetBkColor(dc, kGreen);
    MemoryBitmap mono(4, 1, 1);
    // The indices 0, 1, 2, 0 resolve to blue, green, red, blue, and just the green one matches the
    // background colour set above.
    ASSERT_TRUE(BitBlt(mono.DC, 0, 0, 4, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mono.At(0, 0), 0u);
    EXPECT_EQ(mono.At(1, 0), 1u);

    // Colour to 8-bit picks the nearest table entry.
    MemoryBitmap src(1, 1, 32);
    src.Fill(RGBColor(250, 10, 10));
    // Pixel 3 held index 0, blue. The colour (250, 10, 10) differs from red by 5, 10 and 10, far
    // less than from the other two entries, so red's index is stored and the exact source colour
    // is lost.
    ASSERT_TRUE(BitBlt(dc, 3, 0, 1, 1, src.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(GetBitmapPixel(bmp, 3, 0), kRed);

    // The bitmap was selected by hand here, so it needs the same order as the MemoryBitmap
    // destructor: deselect, delete the DC, delete the bitmap.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
}

// Scaling repeats or drops pixels and does not blend them, so each expected colour is one of the
// source colours. The coordinates are integer divisions that round down.
TEST_F(GdiTest, StretchBltPicksTheNearestSourcePixel) {
    MemoryBitmap src(3, 2, 32);
    const COLORREF colours[3] = {kRed, kGreen, kBlue};
    for (int x = 0; x < 3; ++x) {
        SetBitmapPixel(src.Bitmap, x, 0, colours[x]);
        SetBitmapPixel(src.Bitmap, x, 1, kWhite);
    }
    // Growing 3 -> 7: source x = dx * 3 / 7 = 0 0 0 1 1 2 2; rows 2 -> 4: 0 0 1 1.
    MemoryBitmap wide(7, 4, 32);
    ASSERT_TRUE(StretchBlt(wide.DC, 0, 0, 7, 4, src.DC, 0, 0, 3, 2, SRCCOPY));
    const int expected[7] = {0, 0, 0, 1, 1, 2, 2};
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(wide.At(x, 0), colours[expected[x]]) << x;
        EXPECT_EQ(wide.At(x, 1), colours[expected[x]]) << x;
        EXPECT_EQ(wide.At(x, 2), kWhite);
    }
    // Shrinking 7 -> 2: source x = 0 and 3.
    MemoryBitmap narrow(2, 1, 32);
    ASSERT_TRUE(StretchBlt(narrow.DC, 0, 0, 2, 1, wide.DC, 0, 0, 7, 1, SRCCOPY));
    EXPECT_EQ(narrow.At(0, 0), kRed);
    // Column 3 of the wide bitmap was itself taken from source column 3 * 3 / 7 = 1, which is
    // green.
    EXPECT_EQ(narrow.At(1, 0), kGreen);
}

TEST_F(GdiTest, MaskBltKeepsTheDestinationWhereTheMaskBitIsOne) {
    MemoryBitmap src(8, 2, 32);
    src.Fill(kRed);
    MemoryBitmap dst(8, 2, 32);
    dst.Fill(kBlue);
    // 0xA0 is 10100000, so row 0 keeps the destination at x = 0 and 2. 0x0F keeps it at x = 4 to 7
    // in row 1. The zero bytes are row padding.
    const std::uint8_t maskBits[4] = {0xA0, 0x00, 0x0F, 0x00};  // word-aligned rows
    const HBITMAP mask = CreateBitmap(8, 2, 1, 1, maskBits);
    // The first operation of MakeRop4 applies where the mask bit is 1, the second where it is 0.
    // DSTCOPY first therefore leaves blue under the 1 bits and SRCCOPY puts red elsewhere;
    // swapping them would invert the mask.
    ASSERT_TRUE(MaskBlt(dst.DC, 0, 0, 8, 2, src.DC, 0, 0, mask, 0, 0, MakeRop4(DSTCOPY, SRCCOPY)));
    EXPECT_EQ(MakeRop4(DSTCOPY, SRCCOPY), 0xCCAA0029u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            // A row takes 2 bytes and its leftmost pixel is the highest bit. For x = 2 in row 0,
            // 0xA0 >> 5 is 5, whose lowest bit is 1, so the pixel stays blue.
            const bool transparent = (maskBits[2 * y] >> (7 - x)) & 1;
            EXPECT_EQ(dst.At(x, y), transparent ? kBlue : kRed) << x << "," << y;
        }
    }
    // A plain rop through MaskBlt without a mask is an ordinary blit.
    ASSERT_TRUE(MaskBlt(dst.DC, 0, 0, 8, 2, src.DC, 0, 0, 0, 0, 0, SRCCOPY));
    // This pixel was kept blue by the mask before, so red proves that the second call ignored it.
    EXPECT_EQ(dst.At(0, 0), kRed);
    DeleteObject(mask);
}

TEST_F(GdiTest, WindowDCDrawsAtItsOriginAndOnlyInsideItsClip) {
    // The window DC draws straight into this memory, so the vector must outlive the DC and must
    // not be resized meanwhile.
    std::vector<std::uint32_t> pixels(10 * 10, 0);
    const TSurface surface{pixels.data(), 10, 10};
    // The origin shifts DC coordinates by (2, 3), whereas the clip is given in surface
    // coordinates. Its bottom of 12 lies below the 10-row surface, which has to limit it further.
    const HDC dc = CreateWindowDC(surface, TPoint{2, 3}, TRect{3, 3, 6, 12});
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);
    const HBRUSH brush = CreateSolidBrush(kGreen);
    // The rectangle covers more than the whole surface even after the shift, so clip and surface
    // alone decide what is painted: x from 3 to 5, y from 3 to 9.
    ASSERT_TRUE(PatBltFill(dc, TRect{-5, -5, 20, 20}, brush));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && x < 6 && y >= 3;
            EXPECT_EQ(pixels[y * 10 + x], inside ? kGreen : 0u) << x << "," << y;
        }
    }
    // A blit to DC point (1, 1) lands on surface point (3, 4).
    MemoryBitmap src(1, 1, 32);
    src.Fill(kRed);
    ASSERT_TRUE(BitBlt(dc, 1, 1, 1, 1, src.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(pixels[4 * 10 + 3], kRed);
    // Reading from a window DC also goes through its origin.
    MemoryBitmap back(1, 1, 32);
    ASSERT_TRUE(BitBlt(back.DC, 0, 0, 1, 1, dc, 1, 1, SRCCOPY));
    EXPECT_EQ(back.At(0, 0), kRed);
    DeleteObject(brush);
    // Unlike the screen DC, a window DC ends with ReleaseDC, and its handle is unknown afterwards.
    EXPECT_EQ(ReleaseDC(0, dc), 1);
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST_F(GdiTest, BlitsClipToTheBitmapAndSkipSourcePixelsOutsideIt) {
    MemoryBitmap src(2, 2, 32);
    src.Fill(kRed);
    MemoryBitmap dst(3, 3, 32);
    dst.Fill(kBlue);
    // A 5 x 5 blit at (2, 2) has one pixel inside the 3 x 3 destination. Being cut off is no
    // failure, so the call still succeeds.
    ASSERT_TRUE(BitBlt(dst.DC, 2, 2, 5, 5, src.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(2, 2), kRed);
    EXPECT_EQ(dst.At(1, 1), kBlue);
    // Destination (x, y) reads source (x - 1, y - 1), so the first row and column have no source
    // and keep their blue, while (1, 1) reads the existing pixel (0, 0).
    ASSERT_TRUE(BitBlt(dst.DC, 0, 0, 3, 3, src.DC, -1, -1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), kBlue);  // source (-1, -1) does not exist
    EXPECT_EQ(dst.At(1, 1), kRed);
    // A blit within one bitmap reads the pixels as they were before it started.
    MemoryBitmap row(4, 1, 32);
    const COLORREF colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int x = 0; x < 4; ++x) SetBitmapPixel(row.Bitmap, x, 0, colours[x]);
    // Red, green, blue, white shifted by one gives red, red, green, blue. Copying left to right in
    // place would smear red over the whole row, and the last pixel would not be blue.
    ASSERT_TRUE(BitBlt(row.DC, 1, 0, 3, 1, row.DC, 0, 0, SRCCOPY));
    EXPECT_EQ(row.At(1, 0), kRed);
    EXPECT_EQ(row.At(3, 0), kBlue);
    // Coordinates far outside draw nothing, also where origin + x passes the int range.
    std::vector<std::uint32_t> pixels(4, 0);
    const HDC window = CreateWindowDC(TSurface{pixels.data(), 2, 2}, TPoint{10, 0}, TRect{0, 0, 2, 2});
    const HBRUSH brush = CreateSolidBrush(kRed);
    // With an origin of 10 the left edge becomes 2147483650, above the int maximum of 2147483647.
    // The sum must be formed or limited without overflow, and the fill then succeeds without
    // touching a pixel.
    ASSERT_TRUE(PatBltFill(window, TRect{2147483640, 0, 2147483647, 2}, brush));
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(4, 0));
    DeleteObject(brush);
    DeleteDC(window);
    // SRCCOPY needs a source DC and fails without one. DSTCOPY does not read a source, so the same
    // call with 0 succeeds.
    EXPECT_FALSE(BitBlt(dst.DC, 0, 0, 1, 1, 0, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dst.DC, 0, 0, 1, 1, 0, 0, 0, DSTCOPY));
}

TEST_F(GdiTest, TheStockBitmapOfAnEmptyDCIsNeverDrawnOn) {
    const HDC dc = CreateCompatibleDC(0);
    const HBRUSH brush = CreateSolidBrush(kWhite);
    // The fill reports success although it leaves the pixel at 0. White is chosen as the brush
    // because a black fill could not be told from no fill at all.
    EXPECT_TRUE(PatBltFill(dc, TRect{0, 0, 1, 1}, brush));
    EXPECT_EQ(GetBitmapPixel(GetCurrentObject(dc, OBJ_BITMAP), 0, 0), 0u);
    DeleteObject(brush);
    DeleteDC(dc);
}

// The composition a masked stretch takes when MaskBlt cannot be used: it relies on
// the mono/colour conversions and on SRCAND / SRCPAINT.
TEST_F(GdiTest, MaskedCompositionThroughMonoAndColourConversionsKeepsTransparentPixels) {
    MemoryBitmap src(2, 1, 32);
    SetBitmapPixel(src.Bitmap, 0, 0, kRed);
    SetBitmapPixel(src.Bitmap, 1, 0, kGreen);
    // 0x40 is binary 01 followed by zeros: pixel 0 is opaque with bit 0, pixel 1 transparent with
    // bit 1.
    const std::uint8_t maskBits[2] = {0x40, 0};  // pixel 1 transparent
    const HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
    const HDC maskDC = CreateCompatibleDC(0);
    const HGDIOBJ oldMask = SelectObject(maskDC, mask);
    MemoryBitmap dst(4, 2, 32);
    dst.Fill(kBlue);

    MemoryBitmap colour(2, 1, 32);
    MemoryBitmap inverted(2, 1, 1);
    // The mask bits 0, 1 become 1, 0, so that the next blit gives white for the opaque pixel and
    // black for the transparent one.
    BitBlt(inverted.DC, 0, 0, 2, 1, maskDC, 0, 0, NOTSRCCOPY);
    BitBlt(colour.DC, 0, 0, 2, 1, inverted.DC, 0, 0, SRCCOPY);  // white where opaque
    // White AND red stays red, and black AND green becomes black. The black matters later, because
    // OR with it leaves the destination unchanged.
    BitBlt(colour.DC, 0, 0, 2, 1, src.DC, 0, 0, SRCAND);
    // These colours decide how the mask is expanded in the next stretch: bit 0 must become black
    // and bit 1 white, otherwise the AND would tint the destination.
    SetTextColor(dst.DC, 0);
    SetBkColor(dst.DC, kWhite);
    // The order counts. AND first blackens the opaque half and keeps blue in the other; OR then
    // puts red on the black half. Two source columns cover four, so x = 0 and 1 are opaque, 2 and
    // 3 transparent.
    StretchBlt(dst.DC, 0, 0, 4, 2, maskDC, 0, 0, 2, 1, SRCAND);
    StretchBlt(dst.DC, 0, 0, 4, 2, colour.DC, 0, 0, 2, 1, SRCPAINT);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dst.At(0, y), kRed);
        EXPECT_EQ(dst.At(1, y), kRed);
        EXPECT_EQ(dst.At(2, y), kBlue);
        EXPECT_EQ(dst.At(3, y), kBlue);
    }
    SelectObject(maskDC, oldMask);
    DeleteDC(maskDC);
    DeleteObject(mask);
}

TEST_F(GdiTest, CreateBitmapTakesWordAlignedRows) {
    // Three mono pixels fit in one byte, and the second byte of a row is padding, set to 0xFF to
    // catch misreading. If rows were taken as one byte each, row 1 would begin with 0xFF and pixel
    // (0, 1) would read 1 instead of 0.
    const std::uint8_t bits[4] = {0x80, 0xFF, 0x40, 0xFF};  // 3 pixels wide: 2 bytes per row
    const HBITMAP mono = CreateBitmap(3, 2, 1, 1, bits);
    EXPECT_EQ(GetBitmapPixel(mono, 0, 0), 1u);
    EXPECT_EQ(GetBitmapPixel(mono, 1, 0), 0u);
    EXPECT_EQ(GetBitmapPixel(mono, 0, 1), 0u);
    EXPECT_EQ(GetBitmapPixel(mono, 1, 1), 1u);
    DeleteObject(mono);
    // Four requests that must give no handle: an empty width, a depth of 4 bits, a row whose byte
    // count exceeds 32 bits, and an image of 40,000,000,000 bytes. The error code is read after
    // the last of them.
    EXPECT_EQ(CreateBitmap(0, 5, 1, 8, nullptr), 0u);
    EXPECT_EQ(CreateBitmap(5, 5, 1, 4, nullptr), 0u);
    EXPECT_EQ(CreateBitmap(2147483647, 1, 1, 32, nullptr), 0u);
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), 0u);
    EXPECT_EQ(GetLastError(), 8u);
}

TEST(GdiSystem, DisplayFormatAndNTFamilyCanBeSwitchedForTests) {
    const HDC screen = GetDC(0);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    // The display format outlasts this test, so it is set back to 32 bits below. The checks use
    // EXPECT, which continues after a mismatch, so the restoring line is still reached.
    SetDisplayFormat(8, 1);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    SetDisplayFormat(32, 1);
    ReleaseDC(0, screen);
    EXPECT_TRUE(IsNTFamily());
    SetNTFamilyForTests(false);
    EXPECT_FALSE(IsNTFamily());
    SetNTFamilyForTests(true);
}

TEST(GdiSystem, LastErrorIsPerThreadAndSomeCodesHaveText) {
    SetLastError(8);
    // Starts at 99 so that the 0 expected later can come only from the thread's own, still
    // untouched error value.
    std::uint32_t other = 99;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 8u);
    EXPECT_EQ(FormatSystemMessage(8), "Nicht genügend Speicher verfügbar, um diesen Befehl zu verarbeiten.");
    EXPECT_FALSE(FormatSystemMessage(14).empty());
    EXPECT_EQ(FormatSystemMessage(0), "");
    // Both code 0 and an unknown code give an empty text rather than a failure.
    EXPECT_EQ(FormatSystemMessage(123456), "");
    SetLastError(0);
}

// Four threads make 200 rounds of two bitmaps and two DCs, 3200 objects in all. The test is about
// the shared registry and its count, so the blitted pixels are not compared.
TEST(GdiSystem, ObjectsCanBeMadeFromSeveralThreadsAtOnce) {
    const std::size_t before = LiveGdiObjects();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                MemoryBitmap a(8, 8, 32);
                MemoryBitmap b(8, 8, 8);
                BitBlt(b.DC, 0, 0, 8, 8, a.DC, 0, 0, SRCCOPY);
            }
        });
    }
    // The count is meaningful only after all threads have ended, since objects come and go until
    // then.
    for (auto& t : threads) t.join();
    EXPECT_EQ(LiveGdiObjects(), before);
}

}  // namespace

// The inner block ends the selections while the DC and the objects still exist, and the outer
// block then ends the owners. This nesting is required: a selection has to be undone before its
// bitmap or its DC is deleted.
TEST_F(GdiTest, HandleGuardsUndoWhatTheyDidWhenTheyGo) {
    const std::size_t bitmaps = LiveGdiObjects(TGdiKind::Bitmap);
    const std::size_t dcs = LiveGdiObjects(TGdiKind::DC);
    HGDIOBJ kept = 0;
    {
        const gdi::TOwnedDC dc(CreateCompatibleDC(0));
        const HGDIOBJ original = GetCurrentObject(dc.Handle(), OBJ_BITMAP);
        const HPALETTE originalPalette = static_cast<HPALETTE>(GetCurrentObject(dc.Handle(), OBJ_PAL));
        gdi::TOwnedObject owned(CreateBitmap(2, 2, 1, 8, nullptr));
        gdi::TOwnedObject released(CreateBitmap(2, 2, 1, 8, nullptr));
        PALETTEENTRY entry{1, 2, 3, 0};
        const gdi::TOwnedObject palette(CreatePalette(0x300, &entry, 1));
        // Sets colours other than the defaults, so that a guard restoring black and white instead
        // of the previous values would be noticed.
        SetTextColor(dc.Handle(), kRed);
        SetBkColor(dc.Handle(), kGreen);
        {
            const gdi::TSelection selected(dc.Handle(), owned.Handle());
            const gdi::TPaletteSelection paletteSelected(dc.Handle(), palette.Handle());
            const gdi::TColorGuard colors(dc.Handle(), kBlue, kWhite);
            EXPECT_EQ(selected.Replaced(), original);
            EXPECT_EQ(GetCurrentObject(dc.Handle(), OBJ_BITMAP), owned.Handle());
            EXPECT_EQ(GetCurrentObject(dc.Handle(), OBJ_PAL), palette.Handle());
            EXPECT_EQ(GetTextColor(dc.Handle()), kBlue);
            EXPECT_EQ(GetBkColor(dc.Handle()), kWhite);
        }
        EXPECT_EQ(GetCurrentObject(dc.Handle(), OBJ_BITMAP), original);
        EXPECT_EQ(GetCurrentObject(dc.Handle(), OBJ_PAL), originalPalette);
        EXPECT_EQ(GetTextColor(dc.Handle()), kRed);
        EXPECT_EQ(GetBkColor(dc.Handle()), kGreen);
        EXPECT_EQ(LiveGdiObjects(TGdiKind::Bitmap), bitmaps + 2);
        // Release hands over the handle and leaves the guard with 0, so its destructor has nothing
        // to delete. From here on the test itself must delete the bitmap.
        kept = released.Release();
        EXPECT_EQ(released.Handle(), 0u);
    }
    // The owned bitmap and the DC are gone; the released bitmap is the caller's.
    EXPECT_EQ(LiveGdiObjects(TGdiKind::Bitmap), bitmaps + 1);
    EXPECT_EQ(LiveGdiObjects(TGdiKind::DC), dcs);
    EXPECT_EQ(GetObjectType(kept), OBJ_BITMAP);
    DeleteObject(kept);
    {
        // The screen DC is not part of the live count, so the comparison below must hold with and
        // without this guard.
        const gdi::TScreenDC screen;
        EXPECT_GT(GetDeviceCaps(screen.Handle(), BITSPIXEL), 0);
    }
    EXPECT_EQ(LiveGdiObjects(TGdiKind::DC), dcs);
}
