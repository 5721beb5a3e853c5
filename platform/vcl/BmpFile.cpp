// BMP files in and out of bitmap handles; the format itself is read by dib::ReadBmpFile.
#include "platform/vcl/BmpFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/core/BmpIcoParser.h"
#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/gdi/GdiBits.h"
#include "platform/gdi/HandleGuards.h"

namespace bmp {

namespace {

[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Bitmap ist ungültig");
}

// BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 16 bytes, not 15.
std::int64_t FileStride(int width, int bitsPerPixel) {
    return static_cast<std::int64_t>(dib::RowBytes(width, bitsPerPixel));
}

// Copies one file row into one bitmap row of the chosen storage.
void ConvertRow(const std::uint8_t* in, std::uint8_t* out, int width, int fileBits, int storageBits, bool invert) {
    switch (fileBits) {
        case 1:
        case 4:
            if (storageBits == 1) {
                // A started byte counts as a whole one, so 10 pixels take 2 bytes. Inverting is
                // for files whose entry 0 is white, since the storage has 1 for white.
                const auto bytes = static_cast<std::size_t>((width + 7) / 8);
                for (std::size_t i = 0; i < bytes; ++i) out[i] = invert ? static_cast<std::uint8_t>(~in[i]) : in[i];
            } else {
                // Each index is widened to a byte of its own but keeps its value, because the
                // colour table is taken over in the same order.
                for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint8_t>(dib::IndexAt(in, x, fileBits));
            }
            break;
        case 8:
            // Only the pixels are copied, not the padding at the end of the file row.
            std::memcpy(out, in, static_cast<std::size_t>(width));
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                // The file has blue first and the storage red first.
                out[3 * x] = in[3 * x + 2];
                out[3 * x + 1] = in[3 * x + 1];
                out[3 * x + 2] = in[3 * x];
            }
            break;
        default:
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                // The fourth byte of the file pixel is dropped. The colour is stored with memcpy,
                // so the output row needs no particular alignment.
                const std::uint32_t color = RGBColor(p[2], p[1], p[0]);
                std::memcpy(out + 4 * x, &color, 4);
            }
    }
}

}  // namespace

namespace {

// The parts of a DIB that become a bitmap: its size, pixel depth, colours and rows.
struct TDibView {
    int Width = 0;
    int Height = 0;
    int Bits = 0;
    bool TopDown = false;
    // Borrowed from a TDIBStream or from the parsed file, either of which must live until
    // MakeBitmap returns.
    const std::uint8_t* Rows = nullptr;
    std::size_t Stride = 0;
    std::vector<PALETTEENTRY> Entries;  // the colour table, for 1, 4 and 8 bits per pixel

    // Here y counts from the top for both row orders. In a bottom-up file 3 rows high, Row(0) is
    // the third stored row.
    const std::uint8_t* Row(int y) const {
        return Rows + static_cast<std::size_t>(TopDown ? y : Height - 1 - y) * Stride;
    }
};

// The common end of both ways of reading: it chooses the storage depth, creates the bitmap,
// converts the rows and adds a palette for 8-bit storage. The view must already be checked, as
// sizes and row bounds are not tested again here.
LoadedBitmap MakeBitmap(const TDibView& file) {
    const std::vector<PALETTEENTRY>& entries = file.Entries;
    // A two-colour black and white file stays monochrome (1 = white, as our bitmaps have it).
    const auto isColor = [&](std::size_t i, std::uint8_t v) {
        return entries[i].peRed == v && entries[i].peGreen == v && entries[i].peBlue == v;
    };
    const int bits = file.Bits;
    // The count is tested first, so that isColor never indexes past a table of fewer than two
    // entries.
    const bool blackWhite = bits == 1 && entries.size() == 2 && isColor(0, 0) && isColor(1, 255);
    const bool whiteBlack = bits == 1 && entries.size() == 2 && isColor(0, 255) && isColor(1, 0);
    const bool mono = blackWhite || whiteBlack;
    // A 1-bit file in red and white, or any 4-bit file, gets 8-bit storage; 24 and 32 bits stay as
    // they are.
    const int storageBits = mono ? 1 : bits <= 8 ? 8 : bits;

    LoadedBitmap loaded;
    loaded.Width = file.Width;
    loaded.Height = file.Height;
    loaded.Format = storageBits == 1    ? TPixelFormat::pf1bit
                    : storageBits == 8  ? TPixelFormat::pf8bit
                    : storageBits == 24 ? TPixelFormat::pf24bit
                                        : TPixelFormat::pf32bit;
    std::vector<COLORREF> table;
    if (storageBits == 8) {
        // An entry of red, green, blue and flags 0 is, as four bytes, the colour value itself.
        static_assert(sizeof(PALETTEENTRY) == sizeof(COLORREF));
        table.resize(entries.size());
        if (!entries.empty()) std::memcpy(table.data(), entries.data(), entries.size() * sizeof(COLORREF));
    }
    // Every row is written below, so the storage is not cleared first. The bitmap is
    // deleted again when a later step throws; the palette is the last step.
    gdi::BitmapBits target;
    const HBITMAP created = gdi::CreateUnfilledBitmap(file.Width, file.Height, storageBits, table, target);
    if (created == 0) {
        const std::string text = FormatSystemMessage(GetLastError());
        if (text.empty()) throw EOutOfResources();
        throw EOutOfResources(text);
    }
    gdi::TOwnedObject bitmap(created);
    for (int y = 0; y < file.Height; ++y) {
        ConvertRow(file.Row(y), target.Row(y), file.Width, bits, storageBits, whiteBlack);
    }
    if (storageBits == 8) {
        // LoadedBitmap frees nothing by itself, so no step that can throw may follow once the
        // palette exists.
        loaded.Palette = CreatePalette(0x300, entries.data(), static_cast<int>(entries.size()));
        if (loaded.Palette == 0) throw EOutOfResources();
    }
    loaded.Bitmap = bitmap.Release();
    return loaded;
}

// The header of a DIB held in parts, checked as a file's would be; nothing when the
// general reader should look at it (and then refuse it).
std::optional<TDibView> ViewOf(const TDIBStream& parts) {
    const std::uint8_t* info = parts.Info();
    const std::uint32_t infoSize = parts.InfoSize();
    // Every field used below lies within the first 40 bytes of the block.
    if (info == nullptr || infoSize < 40) return std::nullopt;
    const std::uint32_t headerSize = LoadU32(info);
    // Width and height are signed in the header; a negative height marks rows stored from the top
    // down.
    const auto width = static_cast<std::int32_t>(LoadU32(info + 4));
    auto height = static_cast<std::int32_t>(LoadU32(info + 8));
    const int bits = LoadU16(info + 14);
    const std::uint32_t colorsUsed = LoadU32(info + 32);
    // Only one plane and uncompressed pixels are taken, and the header must fit in the block it
    // came with.
    if (headerSize < 40 || headerSize > infoSize || LoadU16(info + 12) != 1 || LoadU32(info + 16) != 0) {
        return std::nullopt;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    TDibView view;
    if (height < 0) {
        // The smallest 32-bit value has no positive counterpart, so negating it would overflow.
        if (height == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
        view.TopDown = true;
        height = -height;
    }
    // This has to come before the stride is used as a divisor, as a positive width is what keeps
    // it above 0.
    if (width <= 0 || height <= 0) return std::nullopt;
    view.Width = width;
    view.Height = height;
    view.Bits = bits;
    view.Stride = dib::RowBytes(width, bits);
    std::size_t colors = 0;
    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        // A count of 0 means a full table, and a larger count is cut to it: a 4-bit header that
        // claims 20 colours is read with 16.
        colors = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
    }
    // The table follows the header directly. A 40-byte header with 256 colours needs 40 + 1024 =
    // 1064 bytes.
    if (headerSize + colors * 4 > infoSize) return std::nullopt;
    // Dividing avoids a product that could overflow. With a stride of 16, 159 bytes hold 9 whole
    // rows, so a height of 10 is refused.
    if (parts.Pixels() == nullptr || static_cast<std::size_t>(height) > parts.PixelSize() / view.Stride) {
        return std::nullopt;
    }
    view.Rows = parts.Pixels();
    // Blue, green, red, 0 to red, green, blue, flags 0: a word at a time, red and blue swapped.
    static_assert(std::endian::native == std::endian::little && sizeof(PALETTEENTRY) == 4);
    view.Entries.resize(colors);
    auto* entries = reinterpret_cast<std::uint8_t*>(view.Entries.data());
    for (std::size_t i = 0; i < colors; ++i) {
        std::uint32_t w;
        std::memcpy(&w, info + headerSize + 4 * i, 4);
        // The bytes 10 20 30 00 load as 0x00302010 and become 0x00102030, stored as 30 20 10 00.
        // The top byte is cleared, which gives the flags of 0 that MakeBitmap relies on.
        w = ((w & 0xFFu) << 16) | (w & 0xFF00u) | ((w >> 16) & 0xFFu);
        std::memcpy(entries + 4 * i, &w, 4);
    }
    return view;
}

}  // namespace

// --- TDIBStream -------------------------------------------------------------------

TDIBStream::TDIBStream(const std::uint8_t* info, std::uint32_t infoSize, const std::uint8_t* pixels,
                       std::uint32_t pixelSize)
    : info_(info), infoSize_(infoSize), pixels_(pixels), pixelSize_(pixelSize) {
    // The pixels start right after the information block: 14 + 1064 = 1078 for a 40-byte header
    // with 256 colours.
    const std::uint32_t offset = sizeof fileHeader_ + infoSize;
    // Widened first, so that adding the pixel size does not wrap at 32 bits.
    size_ = static_cast<std::int64_t>(offset) + pixelSize;
    StoreU16(fileHeader_, 0x4D42);  // "BM"
    StoreU32(fileHeader_ + 2, static_cast<std::uint32_t>(size_));
    StoreU32(fileHeader_ + 10, offset);
}

// Returns the number of bytes copied, which is smaller than the request near the end and 0 at or
// past it.
std::int64_t TDIBStream::Read(void* buffer, std::int64_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    // The three parts one after the other, each read from where the position falls in it.
    const struct {
        const std::uint8_t* Data;
        std::int64_t Size;
    } parts[] = {{fileHeader_, sizeof fileHeader_}, {info_, infoSize_}, {pixels_, pixelSize_}};
    std::int64_t start = 0;
    for (const auto& part : parts) {
        if (count <= done) break;
        const std::int64_t end = start + part.Size;
        // Parts that lie wholly before the position are skipped. From position 10, a read of 20
        // bytes with a 40-byte block takes 4 from the file header and 16 from the block.
        if (position_ < end) {
            const std::int64_t n = std::min(count - done, end - position_);
            std::memcpy(out + done, part.Data + (position_ - start), static_cast<std::size_t>(n));
            done += n;
            position_ += n;
        }
        start = end;
    }
    return done;
}

// The parts are borrowed as constant data, so no bytes are accepted.
std::int64_t TDIBStream::Write(const void*, std::int64_t) {
    return 0;
}

std::int64_t TDIBStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = position_;
    if (origin == TSeekOrigin::End) base = size_;
    // Positions before the start become 0. Positions past the end are kept, and reading there
    // gives 0 bytes.
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
}

// --- files ----------------------------------------------------------------------

LoadedBitmap ReadBitmapFile(TStream& stream) {
    // A DIB in parts from its start: its rows go straight into the bitmap.
    if (auto* parts = dynamic_cast<TDIBStream*>(&stream); parts != nullptr && parts->Position() == 0) {
        // ViewOf does not move the stream, so when it declines, the general path below still
        // starts at position 0.
        if (const std::optional<TDibView> view = ViewOf(*parts)) {
            // Leaves the stream just behind the rows that were used, 14 bytes being the file
            // header, as the general path does with the end it is given.
            parts->SetPosition(14 + static_cast<std::int64_t>(parts->InfoSize()) +
                               static_cast<std::int64_t>(view->Stride) * view->Height);
            return MakeBitmap(*view);
        }
    }
    // The rest of the stream is the file, or starts with it.
    const std::int64_t start = stream.Position();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(stream.Size() - start, 0)));
    // A read may deliver less than was asked for, so the buffer is cut to what arrived and the
    // parser sees no filler bytes.
    bytes.resize(static_cast<std::size_t>(
        std::max<std::int64_t>(stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size())), 0)));
    const std::optional<dib::TDib> file = dib::ReadBmpFile(bytes);
    if (!file) Invalid();
    // The read above took everything that was left. Going back to the end of the picture lets the
    // caller read what follows it.
    stream.SetPosition(start + static_cast<std::int64_t>(file->End));

    TDibView view;
    view.Width = file->Width;
    view.Height = file->Height;
    view.Bits = file->Bits;
    view.TopDown = file->TopDown;
    view.Rows = file->Rows.data();
    view.Stride = file->Stride;
    view.Entries.reserve(file->Colors.size());
    // The flags must be 0, because MakeBitmap copies the entries bytewise into colour values.
    for (const dib::TDibColor& c : file->Colors) view.Entries.push_back(PALETTEENTRY{c.Red, c.Green, c.Blue, 0});
    return MakeBitmap(view);
}

void WriteBitmapFile(TStream& stream, HBITMAP bitmap, const std::vector<COLORREF>& colorTable) {
    gdi::BitmapBits source;
    if (!gdi::AccessBitmapBits(bitmap, source)) return;
    const int bits = source.BitsPerPixel;
    std::vector<COLORREF> table;
    // A 1-bit table is always black, then white, to match storage in which 1 is white; the
    // caller's table is not used for it.
    if (bits == 1) table = {0x000000, 0xFFFFFF};
    if (bits == 8) table = colorTable;
    const std::int64_t fileStride = FileStride(source.Width, bits);
    const auto tableBytes = static_cast<std::uint32_t>(table.size() * 4);
    // File header, information header and table: 14 + 40 + 1024 = 1078 bytes for 256 colours.
    const std::uint32_t pixelOffset = 14 + 40 + tableBytes;
    const auto imageBytes = static_cast<std::uint32_t>(fileStride * source.Height);

    // Starts out as zeros, so the fields not set below, compression among them, are written as 0.
    std::vector<std::uint8_t> head(pixelOffset, 0);
    head[0] = 'B';
    head[1] = 'M';
    StoreU32(&head[2], pixelOffset + imageBytes);
    StoreU32(&head[10], pixelOffset);
    std::uint8_t* info = &head[14];
    StoreU32(info, 40);
    StoreU32(info + 4, static_cast<std::uint32_t>(source.Width));
    // A positive height declares the rows bottom-up, which the loop that writes them must match.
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

    // The padding after a 24-bit row is never assigned and keeps the zeros from here.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(fileStride), 0);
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
            // 1- and 8-bit rows are laid out as in the file. The copy includes the padding, so the
            // storage rows must be at least fileStride bytes long.
            std::memcpy(row.data(), in, static_cast<std::size_t>(fileStride));
        }
        stream.WriteBuffer(row.data(), fileStride);
    }
}

}  // namespace bmp
