// Data sub-blocks read as texts: each sub-block is one text, cut at its first NUL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/StreamPrimitives.h"
#include "platform/core/Stream.h"

namespace {

// Feeds ReadSubBlockTexts a table of byte sequences and checks both the texts it returns and where
// it leaves the stream. The result list starts with an old entry, so a reader that only appended
// would fail. The stream must end up on the sentinel, just past the zero-length terminator, which
// shows that bytes after a NUL are consumed though they are dropped from the text.
struct TextCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;  // sub-blocks and terminator, then a sentinel 0xEE
    std::vector<std::string> Want;
};

TEST(SubBlockTexts, EachSubBlockIsOneTextCutAtItsFirstNul) {
    const std::string full(255, 'x');
    std::vector<std::uint8_t> longBlock{255};
    longBlock.insert(longBlock.end(), full.begin(), full.end());
    longBlock.insert(longBlock.end(), {2, 'o', 'k', 0, 0xEE});
    std::vector<std::uint8_t> nulLast{255};
    nulLast.insert(nulLast.end(), full.begin(), full.end() - 1);
    // The first 0 is the 255th data byte and the second is the terminator, so 254 letters are
    // wanted.
    nulLast.insert(nulLast.end(), {0, 0, 0xEE});
    const TextCase cases[] = {
        {"plain", {3, 'a', 'b', 'c', 0, 0xEE}, {"abc"}},
        {"nul in the middle", {5, 'a', 'b', 0, 'c', 'd', 1, 'e', 0, 0xEE}, {"ab", "e"}},
        {"nul first", {3, 0, 'x', 'y', 0, 0xEE}, {""}},
        {"several nuls", {4, 'a', 0, 'b', 0, 0, 0xEE}, {"a"}},
        {"full sub-block without nul", longBlock, {full, "ok"}},
        {"nul as the last byte", nulLast, {full.substr(1)}},
        {"no sub-blocks", {0, 0xEE}, {}},
    };
    for (const TextCase& c : cases) {
        TMemoryStream stream(c.Bytes);
        std::vector<std::string> texts{"left over"};
        ReadSubBlockTexts(stream, texts);
        EXPECT_EQ(texts, c.Want) << c.Name;
        EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(c.Bytes.size()) - 1) << c.Name;
    }
}

}  // namespace
