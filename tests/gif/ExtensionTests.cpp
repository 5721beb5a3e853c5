// Extension blocks: every body, the registries and the refinement of application blocks.
// Streams are built block by block (tests/support/GifBytes.h), one-pixel pictures around
// the block under test, so that only the block can make a case fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "GifLoader.h"
#include "codec/StreamPrimitives.h"
#include "tests/support/GifBytes.h"

using namespace giftest;
using ::testing::ElementsAre;

namespace {

// One frame preceded by the given extension bytes.
std::unique_ptr<Loaded> WithExtension(const Bytes& extension) {
    // The extension stands right before the only image, so it ends up as an entry of frame 0. The
    // header's default global map has four colours.
    return Load(GifBuilder().Header(1, 1).Raw(extension).Image(0, 0, 1, 1, {0}).Trailer().Build());
}

TEST(Extensions, GraphicControlFields) {
    // The flags 0x09 are binary 1001: bit 0 turns transparency on and bits 2 to 4 hold disposal 2.
    // The delay is little-endian, so 0x10, 0x00 is 16.
    const auto loaded = WithExtension({0x21, 0xF9, 4, 0x09, 0x10, 0x00, 2, 0});
    TGIFSubImage& frame = *loaded->Picture->FrameAt(0);
    ASSERT_NE(frame.Control(), nullptr);
    EXPECT_EQ(frame.Control()->DisposalMethod(), 2);
    EXPECT_EQ(frame.Control()->FrameDelay(), 16);
    EXPECT_TRUE(frame.Control()->HasTransparentColor());
    EXPECT_EQ(frame.Control()->TransparentIndex(), 2);
    EXPECT_TRUE(frame.IsTransparent());
    // The disposal field has three bits, so 9 is cut to 9 & 7 = 1. Together with the transparency
    // bit that makes 1 << 2 | 1 = 5.
    frame.Control()->SetDisposalMethod(9);
    EXPECT_EQ(frame.Control()->ControlRecord.PackedFields, 0x05);  // 1 << 2, transparency bit kept
    frame.Control()->SetTransparentIndex(200);                     // beyond the 4-entry global map
    EXPECT_EQ(frame.Control()->TransparentIndex(), 0);
    // The list has exactly one entry, so cutting the disposal method down was silent and only the
    // index out of range was reported.
    EXPECT_THAT(loaded->Messages(), ElementsAre("Invalid color index"));
    EXPECT_EQ(loaded->Warnings[0].Sender, "TGIFGraphicControlExtension");
}

TEST(Extensions, ShortGraphicControlIsAWarning) {
    // The stream stops after the flags, with delay, index and terminator missing. No image follows
    // either, so the one frame counted below exists only to hold this extension.
    const auto loaded = Load(GifBuilder().Header(1, 1).Raw({0x21, 0xF9, 4, 0x08}).Build());
    EXPECT_EQ(loaded->Error, "");
    EXPECT_THAT(loaded->Messages(), ElementsAre("Premature end of data"));
    EXPECT_EQ(loaded->Warnings[0].Sender, "TGIFGraphicControlExtension");
    ASSERT_EQ(loaded->Picture->FrameCount(), 1);
    // The flags 0x08 did arrive and carry 2 << 2, so the disposal method is known although the
    // rest of the block is not.
    EXPECT_EQ(loaded->Picture->FrameAt(0)->Control()->DisposalMethod(), 2);
}

TEST(Extensions, SecondGraphicControlClearsTransparencyWhenDestroyed) {
    // Both blocks have the transparency bit set. The frame takes the first one as its control
    // block and keeps the second as a plain entry.
    const auto loaded = WithExtension({0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x21, 0xF9, 4, 1, 0, 0, 0, 0});
    TGIFSubImage& frame = *loaded->Picture->FrameAt(0);
    TGIFExtension* first = frame.ExtensionItems->ExtensionAt(0);
    EXPECT_EQ(frame.Control(), first);
    // Deleting an extension also removes it from the frame's list. Destroying any graphic control
    // block here clears the frame's transparency, even though the first one, with its bit still
    // set, remains the frame's control.
    delete frame.ExtensionItems->ExtensionAt(1);
    EXPECT_EQ(frame.ExtensionItems->EntryCount(), 1);
    EXPECT_FALSE(frame.IsTransparent());
    EXPECT_EQ(frame.Control(), first);
    // Destroying the block that Control() returns has to reset that pointer, or the frame would
    // hand out freed memory.
    delete first;
    EXPECT_EQ(frame.Control(), nullptr);
}

TEST(Extensions, LoopingBlocks) {
    struct Case {
        std::string Signature;
        Bytes SubBlock;
        int LoopCount;
        std::uint32_t Buffer;
    };
    // The low three bits of the first byte choose the kind. Kind 1 is followed by a 16-bit loop
    // count and kind 2 by a 32-bit buffer size, both little-endian: 1, 2, 3, 4 becomes 0x04030201.
    // A field that its sub-block does not set stays 0.
    const Case cases[] = {
        {"NETSCAPE2.0", {1, 0, 0}, 0, 0},    {"NETSCAPE2.0", {9, 0x10, 0}, 16, 0},  // 9 & 7 = 1
        {"ANIMEXTS1.0", {1, 5, 0}, 5, 0},    {"NETSCAPE2.0", {2, 1, 2, 3, 4}, 0, 0x04030201},
        {"NETSCAPE2.0", {3, 7, 7, 7}, 0, 0},  // other kinds are skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Signature << " sub-block of " << c.SubBlock.size() << " bytes, kind "
                                        << static_cast<int>(c.SubBlock[0]));
        // There is no image and no trailer: the extension alone makes frame 0, and the missing
        // trailer is accepted.
        const auto loaded = Load(GifBuilder().Header(1, 1).Application(c.Signature, {c.SubBlock}).Build());
        ASSERT_EQ(loaded->Error, "");
        // The cast succeeds only if the loader refined the application block to the looping class
        // by its signature.
        auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(loaded->Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0));
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->LoopCount, c.LoopCount);
        EXPECT_EQ(loop->BufferBytes, c.Buffer);
    }
    // Kind 1 with a single count byte is damage. No earlier frame exists that could be kept, so
    // the load reports an error and not a warning.
    EXPECT_EQ(Load(GifBuilder().Header(1, 1).Application("NETSCAPE2.0", {{1, 5}}).Build())->Error, "Invalid GIF data");
}

// Written back byte for byte: the loop count, and the buffer size only when there is
// one, each little-endian.
TEST(Extensions, LoopingBlocksAreWrittenAsRead) {
    const std::vector<std::vector<Bytes>> cases = {
        {{1, 0x02, 0x01}},
        {{1, 0xE8, 0x00}, {2, 0x01, 0x02, 0x03, 0x04}},
    };
    for (const auto& subBlocks : cases) {
        SCOPED_TRACE(subBlocks.size());
        const Bytes block = GifBuilder().Application("NETSCAPE2.0", subBlocks).Build();
        const auto loaded = WithExtension(block);
        ASSERT_EQ(loaded->Error, "");
        TMemoryStream written;
        loaded->Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0)->SaveToStream(written);
        EXPECT_EQ(written.Bytes(), block);
    }
}

TEST(Extensions, ApplicationBlockSizes) {
    // Block size 10: unknown class; the signature takes the next byte (the sub-block size).
    auto loaded = WithExtension({0x21, 0xFF, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 2, 'x', 'y', 0});
    ASSERT_EQ(loaded->Error, "");
    auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(loaded->Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->AppSignature[10], 2);
    ASSERT_EQ(unknown->RawBlocks.size(), 1u);
    EXPECT_THAT(unknown->RawBlocks[0]->BlockBytes, ElementsAre('x', 'y'));
    TMemoryStream written;
    unknown->SaveToStream(written);
    EXPECT_EQ(written.Bytes()[2], 11);  // written back as a block of 11

    // Any other size is kept with a warning: as many bytes as a signature holds, the
    // rest zero, its data sub-blocks as read; the frames after it load.
    struct Case {
        Bytes Block;
        std::array<std::uint8_t, 11> Signature;
    };
    const Case cases[] = {
        {{0x21, 0xFF, 5, 1, 2, 3, 4, 5, 2, 'x', 'y', 0}, {1, 2, 3, 4, 5}},
        {{0x21, 0xFF, 0, 2, 'x', 'y', 0}, {}},
        {{0x21, 0xFF, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 'x', 'y', 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Block[2]));
        auto odd = WithExtension(c.Block);
        ASSERT_EQ(odd->Error, "");
        EXPECT_THAT(odd->Messages(), ElementsAre("Unsupported Application Extension block size"));
        auto* kept = dynamic_cast<TGIFUnknownAppExtension*>(odd->Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->AppSignature, c.Signature);
        ASSERT_EQ(kept->RawBlocks.size(), 1u);
        EXPECT_THAT(kept->RawBlocks[0]->BlockBytes, ElementsAre('x', 'y'));
        EXPECT_FALSE(odd->Picture->FrameAt(0)->IsEmptyFrame());
    }
    // Cut short by the end of the stream: too short to choose a class is an unknown
    // type (no warning before it); a whole size byte of 11 with a cut signature fails
    // in the reading of the signature.
    const struct {
        Bytes Block;
        const char* Error;
    } cuts[] = {
        {{0x21, 0xFF}, "Unknown extension type"},
        {{0x21, 0xFF, 10, 1, 2, 3}, "Unknown extension type"},
        {{0x21, 0xFF, 11, 'N', 'E'}, "Premature end of data"},
    };
    for (const auto& cut : cuts) {
        const auto loaded = Load(GifBuilder().Header(1, 1).Raw(cut.Block).Build());
        EXPECT_EQ(loaded->Error, cut.Error) << cut.Block.size() << " bytes";
        EXPECT_THAT(loaded->Messages(), ::testing::IsEmpty()) << cut.Block.size() << " bytes";
    }
}

TEST(Extensions, UnregisteredSignatureIsKeptAndWrittenBack) {
    // Without a header the builder yields the bare block, so the same bytes serve as input and as
    // the expected output. The signature is lower case and must not match the registered
    // "NETSCAPE2.0".
    const Bytes block = GifBuilder().Application("netscape2.0", {{1, 0, 0}, {4, 5}}).Build();
    const auto loaded = WithExtension(block);
    TGIFExtension* extension = loaded->Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0);
    EXPECT_TRUE(extension->IsA(TGIFUnknownAppExtension::ClassInfo));
    // IsA accepts base classes as well as the object's own class, but not a sibling such as the
    // looping block.
    EXPECT_TRUE(extension->IsA(TGIFApplicationExtension::ClassInfo));
    EXPECT_FALSE(extension->IsA(TGIFAppExtNSLoop::ClassInfo));
    TMemoryStream written;
    extension->SaveToStream(written);
    // Equality also shows that the two sub-blocks are not merged when written.
    EXPECT_EQ(written.Bytes(), block);
}

TEST(Extensions, CommentsAndPlainText) {
    auto loaded = WithExtension({0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0});
    auto* comment = dynamic_cast<TGIFCommentExtension*>(loaded->Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0));
    ASSERT_NE(comment, nullptr);
    // Each sub-block becomes one line of text; they are not joined.
    EXPECT_THAT(comment->TextLines, ElementsAre("abc", "de"));

    Bytes text{0x21, 0x01, 12, 1, 0, 2, 0, 3, 0, 4, 0, 5, 6, 7, 8, 2, 'h', 'i', 0};
    // Assigning here frees the first picture, so comment must not be used from this line on.
    loaded = WithExtension(text);
    auto* plain = dynamic_cast<TGIFTextExtension*>(loaded->Picture->FrameAt(0)->ExtensionItems->ExtensionAt(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(static_cast<int>(plain->TextRecord.GridWidth), 3);  // a packed field: compare a copy
    EXPECT_EQ(plain->TextRecord.BackgroundIndex, 8);
    EXPECT_THAT(plain->TextLines, ElementsAre("hi"));
    TMemoryStream written;
    plain->SaveToStream(written);
    EXPECT_EQ(written.Bytes(), text);
}

TEST(Extensions, ClassForStreamLeavesThePositionAlone) {
    // The stream starts at the label, and 0x99 is no known one. The answer is a null class rather
    // than an exception.
    TMemoryStream stream(Bytes{0x99, 1, 2});
    EXPECT_EQ(TGIFExtension::ClassForStream(stream), nullptr);
    EXPECT_EQ(stream.Position(), 0);
    TMemoryStream loop(GifBuilder().Loop(2).Build());
    // Position 1 skips the introducer, because the class is looked up from the label on. To find
    // the looping class the lookup has to read ahead through the signature and then put the
    // position back.
    loop.SetPosition(1);
    EXPECT_EQ(TGIFExtension::ClassForStream(loop), &TGIFAppExtNSLoop::ClassInfo);
    EXPECT_EQ(loop.Position(), 1);
}

TEST(Extensions, UnknownLabelIsKeptAndWrittenBack) {
    const Bytes block{0x21, 0x2A, 3, 'a', 'b', 'c', 1, 'd', 0};
    auto loaded = Load(GifBuilder().Header(2, 2).Raw(block).Image(0, 0, 2, 2, {0, 1, 2, 3}).Trailer().Build());
    ASSERT_EQ(loaded->Error, "");
    EXPECT_THAT(loaded->Messages(), ElementsAre("Unknown extension type"));
    // The list reports the unknown label, not an extension object.
    EXPECT_EQ(loaded->Warnings[0].Sender, "TGIFExtensionList");
    TGIFSubImage* frame = loaded->Picture->FrameAt(0);
    EXPECT_THAT(IndicesOf(*frame), ElementsAre(0, 1, 2, 3));
    auto* unknown = dynamic_cast<TGIFUnknownExtension*>(frame->ExtensionItems->ExtensionAt(0));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->LabelByte(), 0x2A);
    TMemoryStream written;
    unknown->SaveToStream(written);
    EXPECT_EQ(written.Bytes(), block);
    // A copy re-reads the block from its written form.
    TGIFImage copy;
    copy.CopyFrom(loaded->Picture.get());
    auto* copied = dynamic_cast<TGIFUnknownExtension*>(copy.FrameAt(0)->ExtensionItems->ExtensionAt(0));
    ASSERT_NE(copied, nullptr);
    // The blocks "abc" and "d" stay separate through the copy as well.
    EXPECT_EQ(copied->RawBlocks.size(), 2u);
    // The introducer alone at the end of the stream is a file cut short, not an error.
    auto cut = Load(GifBuilder().Header(2, 2).Image(0, 0, 2, 2, {0, 1, 2, 3}).Raw({0x21}).Build());
    EXPECT_EQ(cut->Error, "");
    // The lone introducer adds no extension-only frame.
    EXPECT_EQ(cut->Picture->FrameCount(), 1);
}

TEST(StreamPrimitives, SubBlockTexts) {
    std::vector<std::string> texts;
    TMemoryStream a(Bytes{3, 'a', 'b', 'c', 0});
    // The same vector is passed to every read below, and each check expects only the new texts, so
    // reading must replace the contents rather than append.
    ReadSubBlockTexts(a, texts);
    EXPECT_THAT(texts, ElementsAre("abc"));
    // The sub-block holds 'a' and a NUL; the text ends at the NUL, and the last zero is the
    // terminator.
    TMemoryStream nul(Bytes{2, 'a', 0, 0});
    ReadSubBlockTexts(nul, texts);
    EXPECT_THAT(texts, ElementsAre("a"));
    // The end of the stream where a length byte is due counts as the terminator. Ending inside a
    // sub-block, as in the next stream with 2 of 5 bytes, throws.
    TMemoryStream unterminated(Bytes{3, 'a', 'b', 'c'});
    ReadSubBlockTexts(unterminated, texts);
    EXPECT_THAT(texts, ElementsAre("abc"));
    TMemoryStream cut(Bytes{5, 'a', 'b'});
    EXPECT_THROW(ReadSubBlockTexts(cut, texts), GIFException);

    TMemoryStream out;
    // An empty text writes nothing. Its length byte would be 0, which readers take as the end of
    // the chain.
    WriteSubBlockTexts(out, {"abc", ""});
    EXPECT_THAT(out.Bytes(), ElementsAre(3, 'a', 'b', 'c', 0));
    TMemoryStream longText;
    WriteSubBlockTexts(longText, {std::string(300, 'x')});
    // Two length bytes, 255 + 45 characters and the terminator make 303 bytes.
    EXPECT_EQ(longText.Bytes().size(), 1u + 255 + 1 + 45 + 1);
    longText.SetPosition(0);
    ReadSubBlockTexts(longText, texts);
    // Reading does not join the pieces again: one text of 300 comes back as two.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].size(), 255u);
    EXPECT_EQ(texts[1].size(), 45u);

    TMemoryStream empty;
    // At the end of the stream the result is 0, which the return value alone cannot tell from a
    // real zero byte.
    EXPECT_EQ(ReadOneByte(empty), 0);
}

}  // namespace
