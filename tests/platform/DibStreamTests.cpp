// A BMP file held in two parts (info block and rows) must read, and load, exactly as
// the file those parts make; fixtures are built field by field so each part is visible.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/gdi/GdiBits.h"
#include "platform/vcl/BmpFile.h"
#include "platform/vcl/Graphics.h"

namespace {

// A BMP file as header fields, colour table and padded rows in file order.
struct TFile {
    int Width;
    int Height;  // negative: top row first
    int Bits;
    // May hold fewer colours than the bit depth allows, as its size is written to the header;
    // empty for 24 and 32 bits.
    std::vector<COLORREF> Table;
    // Valid files have 1; another value makes a damaged header.
    std::uint32_t Planes = 1;

    std::vector<std::uint8_t> Bytes() const {
        // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, (120 +
        // 31) / 32 = 4 words, so 16 bytes of which 15 are used.
        const std::uint32_t stride = ((Width * Bits + 31) / 32) * 4;
        const std::uint32_t rows = static_cast<std::uint32_t>(Height < 0 ? -Height : Height);
        const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(Table.size()) * 4;
        // Starting from zeros settles the header fields not stored below, the fourth byte of the
        // table entries and the row padding.
        std::vector<std::uint8_t> out(offset + stride * rows, 0);
        out[0] = 'B';
        out[1] = 'M';
        StoreU32(&out[2], static_cast<std::uint32_t>(out.size()));
        StoreU32(&out[10], offset);
        StoreU32(&out[14], 40);
        StoreU32(&out[18], static_cast<std::uint32_t>(Width));
        // A negative height keeps its two's complement bits through the cast, which is how the
        // format marks rows stored from the top.
        StoreU32(&out[22], static_cast<std::uint32_t>(Height));
        StoreU16(&out[26], Planes);
        StoreU16(&out[28], static_cast<std::uint32_t>(Bits));
        StoreU32(&out[46], static_cast<std::uint32_t>(Table.size()));
        for (std::size_t i = 0; i < Table.size(); ++i) {
            // Table entries are stored blue first, the reverse of a COLORREF's byte order.
            out[54 + 4 * i] = BlueOf(Table[i]);
            out[55 + 4 * i] = GreenOf(Table[i]);
            out[56 + 4 * i] = RedOf(Table[i]);
        }
        // Pixel bytes that differ from row to row and column to column, padding left 0.
        const std::uint32_t used = (static_cast<std::uint32_t>(Width) * Bits + 7) / 8;
        for (std::uint32_t y = 0; y < rows; ++y) {
            for (std::uint32_t x = 0; x < used; ++x) {
                std::uint32_t v = (37 * y + 11 * x + 5) % 256;
                // At 8 bits a byte is one colour index, so it is folded into the table. With two
                // colours, row 1 and column 2 give 37 + 22 + 5 = 64, which becomes index 0.
                if (Bits == 8 && !Table.empty()) v %= static_cast<std::uint32_t>(Table.size());
                out[offset + y * stride + x] = static_cast<std::uint8_t>(v);
            }
        }
        return out;
    }
};

// Everything a loaded bitmap shows of itself.
struct TLoaded {
    int Width = 0;
    int Height = 0;
    TPixelFormat Format = TPixelFormat::pfDevice;
    std::vector<std::uint8_t> Storage;  // every stored byte, row padding included
    std::vector<COLORREF> ColorTable;
    std::vector<PALETTEENTRY> Palette;
    std::size_t Objects = 0;  // live graphics objects with the bitmap loaded
    std::int64_t Position = 0;

    // Copies everything out, so the result can be compared after the bitmap is gone. It has to be
    // called while the bitmap is alive, or Objects would not count what the bitmap holds.
    static TLoaded Of(TBitmap& bitmap, TStream& stream) {
        TLoaded out;
        out.Width = bitmap.PictureWidth();
        out.Height = bitmap.PictureHeight();
        out.Format = bitmap.PixelFormat();
        gdi::BitmapBits bits;
        if (gdi::AccessBitmapBits(bitmap.Handle(), bits)) {
            // Takes whole strides, so a difference in the padding shows too. If the bits can't be
            // reached, Storage stays empty.
            out.Storage.assign(bits.Bits, bits.Bits + static_cast<std::size_t>(bits.Stride) * bits.Height);
        }
        out.ColorTable = gdi::BitmapColorTable(bitmap.Handle());
        if (bitmap.Palette() != 0) {
            out.Palette.resize(static_cast<std::size_t>(PaletteEntryCount(bitmap.Palette())));
            GetPaletteEntries(bitmap.Palette(), 0, static_cast<std::uint32_t>(out.Palette.size()), out.Palette.data());
        }
        out.Objects = LiveGdiObjects();
        out.Position = stream.Position();
        return out;
    }
};

void ExpectSame(const TLoaded& a, const TLoaded& b) {
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.Format, b.Format);
    EXPECT_EQ(a.Storage, b.Storage);
    EXPECT_EQ(a.ColorTable, b.ColorTable);
    // Unequal sizes must stop here, because the loop indexes both palettes by the size of the
    // first.
    ASSERT_EQ(a.Palette.size(), b.Palette.size());
    for (std::size_t i = 0; i < a.Palette.size(); ++i) {
        EXPECT_EQ(std::memcmp(&a.Palette[i], &b.Palette[i], sizeof(PALETTEENTRY)), 0) << i;
    }
    EXPECT_EQ(a.Objects, b.Objects);
    EXPECT_EQ(a.Position, b.Position);
}

TEST(DibStream, ReadsAsTheFileItsPartsMake) {
    const std::vector<std::uint8_t> file = TFile{5, 3, 8, {RGBColor(1, 2, 3), RGBColor(4, 5, 6)}}.Bytes();
    const std::size_t offset = 14 + 40 + 8;
    // The 14-byte file header is not handed over: the stream has to produce it from the two parts,
    // here 48 bytes of header and table and 24 bytes of rows.
    bmp::TDIBStream stream(file.data() + 14, static_cast<std::uint32_t>(offset - 14), file.data() + offset,
                           static_cast<std::uint32_t>(file.size() - offset));
    EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(file.size()));
    // Odd chunk sizes cross the borders between the parts.
    std::vector<std::uint8_t> read;
    // The rows begin at byte 62, so the read starting at 56 takes six bytes of the table and one
    // of the rows. The last read returns the 2 bytes left of 86, and the next one 0, which ends
    // the loop.
    std::uint8_t chunk[7];
    for (std::int64_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) read.insert(read.end(), chunk, chunk + n);
    EXPECT_EQ(read, file);
    stream.Seek(-3, TSeekOrigin::End);
    // A read past the end is cut to what is left and is no error.
    EXPECT_EQ(stream.Read(chunk, sizeof chunk), 3);
    // The stream is read-only: a write takes no bytes and reports 0 instead of throwing.
    EXPECT_EQ(stream.Write(chunk, 1), 0);
}

// The rows taken straight from the parts give the very bitmap the file gives.
TEST(DibStream, LoadsTheSameBitmapAsTheFile) {
    std::vector<COLORREF> grey256;
    // Red alone tells all 256 entries apart, so an entry out of place shows.
    for (int i = 0; i < 256; ++i) grey256.push_back(RGBColor(i, 255 - i, i / 2));
    const TFile cases[] = {
        {9, 2, 1, {RGBColor(0, 0, 0), RGBColor(255, 255, 255)}},  // stays monochrome
        {9, 2, 1, {RGBColor(255, 255, 255), RGBColor(0, 0, 0)}},  // monochrome, inverted
        {9, 2, 1, {RGBColor(255, 0, 0), RGBColor(0, 0, 255)}},    // two colours: 8 bits
        {5, 3, 4, {RGBColor(1, 1, 1), RGBColor(2, 2, 2), RGBColor(3, 3, 3)}},
        {3, 2, 8, grey256},                                  // the renderer's case
        {3, -2, 8, {RGBColor(9, 8, 7), RGBColor(6, 5, 4)}},  // top row first
        {5, 2, 24, {}},
        {3, 3, 32, {}},
    };
    for (const TFile& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " at " << c.Bits << " bits");
        const std::vector<std::uint8_t> file = c.Bytes();
        const std::size_t offset = 14 + 40 + c.Table.size() * 4;
        TLoaded viaFile;
        TLoaded viaParts;
        {
            // Each bitmap lives in its own block: the count of live objects covers the whole
            // process, and a first bitmap still alive would raise the second one's count.
            TBitmap bitmap;
            TMemoryStream stream(file);
            bitmap.LoadFromStream(stream);
            viaFile = TLoaded::Of(bitmap, stream);
        }
        {
            TBitmap bitmap;
            bmp::TDIBStream stream(file.data() + 14, static_cast<std::uint32_t>(offset - 14), file.data() + offset,
                                   static_cast<std::uint32_t>(file.size() - offset));
            bitmap.LoadFromStream(stream);
            viaParts = TLoaded::Of(bitmap, stream);
        }
        ExpectSame(viaFile, viaParts);
    }
}

TEST(DibStream, DamagedHeadersAreRefusedAsInFiles) {
    TFile bad{4, 2, 8, {RGBColor(1, 2, 3)}};
    bad.Planes = 2;
    const std::vector<std::uint8_t> file = bad.Bytes();
    // Taken before the bitmap exists, so the last check also covers what its constructor might
    // create.
    const std::size_t before = LiveGdiObjects();
    TBitmap bitmap;
    // One colour makes the info block 40 + 4 = 44 bytes, and the rows start at 14 + 44 = 58.
    bmp::TDIBStream stream(file.data() + 14, 44, file.data() + 58, static_cast<std::uint32_t>(file.size() - 58));
    EXPECT_THROW(bitmap.LoadFromStream(stream), EInvalidGraphic);
    // Rows cut short are refused too.
    const std::vector<std::uint8_t> good = TFile{4, 2, 8, {RGBColor(1, 2, 3)}}.Bytes();
    // Two rows of 4 bytes are needed, but only the first is supplied.
    bmp::TDIBStream shortRows(good.data() + 14, 44, good.data() + 58, 4);
    EXPECT_THROW(bitmap.LoadFromStream(shortRows), EInvalidGraphic);
    // After both refusals the bitmap is still empty, and the object count shows that nothing
    // created on the way was left behind.
    EXPECT_TRUE(bitmap.IsEmptyPicture());
    EXPECT_EQ(LiveGdiObjects(), before);
}

}  // namespace
