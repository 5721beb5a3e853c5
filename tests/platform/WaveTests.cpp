// Reading WAVE sound: RIFF chunks built from parts, with an odd sample count so the
// pad byte is always in play, every truncation and malformed header.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/LittleEndian.h"
#include "platform/core/Wave.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutTag(Bytes& b, const std::string& tag) {
    b.insert(b.end(), tag.begin(), tag.end());
}

// One chunk: id, size, body, pad byte when the size is odd.
Bytes Chunk(const std::string& id, const Bytes& body) {
    Bytes b;
    PutTag(b, id);
    AppendU32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

Bytes FmtBody(int tag, int channels, int rate, int bits) {
    const int align = channels * bits / 8;
    Bytes b;
    AppendU16(b, tag);
    AppendU16(b, channels);
    AppendU32(b, rate);
    AppendU32(b, rate * align);
    AppendU16(b, align);
    AppendU16(b, bits);
    return b;
}

Bytes Riff(const std::vector<Bytes>& chunks, const std::string& form = "WAVE") {
    Bytes body;
    PutTag(body, form);
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    PutTag(b, "RIFF");
    AppendU32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

const Bytes kSamples = {0x80, 0x90, 0xA0, 0x90, 0x80, 0x70, 0x60};  // odd count: padded chunk

Bytes ValidMono8() {
    return Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 8)), Chunk("data", kSamples)});
}

}  // namespace

TEST(WaveTest, ReadsEightBitMonoPcm) {
    const Bytes file = ValidMono8();
    const TWaveSound sound = ParseWave(file);
    ASSERT_TRUE(sound.IsValid());
    EXPECT_EQ(sound.Format.Channels, 1);
    EXPECT_EQ(sound.Format.SampleRate, 22050);
    EXPECT_EQ(sound.Format.BitsPerSample, 8);
    EXPECT_EQ(sound.Format.BlockAlign, 1);
    EXPECT_EQ(Bytes(sound.Samples.begin(), sound.Samples.end()), kSamples);
    // The samples point into the file, not into a copy.
    EXPECT_EQ(sound.Samples.data(), file.data() + 12 + 8 + 16 + 8);
}

TEST(WaveTest, SkipsUnknownChunksHonouringTheirPadByte) {
    // An odd-sized "LIST" chunk before "fmt ": its pad byte must be skipped, or "fmt " is missed.
    const Bytes file = Riff({Chunk("LIST", Bytes{1, 2, 3}), Chunk("fmt ", FmtBody(1, 2, 44100, 16)),
                             Chunk("fact", Bytes{9}), Chunk("data", Bytes{1, 0, 2, 0, 3, 0, 4, 0})});
    const TWaveSound sound = ParseWave(file);
    ASSERT_TRUE(sound.IsValid());
    EXPECT_EQ(sound.Format.Channels, 2);
    EXPECT_EQ(sound.Format.SampleRate, 44100);
    EXPECT_EQ(sound.Format.BitsPerSample, 16);
    EXPECT_EQ(sound.Format.BlockAlign, 4);
    EXPECT_EQ(sound.Samples.size(), 8u);
    EXPECT_EQ(sound.Samples[0], 1);
}

TEST(WaveTest, AcceptsFmtWithExtraBytesAndTrailingBytesAfterRiff) {
    Bytes fmt = FmtBody(1, 1, 8000, 8);
    AppendU16(fmt, 0);  // cbSize of a WAVEFORMATEX
    Bytes file = Riff({Chunk("fmt ", fmt), Chunk("data", kSamples)});
    file.push_back(0xEE);  // junk after the RIFF form is not ours to read
    const TWaveSound sound = ParseWave(file);
    ASSERT_TRUE(sound.IsValid());
    EXPECT_EQ(sound.Samples.size(), kSamples.size());
}

TEST(WaveTest, RejectsEveryTruncation) {
    const Bytes file = ValidMono8();
    // Cutting the data chunk's last pad byte leaves the RIFF size pointing past the end, too.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ParseWave(prefix).IsValid()) << "cut at " << cut;
    }
}

TEST(WaveTest, RejectsMalformedFiles) {
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes dataBeyondFile = ValidMono8();
    dataBeyondFile[12 + 8 + 16 + 4] = 0xFF;  // data chunk size low byte: 255 bytes claimed
    Bytes hugeChunk = ValidMono8();
    for (int i = 0; i < 4; ++i) hugeChunk[12 + 4 + i] = 0xFF;  // fmt size 0xFFFFFFFF
    Bytes badRiffTag = ValidMono8();
    badRiffTag[0] = 'X';

    const std::vector<Case> cases = {
        {"empty", {}},
        {"not RIFF", badRiffTag},
        {"not WAVE", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 8)), Chunk("data", kSamples)}, "AVI ")},
        {"compressed format tag", Riff({Chunk("fmt ", FmtBody(2, 1, 22050, 8)), Chunk("data", kSamples)})},
        {"24 bits", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 24)), Chunk("data", Bytes(6))})},
        {"no channels", Riff({Chunk("fmt ", FmtBody(1, 0, 22050, 8)), Chunk("data", kSamples)})},
        {"zero rate", Riff({Chunk("fmt ", FmtBody(1, 1, 0, 8)), Chunk("data", kSamples)})},
        {"short fmt", Riff({Chunk("fmt ", Bytes(14)), Chunk("data", kSamples)})},
        {"data before fmt", Riff({Chunk("data", kSamples), Chunk("fmt ", FmtBody(1, 1, 22050, 8))})},
        {"no data", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 8))})},
        {"no fmt", Riff({Chunk("data", kSamples)})},
        {"half a 16-bit sample", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 16)), Chunk("data", Bytes(3))})},
        {"data chunk size beyond the file", dataBeyondFile},
        {"chunk size near 4 GiB", hugeChunk},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseWave(c.file).IsValid()) << c.what;
}

TEST(WaveTest, RejectsBlockAlignThatDisagreesWithTheFormat) {
    Bytes fmt = FmtBody(1, 2, 22050, 16);
    fmt[12] = 3;  // block align 3 for stereo 16-bit (should be 4)
    EXPECT_FALSE(ParseWave(Riff({Chunk("fmt ", fmt), Chunk("data", Bytes(12))})).IsValid());
}
