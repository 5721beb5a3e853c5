// The LZW decoder on its own: code streams built code by code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "codec/GIFError.h"
#include "codec/LZWDecoderInternal.h"
#include "codec/LZWEncoder.h"
#include "platform/core/Stream.h"
#include "tests/support/GifBytes.h"
#include "tests/support/ValuePrinters.h"

using namespace giftest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

struct Decoded {
    Bytes Pixels;
    std::vector<TLeniency> Warnings;
    std::int64_t Position = 0;
};

// Decodes data (followed by a sentinel byte 0xEE) with fill value 0x77 into a buffer
// holding 0xA5: callers rely on every pixel being written, so none may keep it.
Decoded Decode(const Bytes& data, int width, int height, bool interlaced = false) {
    Bytes stream = data;
    stream.push_back(0xEE);
    TMemoryStream input(stream);
    Decoded result;
    result.Pixels.assign(static_cast<std::size_t>(width) * height, 0xA5);
    const TLZWWarning warn = [&](TLeniency l) { result.Warnings.push_back(l); };
    DecodeLZWImage(input, result.Pixels.data(), width, height, interlaced, 0x77, warn);
    result.Position = input.Position();
    return result;
}

TEST(LZWDecoder, LiteralsComeOutAsTheyWent) {
    const Bytes data = LiteralData(2, {0, 1, 2, 3, 3, 2});
    const Decoded d = Decode(data, 3, 2);
    EXPECT_THAT(d.Pixels, ElementsAre(0, 1, 2, 3, 3, 2));
    EXPECT_TRUE(d.Warnings.empty());
    EXPECT_EQ(d.Position, static_cast<std::int64_t>(data.size()));  // just past the terminator
}

TEST(LZWDecoder, CodeAtOrBeyondNextFreeRepeatsThePreviousString) {
    // Clear 4, end 5, next free 6 for a minimum code size of 2.
    EXPECT_THAT(Decode(CodeStream(2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}), 3, 1).Pixels, ElementsAre(1, 1, 1));
    EXPECT_THAT(Decode(CodeStream(2, {{4, 3}, {2, 3}, {7, 3}, {5, 3}}), 3, 1).Pixels, ElementsAre(2, 2, 2));
    // A second KwKwK builds on the first: 1 | 1 1 | 1 1 1.
    EXPECT_THAT(Decode(CodeStream(2, {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}}), 6, 1).Pixels,
                ElementsAre(1, 1, 1, 1, 1, 1));
}

TEST(LZWDecoder, WidthGrowsToTwelveBitsThenAClearBringsItBack) {
    // 4000 literals at minimum code size 8 fill the table (entry 4095 is added after
    // 3839 codes) and go on at 12 bits; the clear, a literal and the end follow at 9.
    Bytes indices(4000);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    auto codes = LiteralCodes(8, indices, false);
    ASSERT_EQ(codes.back().second, 12);
    codes.emplace_back(256, 12);
    codes.emplace_back(42, 9);
    codes.emplace_back(257, 9);
    Bytes expected = indices;
    expected.push_back(42);
    const Decoded d = Decode(CodeStream(8, codes), 4001, 1);
    EXPECT_EQ(d.Pixels, expected);
    EXPECT_TRUE(d.Warnings.empty());
}

TEST(LZWDecoder, FramesOfOtherCodeSizesLeaveNoTraceInTheLiterals) {
    // The tables are kept between frames: a frame of code size 2 fills the slots
    // that are literals for code size 8, and the next frame of size 8 must not see them.
    Bytes wide(600), narrow(3000);
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::uint8_t>(i * 37);
    for (std::size_t i = 0; i < narrow.size(); ++i) narrow[i] = static_cast<std::uint8_t>((i * i / 7) % 4);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Decode(LiteralData(8, wide), 600, 1).Pixels, wide);
        TMemoryStream encoded;
        EncodeLZWImage(encoded, narrow.data(), static_cast<std::int64_t>(narrow.size()), 2);
        EXPECT_EQ(Decode(encoded.Bytes(), 3000, 1).Pixels, narrow);
    }
}

TEST(LZWDecoder, RepeatedClearCodesActAsOne) {
    EXPECT_THAT(Decode(CodeStream(2, {{4, 3}, {4, 3}, {4, 3}, {1, 3}, {2, 3}, {5, 3}}), 2, 1).Pixels,
                ElementsAre(1, 2));
}

TEST(LZWDecoder, EndCodeRightAfterAClearIsAnIndex) {
    // Minimum code size 8: the end code 257 is delivered as 257 & 0xFF = 1.
    const Decoded d = Decode(CodeStream(8, {{256, 9}, {257, 9}, {5, 9}, {257, 9}}), 2, 1);
    EXPECT_THAT(d.Pixels, ElementsAre(1, 5));
}

TEST(LZWDecoder, DataRunningOutLeavesTheRestAndWarnsOnce) {
    // clear, 1, 2, 3 fill 12 of 16 bits and widen the codes to 4 bits. The 4 padding
    // bits make one more code (a literal 0, as giflib reads them too); then the
    // terminator comes where a code is needed.
    const Bytes data = CodeStream(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}});
    const Decoded d = Decode(data, 8, 1);
    EXPECT_THAT(d.Pixels, ElementsAre(1, 2, 3, 0, 0x77, 0x77, 0x77, 0x77));
    EXPECT_THAT(d.Warnings, ElementsAre(TLeniency::DataEndsEarly));
    EXPECT_EQ(d.Position, static_cast<std::int64_t>(data.size()));
}

TEST(LZWDecoder, SubBlockLongerThanTheStreamIsCut) {
    Bytes data = CodeStream(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}}, 255, false);  // 2, 2 bytes, no terminator
    data[1] = 10;
    TMemoryStream input(data);
    Bytes pixels(6, 0xA5);
    std::vector<TLeniency> warnings;
    const TLZWWarning warn = [&](TLeniency l) { warnings.push_back(l); };
    DecodeLZWImage(input, pixels.data(), 6, 1, false, 0x77, warn);
    // The padding bits make a literal 0; then no further length byte exists.
    EXPECT_THAT(pixels, ElementsAre(1, 2, 3, 0, 0x77, 0x77));
    EXPECT_THAT(warnings, ElementsAre(TLeniency::SubBlockBeyondStream));
}

TEST(LZWDecoder, InterlacedRowsGoToTheirPlaces) {
    struct Case {
        int Height;
        Bytes Buffer;  // row r holds the position at which it was sent
    };
    const Case cases[] = {
        {1, {0}},
        {2, {0, 1}},
        {5, {0, 3, 2, 4, 1}},
        {9, {0, 5, 3, 6, 2, 7, 4, 8, 1}},
    };
    for (const Case& c : cases) {
        Bytes sent(static_cast<std::size_t>(c.Height));
        for (int i = 0; i < c.Height; ++i) sent[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        EXPECT_EQ(Decode(LiteralData(4, sent), 1, c.Height, true).Pixels, c.Buffer) << "height " << c.Height;
    }
}

TEST(LZWDecoder, MinimumCodeSizeAboveElevenSkipsTheFrameData) {
    // The frame's sub-blocks are passed over, so that a reader can go on after them.
    TMemoryStream input(Bytes{12, 2, 7, 7, 1, 9, 0, 0x2C});
    Bytes pixels(2, 0x33);
    const TLZWWarning warn = [](TLeniency) { ADD_FAILURE(); };
    try {
        DecodeLZWImage(input, pixels.data(), 2, 1, false, 5, warn);
        ADD_FAILURE() << "no error";
    } catch (const ELZWCodeSize& e) {
        EXPECT_STREQ(e.what(), "Invalid LZW minimum code size");
    }
    EXPECT_EQ(input.Position(), 7);
    EXPECT_THAT(pixels, ElementsAre(5, 5));
}

TEST(LZWDecoder, CircularTableEntriesKeepWhatCameBefore) {
    // Self-reference: code 7 beyond next free makes prior code 7 the prefix of entry 7.
    // 1 | 1 1 (entry 6), then 7: beyond the next free slot 7, read as it; its prefix
    // is itself.
    const Bytes self = CodeStream(2, {{4, 3}, {1, 3}, {7, 3}, {0, 3}, {7, 4}, {1, 4}, {5, 4}});
    // Two-cycle: entry 6 -> 7 and entry 7 -> 6; following either pushes without end.
    const Bytes twoCycle = CodeStream(2, {{4, 3}, {7, 3}, {6, 3}, {1, 3}, {6, 4}, {1, 4}, {5, 4}});
    for (const Bytes& data : {self, twoCycle}) {
        SCOPED_TRACE(data == self ? "self-reference" : "two-cycle");
        const Decoded d = Decode(data, 64, 1);
        EXPECT_THAT(d.Warnings, ElementsAre(TLeniency::CircularEntry));
        EXPECT_EQ(d.Position, static_cast<std::int64_t>(data.size()));
        // What came before the damage stays; the rest is the fill value.
        const Decoded ref = [&] {
            Decoded r;
            TMemoryStream in(data);
            in.Seek(1, TSeekOrigin::Beginning);
            const TLZWWarning warn = [](TLeniency) {};
            TLZWDecoder decoder(in, 2, 0x77, warn);
            for (int v = decoder.NextIndex(); v >= 0; v = decoder.NextIndex())
                r.Pixels.push_back(static_cast<std::uint8_t>(v));
            EXPECT_EQ(decoder.Stop(), TLZWStop::Damaged);
            return r;
        }();
        ASSERT_FALSE(ref.Pixels.empty());
        Bytes expected = ref.Pixels;
        expected.resize(64, 0x77);
        EXPECT_EQ(d.Pixels, expected);
    }
}

TEST(LZWDecoder, StopsAfterTheTerminatorWhereverTheEndCodeFalls) {
    // End code in the first of two sub-blocks: the rest is skipped.
    const Bytes split = CodeStream(2, {{4, 3}, {1, 3}, {5, 3}, {2, 3}, {3, 3}, {1, 3}, {2, 3}, {3, 3}}, 1);
    Decoded d = Decode(split, 1, 1);
    EXPECT_THAT(d.Pixels, ElementsAre(1));
    EXPECT_EQ(d.Position, static_cast<std::int64_t>(split.size()));
    // End code before the last pixel: the further request reads nothing more.
    const Bytes early = CodeStream(2, {{4, 3}, {1, 3}, {5, 3}});
    d = Decode(early, 4, 1);
    EXPECT_THAT(d.Pixels, ElementsAre(1, 0x77, 0x77, 0x77));
    EXPECT_EQ(d.Position, static_cast<std::int64_t>(early.size()));
    EXPECT_TRUE(d.Warnings.empty());
}

TEST(LZWDecoder, NoMinimumCodeSizeFillsTheFrameAndSaysSo) {
    TMemoryStream input;
    Bytes pixels(4, 0xA5);
    std::vector<TLeniency> warnings;
    const TLZWWarning warn = [&](TLeniency l) { warnings.push_back(l); };
    DecodeLZWImage(input, pixels.data(), 2, 2, false, 9, warn);
    EXPECT_THAT(pixels, ElementsAre(9, 9, 9, 9));
    EXPECT_THAT(warnings, ElementsAre(TLeniency::StreamEndsInImageData));
}

TEST(LZWDecoder, NextIndexMatchesDecodeFrame) {
    // The bulk path and the one-at-a-time definition agree on noisy data.
    Bytes indices(3000);
    std::uint32_t seed = 12345;
    for (auto& v : indices) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>((seed >> 16) % 5);
    }
    const Bytes data = LiteralData(3, indices);
    TMemoryStream a(data), b(data);
    const TLZWWarning warn = [](TLeniency) {};
    a.Seek(1, TSeekOrigin::Beginning);
    b.Seek(1, TSeekOrigin::Beginning);
    TLZWDecoder stepwise(a, 3, 0, warn);
    TLZWDecoder bulk(b, 3, 0, warn);
    Bytes one, many(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) one.push_back(static_cast<std::uint8_t>(stepwise.NextIndex()));
    EXPECT_EQ(bulk.DecodeFrame(many.data(), static_cast<std::int64_t>(many.size())),
              static_cast<std::int64_t>(many.size()));
    EXPECT_EQ(one, indices);
    EXPECT_EQ(many, indices);
    for (TLZWDecoder* decoder : {&stepwise, &bulk}) {
        EXPECT_EQ(decoder->NextIndex(), TLZWDecoder::kStopped);
        EXPECT_EQ(decoder->Stop(), TLZWStop::EndCode);
    }
}

}  // namespace

namespace {

// The definition, one index at a time: what DecodeFrame must reproduce exactly.
struct Outcome {
    Bytes Pixels;
    std::vector<TLeniency> Warnings;
    std::string Error;
    std::int64_t Position = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome Reference(const Bytes& data, int width, int height, bool interlaced) {
    Outcome o;
    o.Pixels.assign(static_cast<std::size_t>(width) * height, 0x55);
    TMemoryStream stream(data);
    const TLZWWarning warn = [&](TLeniency l) { o.Warnings.push_back(l); };
    try {
        const int minCodeSize = stream.Size() > 0 ? data[0] : 0;
        stream.SetPosition(1);
        TLZWDecoder decoder(stream, minCodeSize, 0x55, warn);
        std::vector<int> rows;
        if (interlaced) {
            for (int start : {0, 4, 2, 1})
                for (int r = start; r < height; r += (start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2))
                    rows.push_back(r);
        } else {
            for (int r = 0; r < height; ++r) rows.push_back(r);
        }
        bool ended = false;
        for (int r : rows) {
            for (int x = 0; x < width && !ended; ++x) {
                const int v = decoder.NextIndex();
                if (v < 0)
                    ended = true;
                else
                    o.Pixels[static_cast<std::size_t>(r) * width + x] = static_cast<std::uint8_t>(v);
            }
            if (ended) break;
        }
        decoder.SkipToTerminator();
        if (decoder.Stop() == TLZWStop::Damaged) o.Warnings.push_back(TLeniency::CircularEntry);
    } catch (const GIFException& e) {
        o.Error = e.what();
    }
    o.Position = stream.Position();
    return o;
}

Outcome Fast(const Bytes& data, int width, int height, bool interlaced) {
    Outcome o;
    o.Pixels.assign(static_cast<std::size_t>(width) * height, 0xA5);  // every pixel must be written
    TMemoryStream stream(data);
    const TLZWWarning warn = [&](TLeniency l) { o.Warnings.push_back(l); };
    try {
        DecodeLZWImage(stream, o.Pixels.data(), width, height, interlaced, 0x55, warn);
    } catch (const GIFException& e) {
        o.Error = e.what();
    }
    o.Position = stream.Position();
    return o;
}

TEST(LZWDecoder, BulkDecodingMatchesTheDefinitionOnDamagedData) {
    std::mt19937 random(4711);
    for (int round = 0; round < 2000; ++round) {
        const int minCodeSize = 2 + static_cast<int>(random() % 7);
        const int width = 1 + static_cast<int>(random() % 40);
        const int height = 1 + static_cast<int>(random() % 40);
        const bool interlaced = random() % 3 == 0;
        // Mostly real code streams (damaged in places), some pure noise.
        Bytes indices(static_cast<std::size_t>(width) * height);
        for (auto& v : indices) v = static_cast<std::uint8_t>(random() % (random() % 2 ? 2 : (1u << minCodeSize)));
        TMemoryStream encoded;
        EncodeLZWImage(encoded, indices.data(), static_cast<std::int64_t>(indices.size()), minCodeSize);
        Bytes data = encoded.Bytes();
        const int damage = static_cast<int>(random() % 4);
        for (int d = 0; d < damage && data.size() > 2; ++d)
            data[1 + random() % (data.size() - 1)] = static_cast<std::uint8_t>(random());
        if (round % 5 == 0) {
            data.assign(1 + random() % 300, 0);
            for (auto& b : data) b = static_cast<std::uint8_t>(random());
            data[0] = static_cast<std::uint8_t>(minCodeSize);
        }
        if (random() % 4 == 0) data.resize(random() % (data.size() + 1));
        if (data.empty()) continue;
        const Outcome reference = Reference(data, width, height, interlaced);
        const Outcome fast = Fast(data, width, height, interlaced);
        ASSERT_EQ(fast.Pixels, reference.Pixels) << "round " << round;
        ASSERT_EQ(fast.Warnings, reference.Warnings) << "round " << round;
        ASSERT_EQ(fast.Error, reference.Error) << "round " << round;
        ASSERT_EQ(fast.Position, reference.Position) << "round " << round;
        // Undamaged, complete and in row order: the indices themselves come back.
        if (damage == 0 && round % 5 != 0 && !interlaced && data == encoded.Bytes()) {
            ASSERT_EQ(fast.Pixels, indices) << "round " << round;
        }
    }
}

TEST(LZWDecoder, BulkDecodingMatchesTheDefinitionOnLongStreams) {
    // Hand-made code streams of valid codes without clear codes: the table fills
    // and stays full, strings grow long and codes name the slot being defined.
    std::mt19937 random(815);
    for (int round = 0; round < 60; ++round) {
        const int minCodeSize = 1 + static_cast<int>(random() % 8);
        const int clear = 1 << minCodeSize;
        int width = minCodeSize + 1, limit = 2 * clear, nextFree = clear + 2;
        std::vector<std::pair<int, int>> codes{{clear, width}};
        const int count = 1000 + static_cast<int>(random() % 6000);
        for (int i = 0; i < count; ++i) {
            int code;
            if (i == 0 || random() % 4 == 0)
                code = static_cast<int>(random() % clear);
            else if (random() % 16 == 0)
                code = nextFree;  // may be 4096 once full: then the newest entry
            else
                code = clear + 2 + static_cast<int>(random() % (nextFree - clear - 2 + 1));
            codes.emplace_back(std::min(code, 4095), width);
            if (i > 0 && nextFree < 4096 && ++nextFree >= limit && limit < 4096) {
                limit *= 2;
                ++width;
            }
        }
        codes.emplace_back(clear + 1, width);
        Bytes data = CodeStream(minCodeSize, codes);
        if (round % 3 == 0) data.resize(data.size() * (1 + random() % 9) / 10);
        const int frameWidth = 16 + static_cast<int>(random() % 300);
        const int frameHeight = 16 + static_cast<int>(random() % 300);
        const bool interlaced = round % 2 == 1;
        const Outcome reference = Reference(data, frameWidth, frameHeight, interlaced);
        const Outcome fast = Fast(data, frameWidth, frameHeight, interlaced);
        ASSERT_EQ(fast.Pixels, reference.Pixels) << "round " << round;
        ASSERT_EQ(fast.Warnings, reference.Warnings) << "round " << round;
        ASSERT_EQ(fast.Error, reference.Error) << "round " << round;
        ASSERT_EQ(fast.Position, reference.Position) << "round " << round;
    }
}

}  // namespace
