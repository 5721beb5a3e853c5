// A plain GIF LZW encoder: strings are found through an open-addressed hash of
// (prefix code, next index); a clear code is sent whenever the table is full.
#include "codec/LZWEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/GIFError.h"
#include "codec/GIFStream.h"

namespace {

constexpr int kMaxCode = 4096;
constexpr int kHashSize = 8192;  // power of two, at most half full

// Packs codes into bytes, least significant bit first, and hands them to the
// sub-block writer.
class TCodeWriter {
public:
    explicit TCodeWriter(TStream& stream) : blocks_(stream) {}

    void Put(int code, int width) {
        bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            blocks_.PutByte(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    void Finish() {
        if (bitCount_ > 0) blocks_.PutByte(static_cast<std::uint8_t>(bits_));
        bits_ = 0;
        bitCount_ = 0;
        blocks_.Finish();
    }

private:
    TGIFSubBlockWriter blocks_;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
};

struct THashSlot {
    std::uint32_t Key;  // (prefix << 8 | index) + 1; 0 = empty
    std::uint16_t Code;
};

}  // namespace

int MinCodeSizeFor(int colorCount, const std::uint8_t* indices, std::int64_t count) {
    int highest = 0;
    for (std::int64_t i = 0; i < count; ++i) highest = std::max<int>(highest, indices[i]);
    return std::max(2, BitsForColors(std::max(colorCount, highest + 1)));
}

void EncodeLZWImage(TStream& stream, const std::uint8_t* indices, std::int64_t count, int minCodeSize) {
    const std::uint8_t sizeByte = static_cast<std::uint8_t>(minCodeSize);
    stream.Write(&sizeByte, 1);
    TCodeWriter writer(stream);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    std::vector<THashSlot> table(kHashSize);
    int nextCode = clearCode + 2;
    int width = minCodeSize + 1;
    auto reset = [&] {
        std::fill(table.begin(), table.end(), THashSlot{0, 0});
        nextCode = clearCode + 2;
        width = minCodeSize + 1;
    };

    writer.Put(clearCode, width);
    if (count > 0) {
        int prefix = indices[0];
        for (std::int64_t i = 1; i < count; ++i) {
            const int index = indices[i];
            const std::uint32_t key =
                ((static_cast<std::uint32_t>(prefix) << 8) | static_cast<std::uint32_t>(index)) + 1;
            std::uint32_t slot = (key * 2654435761u) >> (32 - 13);
            while (table[slot].Key != 0 && table[slot].Key != key) slot = (slot + 1) & (kHashSize - 1);
            if (table[slot].Key == key) {
                prefix = table[slot].Code;
                continue;
            }
            writer.Put(prefix, width);
            if (nextCode < kMaxCode) {
                table[slot] = THashSlot{key, static_cast<std::uint16_t>(nextCode++)};
                // The decoder adds its entry one code later, so it widens when
                // its next free slot (ours minus one) reaches 2^width.
                if (nextCode > (1 << width) && width < 12) ++width;
            } else {
                writer.Put(clearCode, width);
                reset();
            }
            prefix = index;
        }
        writer.Put(prefix, width);
    }
    writer.Put(endCode, width);
    writer.Finish();
}
