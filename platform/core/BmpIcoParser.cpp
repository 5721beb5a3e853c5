#include "platform/core/BmpIcoParser.h"

#include <limits>

#include "platform/core/LittleEndian.h"

namespace dib {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

// The info header and the colour table after it; the rows are left to the caller, who
// knows where they start. tableEnd answers where the colour table ends within info.
std::optional<TDib> ReadInfo(Bytes info, bool heightCountsMask, int maxSide, std::size_t& tableEnd) {
    if (info.size() < kInfoHeaderBytes) return std::nullopt;
    const std::uint32_t headerSize = LoadU32(info, 0);
    if (headerSize < kInfoHeaderBytes || headerSize > info.size()) return std::nullopt;
    const auto width = static_cast<std::int32_t>(LoadU32(info, 4));
    auto height = static_cast<std::int32_t>(LoadU32(info, 8));
    const int planes = LoadU16(info, 12);
    const int bits = LoadU16(info, 14);
    const std::uint32_t compression = LoadU32(info, 16);
    const std::uint32_t colorsUsed = LoadU32(info, 32);
    if (planes != 1 || compression != 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;

    TDib dib;
    if (height < 0) {
        // An icon's mask rows are always bottom-up, so its colour rows are too.
        if (heightCountsMask || height == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
        dib.TopDown = true;
        height = -height;
    }
    if (heightCountsMask) height /= 2;
    if (width <= 0 || height <= 0) return std::nullopt;
    if (maxSide > 0 && (width > maxSide || height > maxSide)) return std::nullopt;
    dib.Width = width;
    dib.Height = height;
    dib.Bits = bits;
    dib.Stride = RowBytes(width, bits);

    std::size_t colors = 0;
    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        colors = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
    }
    tableEnd = headerSize + colors * 4;
    if (tableEnd > info.size()) return std::nullopt;
    for (std::size_t i = 0; i < colors; ++i) {
        const std::uint8_t* quad = info.data() + headerSize + 4 * i;
        dib.Colors.push_back(TDibColor{quad[2], quad[1], quad[0]});
    }
    return dib;
}

// Places the rows at offset within bytes, when they are all there.
bool PlaceRows(TDib& dib, Bytes bytes, std::size_t offset) {
    if (offset > bytes.size()) return false;
    if (static_cast<std::size_t>(dib.Height) > (bytes.size() - offset) / dib.Stride) return false;
    dib.Rows = bytes.subspan(offset, dib.Stride * static_cast<std::size_t>(dib.Height));
    dib.End = offset + dib.Rows.size();
    return true;
}

}  // namespace

std::size_t RowBytes(int width, int bits) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
}

std::optional<TDib> ReadBmpFile(std::span<const std::uint8_t> file, int maxSide) {
    if (file.size() < kFileHeaderBytes || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    std::size_t tableEnd = 0;
    auto dib = ReadInfo(file.subspan(kFileHeaderBytes), false, maxSide, tableEnd);
    if (!dib) return std::nullopt;
    tableEnd += kFileHeaderBytes;
    // Rows that would overlap the headers or the colour table mean a damaged file.
    const std::size_t pixelOffset = LoadU32(file, 10);
    if (pixelOffset != 0 && pixelOffset < tableEnd) return std::nullopt;
    if (!PlaceRows(*dib, file, pixelOffset != 0 ? pixelOffset : tableEnd)) return std::nullopt;
    return dib;
}

std::optional<TDib> ReadIconBitmap(std::span<const std::uint8_t> entry, int maxSide) {
    std::size_t tableEnd = 0;
    auto dib = ReadInfo(entry, true, maxSide, tableEnd);
    if (!dib || !PlaceRows(*dib, entry, tableEnd)) return std::nullopt;
    return dib;
}

}  // namespace dib
