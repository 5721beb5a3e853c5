// Row access to bitmaps (the DIB writer and reader) and the unit routines beside them:
// web palette, palette conversion, row sizes and the graphics-result check.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/gdi/GdiBits.h"
#include "render/BitmapRows.h"
#include "render/Render.h"

namespace {

// Reads one 32-bit header field at a byte offset from the start of the info block; memcpy makes
// the offset's alignment irrelevant. The block must exist, so RowAddress or EnsureDIB has to come
// first: until then InfoBlock is null. The offsets used are those of BITMAPINFOHEADER: 0 header
// size, 4 width, 8 height, 32 colours in the table, 36 important colours.
std::uint32_t Field32(const TDIBWriter& writer, int offset) {
    std::uint32_t v;
    std::memcpy(&v, writer.InfoBlock.get() + offset, 4);
    return v;
}

// Entry i is red i, green 16 * i, blue 255 - i, so a swapped channel or a shifted index shows up;
// entry 3 is (3, 48, 252). The flag byte is non-zero, which lets a test see it being dropped. The
// caller owns the handle and has to delete it.
HPALETTE SixteenGreys() {
    PALETTEENTRY entries[16];
    for (int i = 0; i < 16; ++i) {
        entries[i] = PALETTEENTRY{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(16 * i),
                                  static_cast<std::uint8_t>(255 - i), PC_NOCOLLAPSE};
    }
    return CreatePalette(0x300, entries, 16);
}

// Runs f and compares the whole exception text. FAIL returns from this helper only, so the calling
// test goes on; an exception not derived from std::exception passes through to the test.
template <class F>
void ExpectMessage(F&& f, const char* message) {
    try {
        f();
        FAIL() << "no error for " << message;
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

TEST(DIBWriter, ColourTableTakesThePaletteInBlueGreenRedOrderAndZeroesTheRest) {
    const HPALETTE palette = SixteenGreys();
    TBitmap bitmap;
    {
        // The writer commits its DIB to the bitmap when it is destroyed, so this block has to end
        // before the bitmap is examined.
        TDIBWriter writer(&bitmap, TPixelFormat::pf8bit, 2, 2, palette);
        EXPECT_EQ(writer.InfoBlock, nullptr);  // nothing before the first row
        writer.RowAddress(0);
        ASSERT_NE(writer.InfoBlock, nullptr);
        // 40 bytes of header plus 256 entries of 4 bytes: the table has its full size although the
        // palette holds 16 entries.
        EXPECT_EQ(writer.InfoBlockSize, 1064u);
        EXPECT_EQ(Field32(writer, 0), 40u);
        EXPECT_EQ(Field32(writer, 4), 2u);
        EXPECT_EQ(Field32(writer, 8), 2u);
        EXPECT_EQ(Field32(writer, 32), 256u);
        // The palette's own size survives only here, as the number of important colours.
        EXPECT_EQ(Field32(writer, 36), 16u);
        const std::uint8_t* table = writer.InfoBlock.get() + 40;
        EXPECT_EQ(table[4 * 3 + 0], 255 - 3);  // blue
        EXPECT_EQ(table[4 * 3 + 1], 48);       // green
        EXPECT_EQ(table[4 * 3 + 2], 3);        // red
        EXPECT_EQ(table[4 * 3 + 3], 0);        // flags dropped
        // Entries 16 to 255, bytes 64 to 1023 of the table, have no palette entry behind them.
        for (int i = 16 * 4; i < 1024; ++i) ASSERT_EQ(table[i], 0) << i;
        for (int y = 0; y < 2; ++y) std::memset(writer.RowAddress(y), 3, 2);
    }
    // The committed bitmap has the table as its palette.
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(GetBitmapPixel(bitmap.Handle(), 1, 1), RGBColor(3, 48, 252));
    // The palette is made from the full table, so it counts 256 entries and not the 16 of the
    // source palette.
    EXPECT_EQ(PaletteEntryCount(bitmap.Palette()), 256);
    DeleteObject(palette);
}

TEST(DIBWriter, WithoutAPaletteTheColourTableIsAllZero) {
    TBitmap bitmap;
    TDIBWriter writer(&bitmap, TPixelFormat::pf8bit, 1, 1, 0);
    // Builds the blocks without asking for a row, so the header and table can be read before any
    // pixel is written.
    writer.EnsureDIB();
    EXPECT_EQ(Field32(writer, 36), 0u);
    EXPECT_EQ(Field32(writer, 32), 256u);
    for (std::uint32_t i = 40; i < writer.InfoBlockSize; ++i) ASSERT_EQ(writer.InfoBlock[i], 0) << i;
    *writer.RowAddress(0) = 0;
}

// The first call is wrong in both format and size and must report the format, which fixes the
// order of the checks. The constructor throws, so no destructor runs and the bitmap stays empty
// after every attempt.
TEST(DIBWriter, CreationChecksFormatBeforeSize) {
    TBitmap bitmap;
    ExpectMessage([&] { TDIBWriter(&bitmap, TPixelFormat::pf1bit, 0, 0, 0); }, "Unsupported PixelFormat");
    ExpectMessage([&] { TDIBWriter(&bitmap, TPixelFormat::pf32bit, 4, 4, 0); }, "Unsupported PixelFormat");
    ExpectMessage([&] { TDIBWriter(&bitmap, TPixelFormat::pf8bit, 0, 4, 0); }, "Invalid image dimensions");
    ExpectMessage([&] { TDIBWriter(&bitmap, TPixelFormat::pf24bit, 4, 0, 0); }, "Invalid image dimensions");
    ExpectMessage([&] { TDIBWriter(&bitmap, TPixelFormat::pf8bit, -4, 4, 0); }, "Invalid image dimensions");
    EXPECT_THROW(TDIBWriter(&bitmap, TPixelFormat::pf8bit, 0, 4, 0), GIFException);
    EXPECT_TRUE(bitmap.IsEmptyPicture());
}

// Three 8-bit pixels take 3 bytes, padded to a stride of 4, so two rows need 8 bytes. Row 1, the
// bottom one, starts the block and row 0 follows at offset 4. ScanLine counts from the top as
// RowAddress does.
TEST(DIBWriter, RowsAreStoredBottomUpWithAlignedStride) {
    TBitmap bitmap;
    {
        TDIBWriter writer(&bitmap, TPixelFormat::pf8bit, 3, 2, 0);
        std::uint8_t* row0 = writer.RowAddress(0);
        std::uint8_t* row1 = writer.RowAddress(1);
        EXPECT_EQ(writer.PixelBlockSize, 8u);
        EXPECT_EQ(row1, writer.PixelBlock.get());
        EXPECT_EQ(row0, writer.PixelBlock.get() + 4);
        const std::uint8_t top[3] = {1, 2, 3};
        const std::uint8_t bottom[3] = {4, 5, 6};
        std::memcpy(row0, top, 3);
        std::memcpy(row1, bottom, 3);
    }
    EXPECT_EQ(bitmap.PictureWidth(), 3);
    EXPECT_EQ(bitmap.PictureHeight(), 2);
    EXPECT_EQ(bitmap.ScanLine(0)[2], 3);
    EXPECT_EQ(bitmap.ScanLine(1)[0], 4);
}

TEST(DIBWriter, TwentyFourBitRowsAreBlueGreenRed) {
    TBitmap bitmap;
    {
        TDIBWriter writer(&bitmap, TPixelFormat::pf24bit, 5, 1, 0);
        std::uint8_t* row = writer.RowAddress(0);
        EXPECT_EQ(row, writer.PixelBlock.get());
        // A 24-bit DIB has no colour table, so the info block is the bare header.
        EXPECT_EQ(writer.InfoBlockSize, 40u);
        // Five pixels of 3 bytes make 15, padded to a multiple of 4.
        EXPECT_EQ(writer.PixelBlockSize, 16u);
        EXPECT_EQ(Field32(writer, 32), 0u);
        std::memset(row, 0, 15);
        // Pixel 4 starts at byte 12; blue is its first byte and red its third.
        row[3 * 4 + 0] = 200;  // blue of pixel 4
        row[3 * 4 + 2] = 10;   // red of pixel 4
    }
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(GetBitmapPixel(bitmap.Handle(), 4, 0), RGBColor(10, 0, 200));
}

// With a height of 2 only rows 0 and 1 exist. A refused index leaves the writer usable, and
// DropDIB frees both blocks, so row addresses taken before it must not be used afterwards.
TEST(DIBWriter, RowAddressOutsideTheRowsFails) {
    TBitmap bitmap;
    TDIBWriter writer(&bitmap, TPixelFormat::pf8bit, 3, 2, 0);
    ExpectMessage([&] { writer.RowAddress(-1); }, "Bereichsüberschreitung bei Zeilenindex");
    EXPECT_THROW(writer.RowAddress(2), EInvalidGraphicOperation);
    EXPECT_NE(writer.RowAddress(1), nullptr);
    writer.DropDIB();
    EXPECT_EQ(writer.PixelBlock, nullptr);
    EXPECT_EQ(writer.InfoBlock, nullptr);
    EXPECT_NE(writer.RowAddress(0), nullptr);  // built again on demand
}

TEST(DIBWriter, PixelMemoryThatCannotBeHadIsAnOutOfMemoryErrorAndLeavesNoDIB) {
    TBitmap bitmap;
    // Creation succeeds because memory is only asked for with the first row. One row here is 3 *
    // 2^30 bytes, and 65535 of them come to about 192 TiB.
    TDIBWriter writer(&bitmap, TPixelFormat::pf24bit, 1 << 30, 65535, 0);
    ExpectMessage([&] { writer.RowAddress(0); }, "Failed to allocate memory for GIF DIB");
    // A second request tries again and fails the same way; the first failure leaves neither block
    // behind, not even the small info block.
    EXPECT_THROW(writer.RowAddress(0), EOutOfMemory);
    EXPECT_EQ(writer.InfoBlock, nullptr);
    EXPECT_EQ(writer.PixelBlock, nullptr);
}

// The writer is destroyed while the exception unwinds the stack. An exception leaving its
// destructor at that point would call std::terminate and take the whole test run down.
TEST(DIBWriter, AWriterGivenUpOnAnErrorPathDoesNotEndTheProgram) {
    TBitmap bitmap;
    EXPECT_THROW(
        {
            TDIBWriter writer(&bitmap, TPixelFormat::pf8bit, 2, 2, 0);
            writer.RowAddress(0);
            throw std::runtime_error("render failed");
        },
        std::runtime_error);
}

TEST(DIBWriter, NothingLeaksAcrossARendering) {
    const std::size_t before = LiveGdiObjects();
    {
        const HPALETTE palette = SixteenGreys();
        TBitmap bitmap;
        {
            TDIBWriter writer(&bitmap, TPixelFormat::pf8bit, 4, 4, palette);
            for (int y = 0; y < 4; ++y) std::memset(writer.RowAddress(y), y, 4);
        }
        // Asking for the canvas brings the objects it needs into the count, so their release is
        // checked too.
        bitmap.Canvas();
        DeleteObject(palette);
    }
    EXPECT_EQ(LiveGdiObjects(), before);
}

// The writer hands its blocks over without building the BMP file; the bitmap must be the
// one that file gives: pixels, padding, colour table, palette and objects alike.
TEST(DIBWriter, CommittedBitmapEqualsTheBitmapOfItsBmpFile) {
    struct TCase {
        TPixelFormat Format;
        int Width;
        int Height;
        bool WithPalette;
    };
    // Every width leaves padding: 3 bytes become 4, 6 become 8 and 15 become 16.
    const TCase cases[] = {
        {TPixelFormat::pf8bit, 3, 2, true}, {TPixelFormat::pf8bit, 6, 3, false}, {TPixelFormat::pf24bit, 5, 2, false}};
    const HPALETTE palette = SixteenGreys();
    // Packs everything comparable about a bitmap into one tuple, so a single comparison covers it.
    // The bits are taken by whole strides, padding included, and palette entries are turned into
    // raw bytes so that flags count as well.
    const auto snapshot = [](TBitmap& bitmap) {
        gdi::BitmapBits bits;
        std::vector<std::uint8_t> storage;
        if (gdi::AccessBitmapBits(bitmap.Handle(), bits)) {
            storage.assign(bits.Bits, bits.Bits + static_cast<std::size_t>(bits.Stride) * bits.Height);
        }
        std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(PaletteEntryCount(bitmap.Palette())));
        if (!entries.empty()) {
            GetPaletteEntries(bitmap.Palette(), 0, static_cast<std::uint32_t>(entries.size()), entries.data());
        }
        std::vector<std::uint8_t> paletteBytes(entries.size() * sizeof(PALETTEENTRY));
        if (!entries.empty()) std::memcpy(paletteBytes.data(), entries.data(), paletteBytes.size());
        return std::make_tuple(bitmap.PictureWidth(), bitmap.PictureHeight(), bitmap.PixelFormat(), storage,
                               gdi::BitmapColorTable(bitmap.Handle()), paletteBytes);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width);
        TBitmap written;
        std::vector<std::uint8_t> file;
        // Taken after the shared palette exists, so the difference up to afterWriter is just what
        // the written bitmap holds.
        const std::size_t before = LiveGdiObjects();
        {
            TDIBWriter writer(&written, c.Format, c.Width, c.Height, c.WithPalette ? palette : 0);
            const int rowBytes = c.Format == TPixelFormat::pf8bit ? c.Width : 3 * c.Width;
            for (int y = 0; y < c.Height; ++y) {
                std::uint8_t* row = writer.RowAddress(y);
                // Neighbouring bytes differ by 7 and rows by 29, so shifted or exchanged rows
                // cannot compare equal.
                for (int x = 0; x < rowBytes; ++x) row[x] = static_cast<std::uint8_t>(29 * y + 7 * x + 1);
            }
            // The file the blocks make, with the padding as the writer left it.
            file.assign(14, 0);
            file[0] = 'B';
            file[1] = 'M';
            // A BMP file starts with a 14-byte header: the letters BM, the file size at byte 2 and
            // the offset of the pixels at byte 10. For the 3 x 2 case the size is 14 + 1064 + 8 =
            // 1086 and the offset 1078.
            const std::uint32_t size = 14 + writer.InfoBlockSize + writer.PixelBlockSize;
            std::memcpy(&file[2], &size, 4);
            const std::uint32_t offset = 14 + writer.InfoBlockSize;
            std::memcpy(&file[10], &offset, 4);
            file.insert(file.end(), writer.InfoBlock.get(), writer.InfoBlock.get() + writer.InfoBlockSize);
            // The renderer leaves the row padding unwritten; set it so that the file is defined.
            const int stride = RowBytes(c.Width, c.Format == TPixelFormat::pf8bit ? 8 : 24, 32);
            // This has to happen before the pixel block is copied and before the writer commits,
            // so that file and bitmap get the same padding.
            for (int y = 0; y < c.Height; ++y) {
                std::memset(writer.RowAddress(y) + rowBytes, 0, static_cast<std::size_t>(stride - rowBytes));
            }
            file.insert(file.end(), writer.PixelBlock.get(), writer.PixelBlock.get() + writer.PixelBlockSize);
        }
        const std::size_t afterWriter = LiveGdiObjects();
        TBitmap loaded;
        TMemoryStream stream(file);
        loaded.LoadFromStream(stream);
        // Loading the file must create as many GDI objects as committing the writer did.
        EXPECT_EQ(LiveGdiObjects() - afterWriter, afterWriter - before);
        EXPECT_EQ(snapshot(written), snapshot(loaded));
    }
    DeleteObject(palette);
}

// The reader converts the bitmap itself, not a private copy: its format is 24-bit once the reader
// exists. Rows 0 and 1 can be read, and the index is checked as in the writer.
TEST(DIBReader, ConvertsTheBitmapAndReadsItsRows) {
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    SetBitmapPixel(bitmap.Handle(), 1, 1, RGBColor(1, 2, 3));
    TDIBReader reader(&bitmap, TPixelFormat::pf24bit);
    EXPECT_EQ(BitmapFormatOf(bitmap), TPixelFormat::pf24bit);
    const std::uint8_t* row = reader.RowAddress(1);
    EXPECT_EQ(row[3], 1);
    EXPECT_EQ(row[5], 3);
    EXPECT_THROW(reader.RowAddress(2), EInvalidGraphicOperation);
}

// Each channel takes the levels 0 to 5 times 51, and an entry's index is 36 * red + 6 * green +
// blue. Index 36 + 12 + 3 = 51 is therefore levels 1, 2, 3, the colour (51, 102, 153).
TEST(WebPalette, CubeOfSixLevelsWithRedSlowest) {
    const HPALETTE palette = MakeWebPalette();
    ASSERT_EQ(PaletteEntryCount(palette), 216);
    struct Case {
        std::uint32_t Index;
        std::uint8_t Red, Green, Blue;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{5, 0, 0, 255}, Case{180, 255, 0, 0}, Case{215, 255, 255, 255},
                          Case{36 + 12 + 3, 51, 102, 153}}) {
        SCOPED_TRACE(testing::Message() << "entry " << c.Index);
        PALETTEENTRY e;
        ASSERT_EQ(GetPaletteEntries(palette, c.Index, 1, &e), 1u);
        EXPECT_EQ(e.peRed, c.Red);
        EXPECT_EQ(e.peGreen, c.Green) << c.Index;
        EXPECT_EQ(e.peBlue, c.Blue) << c.Index;
        EXPECT_EQ(e.peFlags, 0) << c.Index;
    }
    DeleteObject(palette);
}

// The conversion works in place, so the same 4-byte slots are read back as RGBQUAD: (1, 2, 3,
// flags 4) becomes blue 3, green 2, red 1, reserved 0.
TEST(UnitRoutines, PaletteToQuadsSwapsRedAndBlueAndClearsFlags) {
    PALETTEENTRY entries[2] = {{1, 2, 3, 4}, {10, 20, 30, PC_NOCOLLAPSE}};
    PaletteToQuads(entries, 2);
    const auto* quads = reinterpret_cast<const RGBQUAD*>(entries);
    EXPECT_EQ(quads[0].rgbBlue, 3);
    EXPECT_EQ(quads[0].rgbGreen, 2);
    EXPECT_EQ(quads[0].rgbRed, 1);
    EXPECT_EQ(quads[0].rgbReserved, 0);
    EXPECT_EQ(quads[1].rgbBlue, 30);
    EXPECT_EQ(quads[1].rgbRed, 10);
}

// The result is the smallest number of bits whose power of two reaches the count: 5 needs 3, 256
// needs 8, 257 needs 9. One colour still takes 1 bit, and none takes 0.
TEST(UnitRoutines, BitsForColors) {
    const int counts[] = {0, 1, 2, 3, 4, 5, 256, 257};
    const int bits[] = {0, 1, 1, 2, 2, 3, 8, 9};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(BitsForColors(counts[i]), bits[i]) << counts[i];
}

// Count times bits is rounded up to the alignment, given in bits, and returned in bytes. 5 x 24 =
// 120 bits round to 128, which is 16 bytes; 17 x 1 aligned to 16 gives 32 bits, 4 bytes. An exact
// fit adds nothing.
TEST(UnitRoutines, RowBytes) {
    struct Case {
        int Count, Bits, Alignment, Expected;
    };
    for (const Case& c : {Case{5, 8, 32, 8}, Case{5, 24, 32, 16}, Case{3, 8, 32, 4}, Case{17, 1, 16, 4},
                          Case{16, 1, 16, 2}, Case{4, 8, 32, 4}, Case{0, 8, 32, 0}, Case{9, 1, 8, 2}}) {
        EXPECT_EQ(RowBytes(c.Count, c.Bits, c.Alignment), c.Expected) << c.Count << " x " << c.Bits;
    }
}

// A non-zero handle is passed through. For zero the last error picks the text: error 8 has a
// system message, while 0 and a number without a message give the default text.
TEST(UnitRoutines, CheckGdiHandleRaisesTheSystemTextOrTheDefault) {
    EXPECT_EQ(CheckGdiHandle(42), 42u);
    SetLastError(8);
    ExpectMessage([] { CheckGdiHandle(0); }, "Nicht genügend Speicher verfügbar, um diesen Befehl zu verarbeiten.");
    SetLastError(0);
    ExpectMessage([] { CheckGdiHandle(0); }, "Systemressourcen erschöpft.");
    SetLastError(999999);
    EXPECT_THROW(CheckGdiHandle(0), EOutOfResources);
    ExpectMessage([] { CheckGdiHandle(0); }, "Systemressourcen erschöpft.");
    // The last error outlives the test, so it is cleared for whatever runs next on this thread.
    SetLastError(0);
}

}  // namespace
