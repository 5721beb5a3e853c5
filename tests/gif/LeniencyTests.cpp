// Each leniency of codec/Leniencies.h on the smallest whole file that shows it: a
// 2 x 1 or 4 x 1 picture of four colours whose one flaw is the leniency's, loaded
// through the reader, with the warnings, frames and indices that result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "GifLoader.h"
#include "codec/Leniencies.h"
#include "tests/support/GifBytes.h"
#include "tests/support/ValuePrinters.h"

using namespace giftest;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

namespace {

// The well-formed picture the fixtures start from: 2 x 1, indices 1 and 2.
GifBuilder Plain() {
    // With the default table of four colours (12 bytes), a fixture's first block starts at offset
    // 13 + 12 = 25. The offsets patched and cut in Cases() count on this, so a change here moves
    // them all.
    return GifBuilder().Header(2, 1);
}
Bytes PlainFile() {
    return Plain().Image(0, 0, 2, 1, {1, 2}).Trailer().Build();
}
// The first argument is taken by value, so the copy grows and the caller's bytes stay as they
// were. Cases() relies on that: it uses the same plain file as the second argument once and as the
// first argument another time.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One fixture and what loading it must give. Several cases may share a leniency, as the two for
// ExtensionsWithoutImage do. A case is also expected to show its leniency alone: a silent one must
// not turn up in the recorded list.
struct Case {
    TLeniency Leniency;
    std::string Fixture;  // what the file holds, for the failure message
    Bytes File;
    // The complete list of messages in the order reported, the table's own warning included. An
    // empty list demands a load without warnings.
    std::vector<std::string> Warnings;
    // Counts frames that hold only extensions too, so a comment with no image after it adds one.
    int Frames;
    // Compared with frame 0. An empty value skips the comparison and does not assert that the
    // frame has no pixels.
    Bytes FirstIndices;  // of the first frame with an image; empty: none
    // Runs last, after the frame count has been asserted, so it may index frames up to that count.
    std::function<void(const Loaded&)> Extra = nullptr;
};

std::vector<Case> Cases() {
    // Two cases build on this file. The one with bytes after the trailer captures its size by
    // value, because the lambda outlives this local.
    const Bytes plain = PlainFile();
    // A frame whose descriptor separator is damaged, after a graphic control extension.
    Bytes badIntroducer = Plain().Gce(0, false, 0, 0).Image(0, 0, 2, 1, {1, 2}).Trailer().Build();
    // The extension takes eight bytes: 0x21, 0xF9, the length 4, four data bytes and a terminator.
    // That puts the separator at offset 33. Overwriting it in place leaves the nine descriptor
    // bytes behind it aligned, so the frame still reads as 2 x 1.
    badIntroducer[13 + 12 + 8] = 0x99;  // header and table, the extension, then the separator
    // Data cut inside its second byte: the clear code and the literal 1 survive.
    Bytes cut = Plain().Descriptor(0, 0, 4, 1).Raw(LiteralData(2, {1, 2, 3, 1})).Build();
    // Clear, 1, 2 and 3 take 3 bits each, the last 1 and the end code 4 each: 20 bits, so three
    // data bytes. After the cut the length byte still promises 3 but one byte follows. Its 8 bits
    // hold the clear code and the literal 1, with 2 bits left over, too few for another code.
    // Hence the expected indices 1, 0, 0, 0.
    cut.resize(cut.size() - 3);  // drops the terminator and the last two data bytes
    // Sub-blocks of one byte, the stream ending after the first: the clear code and the
    // literal 1 survive.
    Bytes cutAtBoundary = Plain().Descriptor(0, 0, 4, 1).Raw(CodeStream(2, LiteralCodes(2, {1, 2, 3, 0}), 1)).Build();
    // The 2 stands for a length byte of 1 and its data byte, 38 bytes in all. Unlike the cut
    // above, this sub-block is complete and it is the next length that is missing, which is a
    // different leniency with the same warning text.
    cutAtBoundary.resize(13 + 12 + 10 + 1 + 2);  // header, table, descriptor, code size, one sub-block
    // 4100 literals: the table fills at 4096 entries, and the codes go on at 12 bits.
    Bytes many(4100);
    // Gives 0, 3, 2, 1 and so on, all within the four colours. Neighbours differ, so a lost or
    // shifted index shows up. Codes 0 to 5 are taken at the start and each literal after the first
    // adds an entry, so the 4091st literal fills the table and nine more follow.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint8_t>(i * 7 % 4);
    // The order of the cases does not matter to the test, but each entry of the leniency table
    // needs at least one here. The last loop of the test fails for an entry left out.
    return {
        {TLeniency::PrefixBeforeSignature,
         "four bytes before the signature",
         Concat({9, 9, 9, 9}, plain),
         {},
         1,
         {1, 2}},
        {TLeniency::SignatureCaseAndVersion,
         "signature gif90z",
         GifBuilder().Header(2, 1, 4, "gif90z").Image(0, 0, 2, 1, {1, 2}).Trailer().Build(),
         {},
         1,
         {1, 2}},
        {TLeniency::ZeroBytesBetweenBlocks,
         "zero bytes before and after the image",
         Plain().Raw({0, 0}).Image(0, 0, 2, 1, {1, 2}).Raw({0}).Trailer().Build(),
         {},
         1,
         {1, 2}},
        {TLeniency::UnknownBlockType,
         "block type 0x42 after the image",
         Plain().Image(0, 0, 2, 1, {1, 2}).Raw({0x42}).Trailer().Build(),
         {"Unknown GIF block type", "Invalid Image trailer"},
         1,
         {1, 2}},
        {TLeniency::MissingTrailer, "no trailer", Plain().Image(0, 0, 2, 1, {1, 2}).Build(), {}, 1, {1, 2}},
        {TLeniency::JunkAfterTrailer,
         "three bytes after the trailer",
         Concat(plain, {1, 2, 3}),
         {},
         1,
         {1, 2},
         [size = plain.size()](const Loaded& l) { EXPECT_EQ(l.PositionAfter, static_cast<std::int64_t>(size)); }},
        {TLeniency::DamageAfterFirstFrame,
         "second descriptor cut short",
         Plain().Image(0, 0, 2, 1, {1, 2}).Raw({0x2C, 0, 0}).Build(),
         {"Premature end of data"},
         1,
         {1, 2}},
        {TLeniency::ExtensionsWithoutImage,
         "a comment after the last image",
         Plain().Image(0, 0, 2, 1, {1, 2}).Comment({"end"}).Trailer().Build(),
         {},
         2,
         {1, 2},
         [](const Loaded& l) {
             // With no image after it, the comment becomes frame 1 by itself. The bare introducer
             // in the next case brings no extension with it, so that file is expected to have one
             // frame only.
             EXPECT_EQ(l.Picture->FrameAt(1)->ExtensionItems->EntryCount(), 1);
             EXPECT_TRUE(l.Picture->FrameAt(1)->IsEmptyFrame());
         }},
        {TLeniency::ExtensionsWithoutImage,
         "an introducer without a label at the end",
         Plain().Image(0, 0, 2, 1, {1, 2}).Raw({0x21}).Build(),
         {},
         1,
         {1, 2}},
        {TLeniency::FrameWithoutSize,
         "descriptor of 0 x 0",
         Plain().Image(0, 0, 0, 0, {1, 2}).Trailer().Build(),
         {"Image exceeds Logical Screen size"},
         1,
         {1, 2}},
        {TLeniency::FrameOutsideScreen,
         "frame at x 1 on a screen 2 wide",
         Plain().Image(1, 0, 2, 1, {1, 2}).Trailer().Build(),
         {},
         1,
         {1, 2},
         [](const Loaded& l) {
             // The frame spans columns 1 to 2 of a screen that has columns 0 and 1. Neither side
             // is adjusted: the screen keeps its width and the frame its position.
             EXPECT_EQ(l.Picture->PictureWidth(), 2);
             EXPECT_EQ(l.Picture->FrameAt(0)->FrameLeft(), 1);
         }},
        {TLeniency::InvalidExtensionIntroducer,
         "0x99 where the separator belongs",
         badIntroducer,
         {"Invalid extension introducer"},
         1,
         {1, 2}},
        {TLeniency::UnknownExtension,
         "extension label 0x99",
         Plain().Raw({0x21, 0x99, 2, 'a', 'b', 0}).Image(0, 0, 2, 1, {1, 2}).Trailer().Build(),
         {"Unknown extension type"},
         1,
         {1, 2},
         [](const Loaded& l) { EXPECT_EQ(l.Picture->FrameAt(0)->ExtensionItems->EntryCount(), 1); }},
        {TLeniency::ShortGraphicControl,
         "graphic control cut after its flags",
         Plain().Raw({0x21, 0xF9, 4, 1 | (2 << 2)}).Build(),
         {"Premature end of data"},
         1,
         {},
         [](const Loaded& l) {
             // Only one of the four promised data bytes exists. Its value, 1 | (2 << 2) = 9,
             // carries disposal method 2 from bit 2 upwards, and the control must keep it although
             // the delay and the index were never read.
             const TGIFSubImage& frame = *l.Picture->FrameAt(0);
             // A failed assertion returns from this lambda alone, which is enough to protect the
             // dereference below. The test then goes on with the next case.
             ASSERT_NE(frame.Control(), nullptr);
             EXPECT_EQ(frame.Control()->DisposalMethod(), 2);
         }},
        {TLeniency::ApplicationBlockSize,
         "application block of 8 bytes",
         Plain().Application("ABCDEFGH", {{1, 2}}, 8).Image(0, 0, 2, 1, {1, 2}).Trailer().Build(),
         {"Unsupported Application Extension block size"},
         1,
         {1, 2}},
        {TLeniency::NetscapeSubBlockKind,
         "loop sub-block with identifier 9",
         Plain().Application("NETSCAPE2.0", {{9, 5, 0}}).Image(0, 0, 2, 1, {1, 2}).Trailer().Build(),
         {},
         1,
         {1, 2},
         [](const Loaded& l) {
             // The cast fails if the extension was kept as a plain application extension. Getting
             // the loop type shows that the sub-block identifier 9 did not change how the block is
             // classed.
             auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(l.Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0));
             ASSERT_NE(loop, nullptr);
             // The count is stored low byte first: 5 and 0 give 5 + 0 * 256 = 5, taken although
             // the identifier before them is not the usual 1.
             EXPECT_EQ(loop->LoopCount, 5);
         }},
        {TLeniency::SubBlocksEndWithStream,
         "comment without its terminator",
         Plain().Raw({0x21, 0xFE, 2, 'h', 'i'}).Build(),
         {},
         1,
         {}},
        {TLeniency::SubBlocksEndWithStream,
         "image data complete but for its terminator",
         Plain().Descriptor(0, 0, 2, 1).Raw(LiteralData(2, {1, 2})).Build(),
         {},
         1,
         {1, 2}},
        {TLeniency::MinCodeSizeAbove11,
         "minimum code size 12, then a good frame",
         Plain().Descriptor(0, 0, 2, 1).Raw({12, 2, 0xAA, 0xBB, 0}).Image(0, 0, 2, 1, {1, 2}).Trailer().Build(),
         {"Invalid LZW minimum code size"},
         1,
         {1, 2}},
        {TLeniency::MinCodeSizeBelow2,
         "minimum code size 1",
         Plain().Image(0, 0, 2, 1, {1, 0}, 1).Trailer().Build(),
         {},
         1,
         {1, 0}},
        {TLeniency::MinCodeSizeBelow2,
         "minimum code size 0",
         GifBuilder().Header(4, 1, 2).Image(0, 0, 4, 1, {0, 0, 0, 0}, 0).Trailer().Build(),
         {},
         1,
         {0, 0, 0, 0}},
        {TLeniency::ShortSubBlocks,
         "sub-blocks of one byte",
         Plain().Descriptor(0, 0, 4, 1).Raw(CodeStream(2, LiteralCodes(2, {1, 2, 3, 0}), 1)).Trailer().Build(),
         {},
         1,
         {1, 2, 3, 0}},
        {TLeniency::SubBlockBeyondStream,
         "data sub-block longer than the file",
         cut,
         {"Premature end of data"},
         1,
         {1, 0, 0, 0}},
        {TLeniency::StreamEndsInImageData,
         "descriptor without image data",
         Plain().Descriptor(0, 0, 2, 1).Build(),
         {"Premature end of data"},
         1,
         {0, 0}},
        {TLeniency::StreamEndsInImageData,
         "a sub-block of one byte, the stream ending before the next",
         cutAtBoundary,
         {"Premature end of data"},
         1,
         {1, 0, 0, 0}},
        // Four codes of 16 bits in all, so that no padding bits are left to decode.
        {TLeniency::DataEndsEarly,
         "four of eight pixels, no end code, transparent index 3",
         Plain()
             .Gce(0, true, 0, 3)
             .Descriptor(0, 0, 8, 1)
             .Raw(CodeStream(2, LiteralCodes(2, {1, 2, 3, 1}, false)))
             .Trailer()
             .Build(),
         {"Decoder bit buffer under-run"},
         1,
         {1, 2, 3, 1, 3, 3, 3, 3}},
        {TLeniency::CodeBeyondNextFree,
         "code 7 where 6 is the next free slot",
         Plain().Descriptor(0, 0, 3, 1).Raw(CodeStream(2, {{4, 3}, {1, 3}, {7, 3}, {5, 3}})).Trailer().Build(),
         {},
         1,
         {1, 1, 1}},
        {TLeniency::FullTableWithoutClear,
         "4100 literals without a clear code",
         GifBuilder().Header(4100, 1).Image(0, 0, 4100, 1, many).Trailer().Build(),
         {},
         1,
         many},
        {TLeniency::CodeAfterClearAsIndex,
         "end code right after the clear code",
         Plain().Descriptor(0, 0, 2, 1).Raw(CodeStream(2, {{4, 3}, {5, 3}, {2, 3}, {5, 3}})).Trailer().Build(),
         {},
         1,
         {5, 2}},
        {TLeniency::CircularEntry,
         "entry 7 named as its own prefix",
         Plain()
             .Descriptor(0, 0, 8, 1)
             .Raw(CodeStream(2, {{4, 3}, {1, 3}, {7, 3}, {0, 3}, {7, 4}, {1, 4}, {5, 4}}))
             .Trailer()
             .Build(),
         {"Circular decoder table entry"},
         1,
         {1, 1, 1, 0, 0, 0, 0, 0}},
        {TLeniency::DataAfterFullFrame,
         "four literals for two pixels",
         Plain().Descriptor(0, 0, 2, 1).Raw(LiteralData(2, {1, 2, 3, 0})).Image(0, 0, 2, 1, {3, 3}).Trailer().Build(),
         {},
         2,
         {1, 2}},
    };
}

// Checks in both directions: a case must behave as its table entry says, and a table entry must
// have a case. An expectation that fails lets the loop go on, while the frame count assertion ends
// the whole test.
TEST(Leniencies, EachIsAcceptedAsItsEntrySays) {
    std::set<TLeniency> shown;
    for (const Case& c : Cases()) {
        const TLeniencyEntry& entry = LeniencyEntry(c.Leniency);
        // Puts the entry's name and the fixture's description on failures inside this pass of the
        // loop, since the lines below are the same for all cases.
        SCOPED_TRACE(std::string(entry.Name) + ": " + c.Fixture);
        // Noted before the load, so a case whose expectations fail still counts as present and
        // does not cause a second, misleading failure below.
        shown.insert(c.Leniency);
        // The result lives on the heap because the picture's handlers hold a pointer to it and
        // would dangle if it moved. Load() turns a GIFException into the error text; other
        // exceptions pass through and fail the test.
        const auto loaded = Load(c.File);
        EXPECT_EQ(loaded->Error, "");
        // Compares count, order and text, so an extra warning fails the case as surely as a
        // missing one.
        EXPECT_THAT(loaded->Messages(), ElementsAreArray(c.Warnings));
        // The table's warning is the one reported, by name: warnings of the same text
        // ("Premature end of data") come from different leniencies.
        if (!entry.Warning.empty()) {
            // Compares the case with the table and not with the load: the expected list must
            // contain the entry's warning. The next line then checks that the leniency itself was
            // signalled.
            EXPECT_NE(std::find(c.Warnings.begin(), c.Warnings.end(), entry.Warning), c.Warnings.end());
            EXPECT_THAT(loaded->Leniencies, Contains(c.Leniency));
        } else {
            // A leniency without a warning is accepted silently. Its case must not find it in the
            // recorded list, which holds those that warned.
            EXPECT_THAT(loaded->Leniencies, Not(Contains(c.Leniency)));
        }
        // Goes from signals to messages only. A message without a leniency is allowed, so the two
        // lists need not have the same length.
        for (const TLeniency fired : loaded->Leniencies)
            EXPECT_THAT(loaded->Messages(), Contains(std::string(LeniencyEntry(fired).Warning)));
        // Must stop here on a mismatch, because FrameAt(0) below and the case's own check index
        // into the frames.
        ASSERT_EQ(loaded->Picture->FrameCount(), c.Frames);
        if (!c.FirstIndices.empty()) {
            EXPECT_EQ(IndicesOf(*loaded->Picture->FrameAt(0)), c.FirstIndices);
        }
        // Calling an empty std::function throws, and most cases leave it unset, so it is tested
        // first.
        if (c.Extra) c.Extra(*loaded);
    }
    // Every entry of the table is shown by a case above.
    for (const TLeniencyEntry& entry : kLeniencies) {
        // Guards additions to the table: a new entry without a fixture fails here by name.
        EXPECT_TRUE(shown.contains(entry.Id)) << entry.Name << " has no case";
    }
}

TEST(Leniencies, DamageInTheFirstFrameFailsTheLoad) {
    // The other side of DamageAfterFirstFrame: nothing before the damage to keep.
    const auto loaded = Load(Plain().Raw({0x2C, 0, 0}).Build());
    // The separator needs nine descriptor bytes after it and gets two. The text is the one
    // DamageAfterFirstFrame reports as a warning; here it arrives as the exception's message,
    // because no frame was finished before it.
    EXPECT_EQ(loaded->Error, "Premature end of data");
}

}  // namespace
