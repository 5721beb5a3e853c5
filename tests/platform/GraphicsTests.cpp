// TBitmap and the canvas: BMP files of every depth built field by field, format
// conversion, resizing, copies, and the picture-kind registry.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr COLORREF kRed = RGBColor(255, 0, 0);
constexpr COLORREF kGreen = RGBColor(0, 255, 0);
constexpr COLORREF kBlue = RGBColor(0, 0, 255);
constexpr COLORREF kWhite = 0xFFFFFF;

// A BMP file built field by field: file header, info header, colour table, rows.
struct BmpBuilder {
    int Width = 0;
    int Height = 0;  // negative: top row first
    int Bits = 8;
    // Written to the file in this order, so the position here is the index that pixels use. Its
    // size also goes into the header; the 24-bit files leave it empty.
    std::vector<COLORREF> Table;
    std::vector<std::vector<std::uint8_t>> Rows;  // file order, unpadded

    // Puts the file together front to back. Sizes and offsets are computed first because the
    // headers that hold them precede the data. Nothing is validated, which lets the tests produce
    // files with a zero width or a refused depth.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out;
        // Rows are rounded up to whole groups of 4 bytes. Three pixels of 4 bits are 12 bits: (12
        // + 31) / 32 = 1, so 4 bytes.
        const std::uint32_t stride = ((Width * Bits + 31) / 32) * 4;
        // The pixel data follows the 14-byte file header, the 40-byte info header and 4 bytes per
        // colour. Three colours give an offset of 66, and two rows of 4 bytes a file size of 74.
        const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(Table.size()) * 4;
        const std::uint32_t rows = static_cast<std::uint32_t>(Height < 0 ? -Height : Height);
        out.push_back('B');
        out.push_back('M');
        AppendU32(out, offset + stride * rows);
        AppendU32(out, 0);
        AppendU32(out, offset);
        AppendU32(out, 40);
        AppendU32(out, static_cast<std::uint32_t>(Width));
        // A negative height keeps its two's complement form, so -2 is stored as 0xFFFFFFFE and
        // read back as a top-down image.
        AppendU32(out, static_cast<std::uint32_t>(Height));
        AppendU16(out, 1);
        AppendU16(out, static_cast<std::uint32_t>(Bits));
        // Four zeros: no compression, no stated image size, and no resolution in either direction.
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, 0);
        AppendU32(out, static_cast<std::uint32_t>(Table.size()));
        AppendU32(out, 0);
        for (COLORREF c : Table) {
            out.push_back(BlueOf(c));
            out.push_back(GreenOf(c));
            out.push_back(RedOf(c));
            out.push_back(0);
        }
        for (const auto& row : Rows) {
            std::vector<std::uint8_t> padded = row;
            // Rows are given without padding and filled up with zeros here. A row longer than the
            // stride would be cut.
            padded.resize(stride, 0);
            out.insert(out.end(), padded.begin(), padded.end());
        }
        return out;
    }
};

// Exceptions from the loader pass through to the caller, which the test with damaged files depends
// on.
void Load(TBitmap& bitmap, const std::vector<std::uint8_t>& bytes) {
    TMemoryStream stream(bytes);
    bitmap.LoadFromStream(stream);
}

// For a pf1bit bitmap this is the bit 0 or 1 and not a colour; for the other formats it is the
// resolved colour.
COLORREF PixelOf(TBitmap& bitmap, int x, int y) {
    return GetBitmapPixel(bitmap.Handle(), x, y);
}

// Bitmaps, DCs and palettes left behind by a TBitmap or a canvas show up as a count that differs
// after the test.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { before_ = LiveGdiObjects(); }
    void TearDown() override { EXPECT_EQ(LiveGdiObjects(), before_); }

private:
    std::size_t before_ = 0;
};

TEST_F(GraphicsTest, LoadsFourBitFilesAsEightBitWithTheirPalette) {
    // Two pixels share a byte, the left one in the high half: 0x01 0x20 reads 0, 1, 2 and 0x21
    // 0x00 reads 2, 1, 0. The last half byte is padding.
    BmpBuilder file{3, 2, 4, {kRed, kGreen, kBlue}, {{0x01, 0x20}, {0x21, 0x00}}};  // bottom row first
    TBitmap bitmap;
    Load(bitmap, file.Bytes());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(bitmap.PictureWidth(), 3);
    EXPECT_EQ(bitmap.PictureHeight(), 2);
    EXPECT_EQ(PaletteEntryCount(bitmap.Palette()), 3);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kBlue);  // top row = last file row: 2 1 0
    EXPECT_EQ(PixelOf(bitmap, 1, 0), kGreen);
    EXPECT_EQ(PixelOf(bitmap, 2, 0), kRed);
    EXPECT_EQ(PixelOf(bitmap, 0, 1), kRed);  // bottom row: 0 1 2
    EXPECT_EQ(PixelOf(bitmap, 1, 1), kGreen);
    EXPECT_EQ(PixelOf(bitmap, 2, 1), kBlue);
}

TEST_F(GraphicsTest, LoadsEightBitFilesBottomUpAndTopDown) {
    for (int height : {2, -2}) {
        BmpBuilder file{2, height, 8, {kRed, kGreen, kBlue}, {{0, 1}, {2, 2}}};
        TBitmap bitmap;
        Load(bitmap, file.Bytes());
        EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
        const int top = height > 0 ? 1 : 0;  // the file row that is the top row
        // With height 2 the top row is file row 1, both pixels index 2 and so blue. With -2 it is
        // file row 0, which starts with index 0, red.
        EXPECT_EQ(PixelOf(bitmap, 0, 0), top == 1 ? kBlue : kRed) << height;
        EXPECT_EQ(PixelOf(bitmap, 1, 1), top == 1 ? kGreen : kBlue) << height;
        EXPECT_EQ(bitmap.ScanLine(top == 1 ? 1 : 0)[1], 1) << height;
        RGBQUAD table[4] = {};
        EXPECT_EQ(GetDIBColorTable(bitmap.Canvas().Handle(), 0, 4, table), 3u);
        EXPECT_EQ(table[2].rgbBlue, 255);
    }
}

TEST_F(GraphicsTest, LoadsTwentyFourBitFiles) {
    // Pixels are stored blue, green, red.
    BmpBuilder file{2, 1, 24, {}, {{0, 0, 255, 10, 20, 30}}};
    TBitmap bitmap;
    Load(bitmap, file.Bytes());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.Palette(), 0u);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
    // The stored bytes 10, 20, 30 are blue, green and red, so the colour has red 30 and blue 10.
    EXPECT_EQ(PixelOf(bitmap, 1, 0), RGBColor(30, 20, 10));
}

TEST_F(GraphicsTest, BlackAndWhiteFilesStayMonochrome) {
    // 0xA0 starts with the bits 1, 0, 1. With black as entry 0 and white as entry 1 the bits
    // already have their usual meaning, so the bitmap can stay mono.
    BmpBuilder plain{3, 1, 1, {0, kWhite}, {{0xA0}}};
    TBitmap bitmap;
    Load(bitmap, plain.Bytes());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), 1u);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), 0u);
    BmpBuilder coloured{3, 1, 1, {kRed, kBlue}, {{0xA0}}};
    // The same bits with a red and blue table need a palette to keep their colours, so the result
    // has 8 bits. Loading into the same object also checks that the earlier mono content is
    // replaced.
    Load(bitmap, coloured.Bytes());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kBlue);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), kRed);
}

TEST_F(GraphicsTest, DamagedFilesAreRefusedAndLeaveTheBitmapAsItWas) {
    BmpBuilder good{2, 2, 8, {kRed}, {{0, 0}, {0, 0}}};
    TBitmap bitmap;
    Load(bitmap, good.Bytes());
    auto truncated = good.Bytes();
    // Takes 3 of the 4 bytes of the last row, so the headers are intact and one pixel of the image
    // is missing.
    truncated.resize(truncated.size() - 3);
    auto badSignature = good.Bytes();
    badSignature[0] = 'X';
    // A complete file whose depth of 16 bits is not accepted.
    BmpBuilder badBits{2, 2, 16, {}, {{0, 0, 0, 0}, {0, 0, 0, 0}}};
    BmpBuilder zeroWidth{0, 2, 8, {kRed}, {}};
    for (const auto& bytes :
         {truncated, badSignature, badBits.Bytes(), zeroWidth.Bytes(), std::vector<std::uint8_t>{'B', 'M', 0}}) {
        // The loader has to finish its checks before it replaces anything. The width and pixel
        // tests after each failure would otherwise see a half-loaded or emptied bitmap.
        EXPECT_THROW(Load(bitmap, bytes), EInvalidGraphic);
        EXPECT_EQ(bitmap.PictureWidth(), 2);
        EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
    }
}

TEST_F(GraphicsTest, SaveAndLoadGiveTheSamePixelsForEveryFormat) {
    for (TPixelFormat format :
         {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap source;
        source.SetSize(5, 3);
        source.Canvas().SetBrushColor(format == TPixelFormat::pf1bit ? 0 : kGreen);
        source.Canvas().FillRect(TRect{1, 1, 4, 2});
        // The format is set after drawing, so the picture goes through a conversion first. The
        // copy is then compared with the converted source, not with the colours originally drawn.
        source.SetPixelFormat(format);
        TMemoryStream stream;
        source.SaveToStream(stream);
        // Saving leaves the position at the end of the data, so the stream must be rewound before
        // it can be read.
        stream.SetPosition(0);
        TBitmap copy;
        copy.LoadFromStream(stream);
        EXPECT_EQ(copy.PixelFormat(), format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(copy, x, y), PixelOf(source, x, y)) << x << "," << y;
    }
}

TEST_F(GraphicsTest, SetSizeKeepsPixelsAndFillsNewAreaWhite) {
    TBitmap bitmap;
    int changes = 0;
    bitmap.OnChange = [&](TPersistent* sender) {
        EXPECT_EQ(sender, &bitmap);
        ++changes;
    };
    bitmap.SetSize(2, 2);
    bitmap.Canvas().SetBrushColor(kRed);
    bitmap.Canvas().FillRect(TRect{0, 0, 2, 2});
    // Wider and lower at once: columns 0 and 1 of the first row stay red, column 2 is new and
    // white, and the second row is dropped.
    bitmap.SetSize(3, 1);
    EXPECT_EQ(bitmap.PictureWidth(), 3);
    EXPECT_EQ(bitmap.PictureHeight(), 1);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), kRed);
    EXPECT_EQ(PixelOf(bitmap, 2, 0), kWhite);
    // Two resizes and one fill make three; choosing a brush colour does not count as a change.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(bitmap.Modified);
    // Asking for the size it already has must not report a change.
    bitmap.SetSize(3, 1);
    EXPECT_EQ(changes, 3);
    // A width of 0 empties the bitmap and gives up its handle, while the object itself remains
    // usable for queries.
    bitmap.SetWidth(0);
    EXPECT_TRUE(bitmap.IsEmptyPicture());
    EXPECT_EQ(bitmap.Handle(), 0u);
}

TEST_F(GraphicsTest, ResizingAnEightBitBitmapKeepsIndicesEvenForRepeatedColours) {
    // GIF tables often repeat a colour (the transparent one); the index must survive.
    BmpBuilder file{2, 1, 8, {kRed, kRed}, {{1, 0}}};
    TBitmap bitmap;
    Load(bitmap, file.Bytes());
    bitmap.SetSize(3, 2);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(bitmap.ScanLine(0)[0], 1);
    EXPECT_EQ(bitmap.ScanLine(0)[1], 0);
}

TEST_F(GraphicsTest, PixelFormatConversionsKeepColours) {
    TBitmap bitmap;
    bitmap.SetSize(3, 1);
    SetBitmapPixel(bitmap.Handle(), 0, 0, kRed);
    SetBitmapPixel(bitmap.Handle(), 1, 0, kBlue);
    // The pixels are red, blue and the white of the untouched third one, so the palette needs just
    // these three entries and no colour is approximated.
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);  // three colours: an exact palette
    EXPECT_EQ(PaletteEntryCount(bitmap.Palette()), 3);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), kBlue);
    EXPECT_EQ(PixelOf(bitmap, 2, 0), kWhite);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(PixelOf(bitmap, 1, 0), kBlue);
    // Pixel 1 starts at byte 3 and its third byte is the blue part, 255 for a blue pixel.
    EXPECT_EQ(bitmap.ScanLine(0)[3 * 1 + 2], 255);  // red, green, blue bytes
    bitmap.SetPixelFormat(TPixelFormat::pf1bit);    // white becomes 1, the rest 0
    EXPECT_EQ(PixelOf(bitmap, 0, 0), 0u);
    EXPECT_EQ(PixelOf(bitmap, 2, 0), 1u);
    // The bitmap is one row high, so 0 is the sole valid index; the rows directly below and above
    // must both be refused.
    EXPECT_THROW(bitmap.ScanLine(1), EInvalidGraphicOperation);
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphicOperation);
}

TEST_F(GraphicsTest, AssignMakesADeepCopyWithItsOwnPalette) {
    BmpBuilder file{2, 1, 8, {kRed, kGreen}, {{0, 1}}};
    TBitmap source;
    Load(source, file.Bytes());
    TBitmap copy;
    copy.Assign(&source);
    EXPECT_NE(copy.Handle(), source.Handle());
    EXPECT_NE(copy.Palette(), source.Palette());
    EXPECT_EQ(PaletteEntryCount(copy.Palette()), 2);
    EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf8bit);
    // Writes index 1 into the copy. Its pixel turns green through its own palette, while the
    // source still shows red, so the two share no pixel memory.
    copy.ScanLine(0)[0] = 1;
    EXPECT_EQ(PixelOf(copy, 0, 0), kGreen);
    EXPECT_EQ(PixelOf(source, 0, 0), kRed);
    // For a bitmap a null source means clearing: picture and palette are gone afterwards. A plain
    // TPersistent rejects null instead.
    copy.CopyFrom(nullptr);
    EXPECT_TRUE(copy.IsEmptyPicture());
    EXPECT_EQ(copy.Palette(), 0u);
}

TEST_F(GraphicsTest, CanvasOperationsDrawAndReportChanges) {
    TBitmap source;
    source.SetSize(2, 1);
    SetBitmapPixel(source.Handle(), 0, 0, kRed);
    SetBitmapPixel(source.Handle(), 1, 0, kBlue);
    TBitmap target;
    target.SetSize(4, 2);
    int changes = 0;
    // Attached after SetSize, so the count starts at zero for the drawing calls below.
    target.OnChange = [&](TPersistent*) { ++changes; };
    TCanvas& canvas = target.Canvas();
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 4, 2}));

    // Two columns are spread over four, so x = 0 and 1 are red and x = 2 and 3 blue.
    canvas.StretchDraw(TRect{0, 0, 4, 2}, source);
    EXPECT_EQ(PixelOf(target, 1, 1), kRed);
    EXPECT_EQ(PixelOf(target, 2, 0), kBlue);

    canvas.SetBrushColor(kGreen);
    canvas.FillRect(TRect{3, 0, 4, 2});
    EXPECT_EQ(PixelOf(target, 3, 1), kGreen);

    // CopyMode is the raster operation CopyRect uses. The target pixel is still red from the
    // stretch, and the source pixel at (1, 0) is blue.
    canvas.CopyMode = SRCAND;
    canvas.CopyRect(TRect{0, 0, 1, 1}, source.Canvas(), TRect{1, 0, 2, 1});  // red AND blue = black
    EXPECT_EQ(PixelOf(target, 0, 0), 0u);
    // One report each for StretchDraw, FillRect and CopyRect.
    EXPECT_EQ(changes, 3);
}

TEST_F(GraphicsTest, WindowCanvasReportsItsClipInCanvasCoordinates) {
    std::vector<std::uint32_t> pixels(20 * 10, 0);
    const TSurface surface{pixels.data(), 20, 10};
    {
        TWindowCanvas canvas(surface, TPoint{5, 2}, TRect{5, 2, 25, 8});
        EXPECT_EQ(GetObjectType(canvas.Handle()), OBJ_DC);
        // The clip is cut at the surface width of 20 and then shifted by the origin: 20 - 5 = 15
        // wide and 8 - 2 = 6 high. FillRect uses the same coordinates, so its (0, 0) is surface
        // point (5, 2).
        EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 15, 6}));
        canvas.SetBrushColor(kBlue);
        canvas.FillRect(TRect{0, 0, 1, 1});
        EXPECT_EQ(pixels[2 * 20 + 5], kBlue);
    }
}

TEST_F(GraphicsTest, PersistentCopiesFailWithTheAssignmentError) {
    TBitmap bitmap;
    TPersistent plain;
    try {
        // The message names the source's class first and the target's second. FAIL is reached if
        // nothing is thrown, so a silent success does not pass.
        plain.CopyFrom(&bitmap);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "TBitmap kann nicht zu TPersistent zugewiesen werden");
    }
    try {
        plain.CopyFrom(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "nil kann nicht zu TPersistent zugewiesen werden");
    }
    // The other direction fails as well: a bitmap does not accept an object that is no picture.
    EXPECT_THROW(bitmap.CopyFrom(&plain), EConvertError);
}

TEST_F(GraphicsTest, PictureAssignKeepsItsOwnCopyAndForwardsChanges) {
    TBitmap source;
    source.SetSize(2, 2);
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    // The picture makes its own bitmap, so the later resize of the held one does not reach the
    // source.
    picture.Assign(&source);
    EXPECT_EQ(changes, 1);
    auto* held = dynamic_cast<TBitmap*>(picture.Graphic());
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &source);
    EXPECT_EQ(held->PictureWidth(), 2);
    // The change is made on the inner bitmap and must still arrive at the picture's handler.
    held->SetSize(3, 3);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(source.PictureWidth(), 2);
    // Assigning null drops the graphic and counts as a change of its own, the third.
    picture.Assign(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(changes, 3);
}

TEST_F(GraphicsTest, NamedFilesLoadAndSave) {
    const auto path = std::filesystem::temp_directory_path() / "wintrelor-graphics-test.bmp";
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    bitmap.SaveToNamedFile(path.string());
    TBitmap back;
    back.LoadFromNamedFile(path.string());
    EXPECT_EQ(back.PictureWidth(), 2);
    // Removing the file cleans up and also sets up the next check, since loading the same name
    // must now fail on opening.
    std::filesystem::remove(path);
    EXPECT_THROW(back.LoadFromNamedFile(path.string()), EFOpenError);
}

TEST(GraphicKinds, RegistryFindsKindsByExtensionAndClipboardFormat) {
    EXPECT_NE(dynamic_cast<TBitmap*>(CreateGraphicForExtension("BMP").get()), nullptr);
    EXPECT_EQ(CreateGraphicForExtension("xyz"), nullptr);
    RegisterFileFormat("XYZ", "Test Image", "TTestKind", [] { return std::make_unique<TBitmap>(); });
    // Registered as XYZ but found as .xyz and xYz: neither a leading dot nor the case of the
    // letters matters.
    EXPECT_NE(CreateGraphicForExtension(".xyz"), nullptr);
    EXPECT_EQ(FileFormatDescription("xYz"), "Test Image");

    const std::uint16_t format = RegisterClipboardFormatA("Test Image Format");
    // Registered formats start at 0xC000, as on Windows, clear of the predefined ones. The same
    // name must give the same number again, and another name a different one.
    EXPECT_GE(format, 0xC000);
    EXPECT_EQ(RegisterClipboardFormatA("Test Image Format"), format);
    EXPECT_NE(RegisterClipboardFormatA("Another Format"), format);
    RegisterClipboardFormatClass(format, "TTestKind", [] { return std::make_unique<TBitmap>(); });
    EXPECT_NE(CreateGraphicForClipboardFormat(format), nullptr);

    // Removal goes by class name and takes both the extension and the clipboard entry with it. It
    // also keeps the test kind from staying in the registry, which lives on after this test.
    UnregisterGraphicClass("TTestKind");
    EXPECT_EQ(CreateGraphicForExtension("xyz"), nullptr);
    EXPECT_EQ(CreateGraphicForClipboardFormat(format), nullptr);
    EXPECT_EQ(FileFormatDescription("xyz"), "");
}

}  // namespace
