// The LZW decoder against an independent oracle: giflib, which decodes whole GIFs,
// so each code stream is wrapped in a one-frame GIF. giflib takes minimum code
// sizes up to 8; for 9 to 11 a plain decoder written here from the format stands
// in, itself checked against giflib on the smaller sizes.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "codec/LZWDecoder.h"
#include "platform/core/Stream.h"
#include "tests/support/GifBytes.h"
#include "tests/support/ValuePrinters.h"

using namespace giftest;

namespace {

using Codes = std::vector<std::pair<int, int>>;

// Rows giflib delivers in data order, up to the first it fails on.
struct GiflibRows {
    std::vector<Bytes> Rows;
    bool Complete = false;
};

struct MemoryReader {
    const Bytes* Data;
    std::size_t Position = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(count), reader->Data->size() - reader->Position);
    std::memcpy(out, reader->Data->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

GiflibRows GiflibDecode(const Bytes& codeStream, int width, int height) {
    const Bytes gif = GifBuilder().Header(width, height, 256).Descriptor(0, 0, width, height).Raw(codeStream).Build();
    MemoryReader reader{&gif};
    int error = 0;
    GiflibRows result;
    GifFileType* file = DGifOpen(&reader, &ReadMemory, &error);
    if (file == nullptr) return result;
    GifRecordType type;
    if (DGifGetRecordType(file, &type) == GIF_OK && type == IMAGE_DESC_RECORD_TYPE &&
        DGifGetImageDesc(file) == GIF_OK) {
        Bytes row(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            if (DGifGetLine(file, row.data(), width) != GIF_OK) break;
            result.Rows.push_back(row);
        }
        result.Complete = static_cast<int>(result.Rows.size()) == height;
    }
    DGifCloseFile(file, &error);
    return result;
}

// The format read plainly: prefix and suffix per entry, strings expanded through a
// stack. Strict: it stops at the first code a well-formed stream cannot hold.
struct PlainResult {
    Bytes Indices;
    bool Clean = false;  // want indices came out of well-formed codes
};

PlainResult PlainDecode(const Bytes& codeStream, std::size_t want) {
    PlainResult result;
    if (codeStream.empty()) return result;
    const int minCodeSize = codeStream[0];
    Bytes payload;
    for (std::size_t p = 1; p < codeStream.size() && codeStream[p] != 0;) {
        const std::size_t n = std::min<std::size_t>(codeStream[p], codeStream.size() - p - 1);
        payload.insert(payload.end(), codeStream.begin() + static_cast<std::ptrdiff_t>(p + 1),
                       codeStream.begin() + static_cast<std::ptrdiff_t>(p + 1 + n));
        p += 1 + n;
    }
    const int clear = 1 << minCodeSize;
    std::vector<int> prefix(4096, 0), suffix(4096, 0);
    for (int c = 0; c < clear; ++c) suffix[c] = c & 0xFF;
    int width = minCodeSize + 1, limit = 2 * clear, nextFree = clear + 2, prior = -1;
    std::size_t bit = 0;
    auto expand = [&](int code) {
        Bytes s;
        while (code >= clear) {
            s.push_back(static_cast<std::uint8_t>(suffix[code]));
            code = prefix[code];
        }
        s.push_back(static_cast<std::uint8_t>(suffix[code]));
        return Bytes(s.rbegin(), s.rend());
    };
    auto grow = [&] {
        if (nextFree >= limit && limit < 4096) {
            limit *= 2;
            ++width;
        }
    };
    while (result.Indices.size() < want) {
        if (bit + static_cast<std::size_t>(width) > payload.size() * 8) return result;
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit) code |= ((payload[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            width = minCodeSize + 1;
            limit = 2 * clear;
            nextFree = clear + 2;
            prior = -1;
            continue;
        }
        if (code == clear + 1) return result;
        Bytes s;
        if (prior < 0) {
            if (code > clear) return result;
            s = expand(code);
        } else {
            if (code < nextFree) {
                s = expand(code);
            } else if (code == nextFree && nextFree < 4096) {
                s = expand(prior);
                s.push_back(s[0]);
            } else {
                return result;
            }
            if (nextFree < 4096) {
                prefix[nextFree] = prior;
                suffix[nextFree] = s[0];
                ++nextFree;
            }
        }
        grow();
        prior = code;
        result.Indices.insert(result.Indices.end(), s.begin(), s.end());
    }
    result.Indices.resize(want);
    result.Clean = true;
    return result;
}

// Random well-formed codes: literals, known entries and the entry being defined,
// some clear codes, sometimes a table run full and used at 12 bits.
Codes RandomCodes(std::mt19937& random, int minCodeSize, int count, bool endCode) {
    const int clear = 1 << minCodeSize;
    int width = minCodeSize + 1, limit = 2 * clear, nextFree = clear + 2;
    bool first = true;
    Codes codes{{clear, width}};
    const int literalOdds = 1 + static_cast<int>(random() % 4);
    // Some streams clear after nearly every code, as a few encoders do.
    const int clearOdds = random() % 2 == 0 ? 600 : random() % 2 == 0 ? 3 : 1 << 30;
    for (int i = 0; i < count; ++i) {
        if (random() % clearOdds == 0) {
            codes.emplace_back(clear, width);
            width = minCodeSize + 1;
            if (random() % 2 == 0) codes.emplace_back(clear, width);  // clear codes in a row act as one
            limit = 2 * clear;
            nextFree = clear + 2;
            first = true;
            continue;
        }
        int code;
        const int entries = nextFree - (clear + 2);
        if (first || entries == 0 || random() % literalOdds == 0)
            code = static_cast<int>(random() % clear);
        else if (random() % 8 == 0 && nextFree < 4096)
            code = nextFree;
        else
            code = clear + 2 + static_cast<int>(random() % entries);
        codes.emplace_back(code, width);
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

// Interlaced rows in the order the data sends them.
std::vector<int> DataOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int r = 0; r < height; ++r) rows.push_back(r);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int r = starts[pass]; r < height; r += steps[pass]) rows.push_back(r);
    return rows;
}

struct Ours {
    std::vector<Bytes> Rows;  // data order
    std::vector<TLeniency> Warnings;
    std::int64_t Position = 0;
};

constexpr std::uint8_t kFill = 0xA5;

Ours OursDecode(const Bytes& codeStream, int width, int height, bool interlaced) {
    Bytes stream = codeStream;
    stream.push_back(0x3B);
    TMemoryStream input(stream);
    Ours result;
    Bytes pixels(static_cast<std::size_t>(width) * height, 0x11);
    const TLZWWarning warn = [&](TLeniency l) { result.Warnings.push_back(l); };
    DecodeLZWImage(input, pixels.data(), width, height, interlaced, kFill, warn);
    for (int r : DataOrder(height, interlaced))
        result.Rows.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(r) * width,
                                 pixels.begin() + static_cast<std::ptrdiff_t>(r + 1) * width);
    result.Position = input.Position();
    return result;
}

Bytes Flatten(const std::vector<Bytes>& rows, std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), rows[i].begin(), rows[i].end());
    return out;
}

struct Case {
    Bytes Stream;
    int Width;
    int Height;
    bool Interlaced;
    bool Damaged;  // bytes changed or cut: only what the oracle decodes in full must agree
};

// One random case: a code stream in sub-blocks of random lengths (1 often), a
// frame the codes cover or overshoot, perhaps damaged or cut.
Case RandomCase(std::mt19937& random, int minCodeSize, bool damage) {
    const int count = 1 + static_cast<int>(random() % (random() % 4 == 0 ? 9000 : 1500));
    Codes codes = RandomCodes(random, minCodeSize, count, random() % 4 != 0);
    Bytes packed = PackCodes(codes);
    const Bytes plain = PlainDecode(SubBlocks(minCodeSize, packed, [] { return 255; }), SIZE_MAX).Indices;
    Case c{};
    c.Width = 1 + static_cast<int>(random() % 70);
    c.Height = std::max<int>(1, static_cast<int>(plain.size()) / c.Width + (random() % 5 == 0 ? 1 : 0));
    c.Interlaced = random() % 3 == 0;
    const int mode = static_cast<int>(random() % 3);
    const int fixed = mode == 0 ? 1 : 1 + static_cast<int>(random() % 255);
    auto length = [&] { return mode == 2 ? 1 + static_cast<int>(random() % 255) : fixed; };
    if (damage) {
        c.Damaged = true;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < flips && !packed.empty(); ++i)
            packed[random() % packed.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
    }
    c.Stream = SubBlocks(minCodeSize, packed, length);
    if (damage && random() % 2 == 0) c.Stream.resize(1 + random() % c.Stream.size());
    return c;
}

// Ours against an oracle's rows: equal where the oracle decoded whole rows from
// well-formed data; for undamaged data that covers the frame, equal everywhere,
// without warnings, and the stream left after the terminator.
void ExpectAgrees(const Case& c, const Ours& ours, const std::vector<Bytes>& oracleRows, bool oracleComplete,
                  const std::string& where) {
    const std::size_t rows = std::min(oracleRows.size(), ours.Rows.size());
    const Bytes mine = Flatten(ours.Rows, rows), theirs = Flatten(oracleRows, rows);
    const auto diff = std::mismatch(mine.begin(), mine.end(), theirs.begin());
    ASSERT_TRUE(diff.first == mine.end())
        << where << ": first difference at index " << (diff.first - mine.begin()) << " of " << mine.size() << ", ours "
        << int{*diff.first} << ", oracle " << int{*diff.second};
    if (!c.Damaged && oracleComplete) {
        ASSERT_EQ(ours.Rows.size(), oracleRows.size()) << where;
        ASSERT_TRUE(ours.Warnings.empty()) << where << ": " << LeniencyEntry(ours.Warnings.front()).Name;
        ASSERT_EQ(ours.Position, static_cast<std::int64_t>(c.Stream.size())) << where;
    }
}

std::vector<Bytes> RowsOf(const Bytes& indices, int width) {
    std::vector<Bytes> rows;
    for (std::size_t i = 0; i + static_cast<std::size_t>(width) <= indices.size(); i += static_cast<std::size_t>(width))
        rows.emplace_back(indices.begin() + static_cast<std::ptrdiff_t>(i),
                          indices.begin() + static_cast<std::ptrdiff_t>(i) + width);
    return rows;
}

TEST(LZWAgainstGiflib, EveryCodeSizeGiflibTakesAndEverySubBlockLength) {
    std::mt19937 random(20261215);
    for (int minCodeSize = 0; minCodeSize <= 8; ++minCodeSize) {
        for (int round = 0; round < 150; ++round) {
            const bool damage = round % 3 == 2;
            const Case c = RandomCase(random, minCodeSize, damage);
            const std::string where = "size " + std::to_string(minCodeSize) + " round " + std::to_string(round);
            const GiflibRows giflib = GiflibDecode(c.Stream, c.Width, c.Height);
            const PlainResult plain = PlainDecode(c.Stream, static_cast<std::size_t>(c.Width) * c.Height);
            // The plain decoder must be a faithful stand-in where giflib cannot go.
            const std::vector<Bytes> plainRows = RowsOf(plain.Indices, c.Width);
            const std::size_t both = std::min(plainRows.size(), giflib.Rows.size());
            ASSERT_EQ(Flatten(plainRows, both), Flatten(giflib.Rows, both)) << where;
            if (!c.Damaged) {
                ASSERT_EQ(giflib.Complete, plain.Clean) << where;
            }
            // giflib reads damaged codes its own way (a code beyond the table gives
            // index 2) without failing: agreement is asked up to the first code a
            // well-formed stream cannot hold, which the plain decoder finds.
            std::vector<Bytes> oracle = giflib.Rows;
            if (!plain.Clean) oracle.resize(std::min(oracle.size(), plainRows.size()));
            ExpectAgrees(c, OursDecode(c.Stream, c.Width, c.Height, c.Interlaced), oracle, giflib.Complete, where);
        }
    }
}

TEST(LZWAgainstGiflib, CodeSizesNineToElevenAgainstThePlainDecoder) {
    std::mt19937 random(7);
    for (int minCodeSize = 9; minCodeSize <= 11; ++minCodeSize) {
        for (int round = 0; round < 150; ++round) {
            const Case c = RandomCase(random, minCodeSize, round % 3 == 2);
            const std::string where = "size " + std::to_string(minCodeSize) + " round " + std::to_string(round);
            const PlainResult plain = PlainDecode(c.Stream, static_cast<std::size_t>(c.Width) * c.Height);
            ExpectAgrees(c, OursDecode(c.Stream, c.Width, c.Height, c.Interlaced), RowsOf(plain.Indices, c.Width),
                         plain.Clean, where);
        }
    }
}

TEST(LZWAgainstGiflib, TheWidthGrowsOnTimeForCodeSizesZeroAndOne) {
    // Code size 1 as giflib and others write it: right after the first literal the
    // codes are 3 bits wide, before any entry reaches slot 4.
    const Codes codes{{2, 2}, {0, 2}, {1, 3}, {1, 3}, {5, 3}, {0, 3}, {3, 4}};
    const Bytes stream = CodeStream(1, codes);
    const Ours ours = OursDecode(stream, 6, 1, false);
    EXPECT_EQ(ours.Rows[0], (Bytes{0, 1, 1, 1, 1, 0}));
    const GiflibRows giflib = GiflibDecode(stream, 6, 1);
    ASSERT_TRUE(giflib.Complete);
    EXPECT_EQ(ours.Rows[0], giflib.Rows[0]);
    EXPECT_TRUE(ours.Warnings.empty());
}

}  // namespace
