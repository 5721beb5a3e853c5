#include "platform/core/Wave.h"

#include <cstddef>
#include <optional>

#include "platform/core/LittleEndian.h"

// Layout read here (all numbers little-endian):
//   "RIFF" u32 riffSize "WAVE"
//   then chunks: 4-byte id, u32 size, size bytes, one pad byte when size is odd.
//   "fmt " : u16 formatTag (1 = PCM), u16 channels, u32 sampleRate, u32 byteRate,
//            u16 blockAlign, u16 bitsPerSample [, extra bytes we ignore]
//   "data" : the samples.
// Unknown chunks ("LIST", "fact", ...) are skipped.

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kMinFmtSize = 16;
constexpr int kMaxChannels = 8;

bool TagIs(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (b[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
    }
    return true;
}

std::optional<TWaveFormat> ParseFmt(std::span<const std::uint8_t> body) {
    if (body.size() < kMinFmtSize) return std::nullopt;
    if (LoadU16(body, 0) != kFormatPcm) return std::nullopt;
    TWaveFormat format;
    format.Channels = LoadU16(body, 2);
    const std::uint32_t rate = LoadU32(body, 4);
    format.BlockAlign = LoadU16(body, 12);
    format.BitsPerSample = LoadU16(body, 14);
    if (format.Channels < 1 || format.Channels > kMaxChannels) return std::nullopt;
    if (rate == 0 || rate > 384000) return std::nullopt;
    format.SampleRate = static_cast<int>(rate);
    if (format.BitsPerSample != 8 && format.BitsPerSample != 16) return std::nullopt;
    // A block align that disagrees with channels and sample size would make us play garbage.
    if (format.BlockAlign != format.Channels * format.BitsPerSample / 8) return std::nullopt;
    return format;
}

}  // namespace

TWaveSound ParseWave(std::span<const std::uint8_t> file) noexcept {
    constexpr std::size_t kRiffHeaderSize = 12;
    if (file.size() < kRiffHeaderSize || !TagIs(file, 0, "RIFF") || !TagIs(file, 8, "WAVE")) return {};

    // The RIFF size limits the chunks; a RIFF size beyond the file means the file was cut.
    const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(LoadU32(file, 4));
    if (riffEnd > file.size() || riffEnd < kRiffHeaderSize) return {};
    const auto riff = file.first(static_cast<std::size_t>(riffEnd));

    std::optional<TWaveFormat> format;
    std::size_t pos = kRiffHeaderSize;
    while (pos + kChunkHeaderSize <= riff.size()) {
        const std::uint64_t size = LoadU32(riff, pos + 4);
        const std::size_t bodyAt = pos + kChunkHeaderSize;
        if (size > riff.size() - bodyAt) return {};
        const auto body = riff.subspan(bodyAt, static_cast<std::size_t>(size));
        if (TagIs(riff, pos, "fmt ")) {
            if (format) return {};  // two formats: which one would the data follow?
            format = ParseFmt(body);
            if (!format) return {};
        } else if (TagIs(riff, pos, "data")) {
            if (!format) return {};  // samples before their format cannot be interpreted
            if (body.size() % static_cast<std::size_t>(format->BlockAlign) != 0) return {};
            return TWaveSound{*format, body};
        }
        // Chunks are word-aligned: an odd-sized chunk is followed by a pad byte.
        pos = bodyAt + static_cast<std::size_t>(size) + (size & 1);
    }
    return {};
}
