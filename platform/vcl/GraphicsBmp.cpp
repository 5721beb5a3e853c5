// BMP files in and out of bitmap handles; the format itself is read by dib::ReadBmpFile.
#include "platform/vcl/GraphicsBmp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/core/DibReader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/HandleGuards.h"

namespace bmp {

namespace {

// Moves pictures between BMP streams and GDI bitmap handles. Reading hands the bytes to the dib
// parser, picks a storage depth of 1, 8, 24 or 32 bits, creates a bitmap of that depth and has
// ConvertRow fill it row by row; 8-bit results also get a colour table and a palette. Writing
// builds headers and table in one buffer, then sends the rows from the bottom up. BMP files store
// blue first while the bitmaps here store red first, so both directions swap those two channels.
// Failures leave as exceptions, except that writing a bitmap whose bits cannot be reached does
// nothing.
[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Bitmap ist ungültig");
}

// Widened to 64 bits so that multiplying by the height in WriteBitmapFile is not done in int.
std::int64_t FileStride(int width, int bitsPerPixel) {
    return static_cast<std::int64_t>(dib::RowBytes(width, bitsPerPixel));
}

// No initial bits are passed, so the pixels are undefined until the caller has filled every row.
// The last error is read straight after the failed call, before another system call can replace
// it.
HBITMAP NewBitmap(int width, int height, int bitsPerPixel) {
    const HBITMAP bitmap = CreateBitmap(width, height, 1, static_cast<std::uint32_t>(bitsPerPixel), nullptr);
    if (bitmap == 0) {
        const std::string text = FormatSystemMessage(GetLastError());
        if (text.empty()) throw EOutOfResources();
        throw EOutOfResources(text);
    }
    return bitmap;
}

// Copies one file row into one bitmap row of the chosen storage.
void ConvertRow(const std::uint8_t* in, std::uint8_t* out, int width, int fileBits, int storageBits, bool invert) {
    switch (fileBits) {
        case 1:
        case 4:
            if (storageBits == 1) {
                // One-bit storage only occurs with one-bit files, so the packed bits can be copied
                // bytewise: a width of 10 takes (10 + 7) / 8 = 2 bytes.
                const auto bytes = static_cast<std::size_t>((width + 7) / 8);
                // Inverting swaps the meaning of the indices: 0xA0 from a file whose index 0 is
                // white becomes 0x5F, where 1 is white. Unused bits in the last byte are flipped
                // too, which is harmless as they lie beyond the width.
                for (std::size_t i = 0; i < bytes; ++i) out[i] = invert ? static_cast<std::uint8_t>(~in[i]) : in[i];
            } else {
                // Unpacks to one index per byte, so the file's colour table stays valid without
                // renumbering.
                for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(dib::IndexAt(in, x, fileBits));
            }
            break;
        case 8:
            std::memcpy(out, in, static_cast<std::size_t>(width));
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        default:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                // The file's fourth byte is dropped. The colour goes out through memcpy because
                // the byte pointer promises no alignment for a 32-bit store.
                const std::uint32_t color = RGBColor(p[2], p[1], p[0]);
                std::memcpy(out + 4 * x, &color, 4);
            }
    }
}

}  // namespace

LoadedBitmap ReadBitmapFile(TStream& stream) {
    // The rest of the stream is the file, or starts with it.
    const std::int64_t start = stream.Position();
    // A position beyond the end gives a negative difference, which is clamped to an empty buffer;
    // the parser then decides about it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size() - start, 0)));
    // Shrinks to what was really read, so the parser never takes the zero filling of a short read
    // for file content.
    bytes.resize(static_cast<std::size_t>(
        std::max<std::int64_t>(stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size())), 0)));
    const std::optional<dib::TDib> file = dib::ReadBmpFile(bytes);
    if (!file) Invalid();
    // The read above ran to the end of the stream. Going back to the end of the bitmap lets the
    // caller read what follows: start 100 and End 1078 give position 1178.
    stream.SetPosition(start + static_cast<std::int64_t>(file->End));

    std::vector<PALETTEENTRY> entries;
    for (const dib::TDibColor& c : file->Colors) entries.push_back(PALETTEENTRY{c.Red, c.Green, c.Blue, 0});

    // A two-colour black and white file stays monochrome (1 = white, as our bitmaps have it).
    const auto isColor = [&](std::size_t i, std::uint8_t v) {
        return entries[i].peRed == v && entries[i].peGreen == v && entries[i].peBlue == v;
    };
    const int bits = file->Bits;
    // The size test must come before isColor, which indexes entries unchecked.
    const bool blackWhite = bits == 1 && entries.size() == 2 && isColor(0, 0) && isColor(1, 255);
    const bool whiteBlack = bits == 1 && entries.size() == 2 && isColor(0, 255) && isColor(1, 0);
    const bool mono = blackWhite || whiteBlack;
    // A one-bit file in red and blue is not mono and gets 8 bits, as does any 4-bit file; 24 and
    // 32 stay as they are.
    const int storageBits = mono ? 1 : bits <= 8 ? 8 : bits;

    LoadedBitmap loaded;
    loaded.Width = file->Width;
    loaded.Height = file->Height;
    loaded.Format = storageBits == 1    ? TPixelFormat::pf1bit
                    : storageBits == 8  ? TPixelFormat::pf8bit
                    : storageBits == 24 ? TPixelFormat::pf24bit
                                        : TPixelFormat::pf32bit;
    // The bitmap is deleted again when a later step throws; the palette is the last step.
    gdi::TOwnedObject bitmap(NewBitmap(file->Width, file->Height, storageBits));
    gdi::BitmapBits target;
    gdi::AccessBitmapBits(bitmap.Handle(), target);
    for (int y = 0; y < file->Height; ++y) {
        ConvertRow(file->Row(y), target.Row(y), file->Width, bits, storageBits, whiteBlack);
    }

    if (storageBits == 8) {
        std::vector<COLORREF> table;
        for (const auto& e : entries) table.push_back(RGBColor(e.peRed, e.peGreen, e.peBlue));
        gdi::SetBitmapColorTable(bitmap.Handle(), table);
        // Only 8-bit storage gets here; for the other depths Palette stays 0.
        loaded.Palette = CreatePalette(0x300, entries.data(), static_cast<int>(entries.size()));
        if (loaded.Palette == 0) throw EOutOfResources();
    }
    // Ownership passes to the caller only after the last step that can throw; until then the guard
    // still deletes the handle.
    loaded.Bitmap = bitmap.Release();
    return loaded;
}

void WriteBitmapFile(TStream& stream, HBITMAP bitmap, const std::vector<COLORREF>& colorTable) {
    gdi::BitmapBits source;
    if (!gdi::AccessBitmapBits(bitmap, source)) return;
    const int bits = source.BitsPerPixel;
    std::vector<COLORREF> table;
    // Index 0 is black and 1 is white, the same meaning ReadBitmapFile gives its mono bitmaps, so
    // one-bit rows need no inversion on the way out.
    if (bits == 1) table = {0x000000, 0xFFFFFF};
    if (bits == 8) table = colorTable;
    const std::int64_t fileStride = FileStride(source.Width, bits);
    const auto tableBytes = static_cast<std::uint32_t>(table.size() * 4);
    // File header, info header, then table: 256 colours give 14 + 40 + 1024 = 1078, two give 62,
    // and none gives 54.
    const std::uint32_t pixelOffset = 14 + 40 + tableBytes;
    const auto imageBytes = static_cast<std::uint32_t>(fileStride * source.Height);

    // Fields not stored below rely on this zero filling, among them compression (0 means
    // uncompressed), the resolution and each table entry's fourth byte.
    std::vector<std::uint8_t> head(pixelOffset, 0);
    head[0] = 'B';
    head[1] = 'M';
    StoreU32(&head[2], pixelOffset + imageBytes);
    StoreU32(&head[10], pixelOffset);
    std::uint8_t* info = &head[14];
    StoreU32(info, 40);
    StoreU32(info + 4, static_cast<std::uint32_t>(source.Width));
    StoreU32(info + 8, static_cast<std::uint32_t>(source.Height));
    StoreU16(info + 12, 1);
    StoreU16(info + 14, static_cast<std::uint32_t>(bits));
    StoreU32(info + 20, imageBytes);
    StoreU32(info + 32, static_cast<std::uint32_t>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint8_t* quad = info + 40 + 4 * i;
        quad[0] = BlueOf(table[i]);
        quad[1] = GreenOf(table[i]);
        quad[2] = RedOf(table[i]);
    }
    stream.WriteBuffer(head.data(), static_cast<std::int64_t>(head.size()));

    // Starts zeroed, and the 24-bit loop never touches the padding, so it is written as zeros:
    // five pixels fill 15 bytes of a 16-byte row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(fileStride), 0);
    // The positive height in the header declares the bottom row to be first, so this order and
    // that sign must change together.
    for (int y = source.Height - 1; y >= 0; --y) {
        const std::uint8_t* in = source.Row(y);
        if (bits == 24) {
            for (int x = 0; x < source.Width; ++x) {
                row[3 * x] = in[3 * x + 2];
                row[3 * x + 1] = in[3 * x + 1];
                row[3 * x + 2] = in[3 * x];
            }
        } else if (bits == 32) {
            for (int x = 0; x < source.Width; ++x) {
                std::uint32_t color;
                std::memcpy(&color, in + 4 * x, 4);
                row[4 * x] = BlueOf(color);
                row[4 * x + 1] = GreenOf(color);
                row[4 * x + 2] = RedOf(color);
                row[4 * x + 3] = 0;
            }
        } else {
            // One-bit and 8-bit rows go out unchanged, padding included, so a bitmap row must span
            // at least the file stride.
            std::memcpy(row.data(), in, static_cast<std::size_t>(fileStride));
        }
        stream.WriteBuffer(row.data(), fileStride);
    }
}

}  // namespace bmp
