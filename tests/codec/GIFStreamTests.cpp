// The encoder's sub-block writer and the stream base beneath it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "codec/GIFError.h"
#include "codec/GIFStream.h"
#include "codec/LZWEncoder.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The base on its own, as a writer that forgot to say what writing means.
class TBareGIFStream final : public TGIFStream {
public:
    // Only passes the target on. As the class overrides nothing, calls on it reach the behaviour
    // of TGIFStream itself.
    explicit TBareGIFStream(TStream& target) : TGIFStream(target) {}
};

// Splits sub-blocks up to and including the terminator; fails the test on a
// malformed chain. Answers the block lengths and the data joined.
struct Blocks {
    std::vector<int> Lengths;
    Bytes Data;
    // Stays 0 if the data runs out before a terminator.
    std::size_t End = 0;  // offset just past the terminator
};
// Reads a length byte, takes that many data bytes and repeats until a length of 0. From start 0,
// the bytes 2, a, b, 0 give Lengths {2}, Data {a, b} and End 4, since the terminator is consumed
// too.
Blocks SplitBlocks(const Bytes& bytes, std::size_t start) {
    Blocks result;
    std::size_t at = start;
    while (true) {
        EXPECT_LT(at, bytes.size()) << "no terminator";
        // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned,
        // so this return keeps the next read inside the data.
        if (at >= bytes.size()) return result;
        const int length = bytes[at++];
        if (length == 0) break;
        EXPECT_LE(at + length, bytes.size()) << "block past the end";
        result.Lengths.push_back(length);
        result.Data.insert(result.Data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    result.End = at;
    return result;
}

void ExpectInvalidStreamOperation(const std::function<void()>& operation, const char* what) {
    // The handler for GIFException has to come before the one for Exception; a handler for a base
    // class placed first would also take the errors derived from it.
    try {
        operation();
        ADD_FAILURE() << what << " did not raise";
    } catch (const GIFException&) {
        ADD_FAILURE() << what << " raised the engine's error, not the platform's";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid stream operation") << what;
    }
}

TEST(GIFStream, OwnReadWriteSeekAndSizeRaiseThePlatformError) {
    TMemoryStream target;
    TBareGIFStream bare(target);
    TGIFSubBlockWriter writer(target);
    std::uint8_t byte = 7;
    ExpectInvalidStreamOperation([&] { bare.Read(&byte, 1); }, "base Read");
    ExpectInvalidStreamOperation([&] { bare.Write(&byte, 1); }, "base Write");
    ExpectInvalidStreamOperation([&] { bare.Seek(0, TSeekOrigin::Beginning); }, "base Seek");
    ExpectInvalidStreamOperation([&] { (void)bare.Size(); }, "base Size");
    ExpectInvalidStreamOperation([&] { writer.Read(&byte, 1); }, "writer Read");
    ExpectInvalidStreamOperation([&] { (void)writer.Position(); }, "writer Position");
    // Checked while the writer is alive and unfinished: neither the refused calls nor creating the
    // writer may have put a byte into the target.
    EXPECT_EQ(target.Size(), 0);
}

TEST(GIFStream, WriterCutsItsBytesIntoFullBlocksAndATerminator) {
    struct Case {
        int Count;
        std::vector<int> Lengths;
    };
    // The counts lie around the block limit of 255. Exactly 255 bytes give one block with no empty
    // one after it, 256 spill a single byte into a second, and 600 split into 255 + 255 + 90. No
    // bytes at all leave just the terminator.
    const Case cases[] = {{0, {}}, {1, {1}}, {255, {255}}, {256, {255, 1}}, {600, {255, 255, 90}}};
    for (const Case& c : cases) {
        TMemoryStream target;
        Bytes written(static_cast<std::size_t>(c.Count));
        // The factor 7 is odd, so 256 successive values modulo 256 all differ, and lost or swapped
        // bytes show up in the comparison.
        for (int i = 0; i < c.Count; ++i) written[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 1);
        {
            TGIFSubBlockWriter writer(target);
            // Half through Write, half byte by byte: both paths fill the same block.
            const int half = c.Count / 2;
            // With 600 bytes, Write delivers 300: one full block and 45 bytes of the next, which
            // PutByte then has to continue. For counts 0 and 1 the half is 0, so Write must also
            // accept an empty request.
            EXPECT_EQ(writer.Write(written.data(), half), half);
            for (int i = half; i < c.Count; ++i) writer.PutByte(written[static_cast<std::size_t>(i)]);
            writer.Finish();
        }
        const Blocks blocks = SplitBlocks(target.Bytes(), 0);
        EXPECT_EQ(blocks.Lengths, c.Lengths) << c.Count << " bytes";
        EXPECT_EQ(blocks.Data, written) << c.Count << " bytes";
        EXPECT_EQ(blocks.End, target.Bytes().size()) << c.Count << " bytes: nothing after the terminator";
    }
}

TEST(GIFStream, EncodedImageDataIsOneChainOfFullBlocks) {
    Bytes indices(20000);
    // A linear congruential generator with a fixed seed gives the same noise on each run. Its
    // unsigned arithmetic wraps by definition, and the top byte is used because the low bits
    // repeat after short periods.
    std::uint32_t state = 12345;
    for (auto& index : indices) {
        state = state * 1103515245u + 12345u;
        index = static_cast<std::uint8_t>(state >> 24);
    }
    TMemoryStream target;
    EncodeLZWImage(target, indices.data(), static_cast<std::int64_t>(indices.size()), 8);
    const Bytes& bytes = target.Bytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 8);
    // Starts at 1 because byte 0 is the minimum code size, not a block length.
    const Blocks blocks = SplitBlocks(bytes, 1);
    // Makes sure there are several blocks, so that the loop below really compares something.
    ASSERT_GT(blocks.Lengths.size(), 2u);
    // The bound leaves out the last block, which alone may be shorter than 255.
    for (std::size_t i = 0; i + 1 < blocks.Lengths.size(); ++i) EXPECT_EQ(blocks.Lengths[i], 255) << "block " << i;
    EXPECT_EQ(blocks.End, bytes.size());
}

}  // namespace
