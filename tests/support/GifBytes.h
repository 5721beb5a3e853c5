// Builds small GIF streams (bytes only, no picture model) from readable parts, so that a fixture reads like the
// file it stands for:
//   GifBuilder().Header(4, 2, 4).Gce(0, true, 10, 3).Image(0, 0, 4, 2, {...}).Trailer()
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/LittleEndian.h"

namespace giftest {

using Bytes = std::vector<std::uint8_t>;

// Packs (code, width) pairs LSB first into bytes.
inline Bytes PackCodes(const std::vector<std::pair<int, int>>& codes) {
    Bytes packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed.push_back(static_cast<std::uint8_t>(bits));
    return packed;
}

// The minimum code size byte, packed code bytes in data sub-blocks whose lengths
// nextLength() gives (each 1..255; cut at the end), and the terminator.
template <class NextLength>
Bytes SubBlocks(int minCodeSize, const Bytes& packed, NextLength&& nextLength, bool terminator = true) {
    Bytes out{static_cast<std::uint8_t>(minCodeSize)};
    for (std::size_t i = 0; i < packed.size();) {
        const std::size_t n = std::min(packed.size() - i, static_cast<std::size_t>(nextLength()));
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                   packed.begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
    }
    if (terminator) out.push_back(0);
    return out;
}

// Packs (code, width) pairs LSB first into data sub-blocks of at most blockSize bytes,
// preceded by the minimum code size byte and followed by the terminator.
inline Bytes CodeStream(int minCodeSize, const std::vector<std::pair<int, int>>& codes, int blockSize = 255,
                        bool terminator = true) {
    return SubBlocks(
        minCodeSize, PackCodes(codes), [blockSize] { return blockSize; }, terminator);
}

// The codes of a clear code, every index as a literal, and the end code, at the
// widths a decoder expects (the table grows by one entry per code after the first).
inline std::vector<std::pair<int, int>> LiteralCodes(int minCodeSize, const Bytes& indices, bool endCode = true) {
    const int clear = 1 << minCodeSize;
    int width = minCodeSize + 1;
    int limit = 2 * clear;
    int nextFree = clear + 2;
    std::vector<std::pair<int, int>> codes{{clear, width}};
    bool first = true;
    for (std::uint8_t index : indices) {
        codes.emplace_back(index, width);
        // The first code adds no entry, but the width grows when the first free slot
        // already reaches the limit (minimum code sizes 0 and 1).
        if (!first && nextFree < 4096) ++nextFree;
        if (nextFree >= limit && limit < 4096) {
            limit *= 2;
            ++width;
        }
        first = false;
    }
    if (endCode) codes.emplace_back(clear + 1, width);
    return codes;
}

inline Bytes LiteralData(int minCodeSize, const Bytes& indices) {
    return CodeStream(minCodeSize, LiteralCodes(minCodeSize, indices));
}

class GifBuilder {
public:
    // Global table of `colors` entries (a power of two, 0 for none); entry i is (i, 2i, 3i).
    GifBuilder& Header(int width, int height, int colors = 4, const std::string& signature = "GIF89a",
                       std::uint8_t background = 0) {
        for (char c : signature) bytes_.push_back(static_cast<std::uint8_t>(c));
        Le16(width);
        Le16(height);
        bytes_.push_back(colors > 0 ? static_cast<std::uint8_t>(0x80 | SizeCode(colors)) : 0);
        bytes_.push_back(background);
        bytes_.push_back(0);
        Table(colors);
        return *this;
    }
    GifBuilder& Raw(const Bytes& raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }
    GifBuilder& Raw(std::initializer_list<int> raw) {
        for (int b : raw) bytes_.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    GifBuilder& Gce(int disposal, bool transparent, int delay, int transparentIndex) {
        Raw({0x21, 0xF9, 4, (disposal << 2) | (transparent ? 1 : 0)});
        Le16(delay);
        return Raw({transparentIndex, 0});
    }
    GifBuilder& Comment(const std::vector<std::string>& lines) {
        Raw({0x21, 0xFE});
        for (const auto& line : lines) {
            for (std::size_t i = 0; i < line.size(); i += 255) {
                const std::string piece = line.substr(i, 255);
                bytes_.push_back(static_cast<std::uint8_t>(piece.size()));
                for (char c : piece) bytes_.push_back(static_cast<std::uint8_t>(c));
            }
        }
        return Raw({0});
    }
    GifBuilder& Application(const std::string& signature, const std::vector<Bytes>& blocks, int blockSize = 11) {
        Raw({0x21, 0xFF, blockSize});
        for (char c : signature) bytes_.push_back(static_cast<std::uint8_t>(c));
        for (const auto& block : blocks) {
            bytes_.push_back(static_cast<std::uint8_t>(block.size()));
            Raw(block);
        }
        return Raw({0});
    }
    GifBuilder& Loop(int count, const std::string& signature = "NETSCAPE2.0") {
        return Application(signature, {{1, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)}});
    }
    // Descriptor, optional local table, and the given image data bytes.
    GifBuilder& Descriptor(int left, int top, int width, int height, int localColors = 0, bool interlaced = false) {
        bytes_.push_back(0x2C);
        Le16(left);
        Le16(top);
        Le16(width);
        Le16(height);
        std::uint8_t flags = interlaced ? 0x40 : 0;
        if (localColors > 0) flags |= static_cast<std::uint8_t>(0x80 | SizeCode(localColors));
        bytes_.push_back(flags);
        Table(localColors);
        return *this;
    }
    // An image whose indices are sent as literal codes, rows in data order.
    GifBuilder& Image(int left, int top, int width, int height, const Bytes& indices, int minCodeSize = 2,
                      int localColors = 0, bool interlaced = false) {
        Descriptor(left, top, width, height, localColors, interlaced);
        return Raw(LiteralData(minCodeSize, indices));
    }
    GifBuilder& Trailer() { return Raw({0x3B}); }
    Bytes Build() const { return bytes_; }

private:
    static int SizeCode(int colors) {
        int code = 0;
        while ((2 << code) < colors) ++code;
        return code;
    }
    void Le16(int v) { AppendU16(bytes_, static_cast<std::uint32_t>(v)); }
    void Table(int colors) {
        for (int i = 0; i < colors; ++i) Raw({i, 2 * i, 3 * i});
    }
    Bytes bytes_;
};

}  // namespace giftest
