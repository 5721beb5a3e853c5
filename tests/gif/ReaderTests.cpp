// Reading whole streams: signature, grouping of blocks into frames, damage. Streams are
// built block by block, so each damaged case differs from a good one in one place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "GifLoader.h"
#include "tests/support/GifBytes.h"

using namespace giftest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The signature may sit at offset 0 or at offset 4 and nowhere between or beyond: prefixes of
// three and five bytes fail. The letters GIF match in either case and the version after them is
// not checked, but GIX is refused.
TEST(Reader, SignatureIsFoundAtTheStartOrFourBytesIn) {
    struct Case {
        Bytes Prefix;
        std::string Signature;
        bool Loads;
    };
    const Case cases[] = {
        {{}, "GIF89a", true},           {{}, "gif87a", true},         {{}, "GIFxyz", true},
        {{1, 2, 3, 4}, "GIF89a", true}, {{1, 2, 3}, "GIF89a", false}, {{1, 2, 3, 4, 5}, "GIF89a", false},
        {{}, "GIX89a", false},
    };
    for (const Case& c : cases) {
        // Failures inside the loop would otherwise look alike, so the trace names the signature
        // and the prefix length.
        SCOPED_TRACE(testing::Message() << c.Signature << " after " << c.Prefix.size() << " bytes");
        Bytes bytes = c.Prefix;
        const Bytes body = GifBuilder().Header(2, 2, 4, c.Signature).Image(0, 0, 2, 2, {3, 2, 1, 0}).Trailer().Build();
        bytes.insert(bytes.end(), body.begin(), body.end());
        const auto loaded = Load(bytes);
        if (c.Loads) {
            EXPECT_EQ(loaded->Error, "");
            ASSERT_EQ(loaded->Picture->FrameCount(), 1);
            EXPECT_THAT(IndicesOf(*loaded->Picture->FrameAt(0)), ElementsAre(3, 2, 1, 0));
        } else {
            EXPECT_EQ(loaded->Error, "Invalid GIF signature");
            // A failed load puts the stream back where it started, so a caller can try another
            // reader on the same bytes.
            EXPECT_EQ(loaded->PositionAfter, 0);
        }
    }
}

TEST(Reader, HeaderAndGlobalTable) {
    const auto loaded = Load(GifBuilder().Header(7, 5, 8, "GIF89a", 3).Build());
    EXPECT_EQ(loaded->Error, "");
    EXPECT_THAT(loaded->Warnings, IsEmpty());  // the stream ends after the table: no frames, no warning
    TGIFImage& p = *loaded->Picture;
    EXPECT_EQ(p.PictureWidth(), 7);
    EXPECT_EQ(p.PictureHeight(), 5);
    EXPECT_EQ(p.GlobalColors()->Count(), 8);
    EXPECT_EQ(p.ScreenHeader->ScreenDescriptor.BackgroundIndex, 3);
    // Entry 3 of the table the builder writes is 3, 6, 9. The background colour is looked up
    // through the index given in the header, so this also shows that the table was read in order.
    EXPECT_EQ(p.ScreenBackgroundColor(), RGBColor(3, 6, 9));
    EXPECT_TRUE(p.IsEmptyPicture());
}

TEST(Reader, ExtensionsGroupWithTheImageThatFollows) {
    const Bytes bytes = GifBuilder()
                            .Header(4, 4)
                            .Loop(0)
                            .Gce(1, false, 10, 0)
                            .Image(0, 0, 2, 2, {0, 1, 2, 3})
                            .Raw({0, 0})  // zero bytes between blocks are skipped
                            .Gce(2, true, 20, 3)
                            .Image(1, 1, 3, 1, {3, 3, 1}, 2, 4)
                            .Comment({"the end"})
                            .Trailer()
                            .Build();
    const auto loaded = Load(bytes);
    ASSERT_EQ(loaded->Error, "");
    EXPECT_THAT(loaded->Warnings, IsEmpty());
    EXPECT_EQ(loaded->PositionAfter, static_cast<std::int64_t>(bytes.size()));
    TGIFImage& p = *loaded->Picture;
    // Two images and the comment after them. The loop and the first graphic control wait for the
    // first image, and the second control goes to the second.
    ASSERT_EQ(p.FrameCount(), 3);
    TGIFSubImage& first = *p.FrameAt(0);
    EXPECT_EQ(first.ExtensionItems->EntryCount(), 2);
    EXPECT_TRUE(first.ExtensionItems->ExtensionAt(0)->IsA(TGIFAppExtNSLoop::ClassInfo));
    // Control() hands out the very object in the extension list, not a copy, so a change through
    // either is seen by both.
    EXPECT_EQ(first.Control(), first.ExtensionItems->ExtensionAt(1));
    EXPECT_FALSE(first.IsTransparent());
    TGIFSubImage& second = *p.FrameAt(1);
    EXPECT_EQ(second.FrameRect(), MakeRect(1, 1, 3, 1));
    EXPECT_TRUE(second.IsTransparent());
    // A frame with a local table uses that one in place of the global table.
    EXPECT_EQ(second.EffectiveMap(), second.LocalColors());
    EXPECT_THAT(IndicesOf(second), ElementsAre(3, 3, 1));
    // A trailing comment forms a frame of its own, without an image.
    TGIFSubImage& last = *p.FrameAt(2);
    EXPECT_TRUE(last.IsEmptyFrame());
    EXPECT_EQ(last.ExtensionItems->EntryCount(), 1);
    EXPECT_EQ(p.RequiredVersion(), 2);
}

TEST(Reader, ExtensionOnlyStreamIsNotEmpty) {
    const auto loaded = Load(GifBuilder().Header(1, 1).Comment({"x"}).Trailer().Build());
    EXPECT_EQ(loaded->Picture->FrameCount(), 1);
    // Emptiness is judged by the frames and not by the pixels: a file that holds a comment and no
    // image still has something to keep.
    EXPECT_FALSE(loaded->Picture->IsEmptyPicture());
}

// The stray byte stands where a block type is expected, with no extension before it. The same
// value after an extension takes another path, shown in
// InvalidIntroducerAfterAnExtensionIsAWarning.
TEST(Reader, UnknownBlockEndsTheBlocksWithTwoWarnings) {
    const auto loaded = Load(GifBuilder().Header(2, 2).Image(0, 0, 2, 2, {0, 1, 2, 3}).Raw({0x99}).Trailer().Build());
    EXPECT_EQ(loaded->Error, "");
    EXPECT_EQ(loaded->Picture->FrameCount(), 1);
    ASSERT_EQ(loaded->Warnings.size(), 2u);
    EXPECT_EQ(loaded->Warnings[0].Message, "Unknown GIF block type");
    EXPECT_EQ(loaded->Warnings[0].Sender, "TGIFImageList");
    // A proper trailer follows the stray byte, yet the trailer is reported as well. The first
    // warning comes from the frame list and this one from the trailer.
    EXPECT_EQ(loaded->Warnings[1].Message, "Invalid Image trailer");
    EXPECT_EQ(loaded->Warnings[1].Sender, "TGIFTrailer");
}

TEST(Reader, DamageAfterAFrameEndsTheLoadWithAWarningAndKeepsTheFrames) {
    // The second descriptor is cut short: the load ends there as a file cut short does.
    const Bytes bytes = GifBuilder().Header(2, 2).Image(0, 0, 2, 2, {0, 1, 2, 3}).Raw({0x2C, 0, 0, 0}).Build();
    TMemoryStream stream(Bytes(3, 0xAA));
    // Moves to the end before writing, because the new bytes would otherwise overwrite the three
    // already there.
    stream.Seek(0, TSeekOrigin::End);
    stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Loading begins at the current position and not at byte 0. The three bytes are passed over by
    // this call; the search for a signature would not skip them.
    stream.SetPosition(3);
    TGIFImage picture;
    std::vector<std::string> warnings;
    picture.WarningHandler = [&](TPersistent* sender, std::uint8_t, const std::string& message) {
        warnings.push_back(std::string(sender->ClassName()) + ": " + message);
    };
    std::vector<std::pair<TProgressStage, int>> progress;
    picture.OnProgress = [&](TPersistent*, TProgressStage stage, std::uint8_t percent, bool, const TRect&,
                             const std::string&) { progress.emplace_back(stage, percent); };
    picture.LoadFromStream(stream);
    EXPECT_THAT(warnings, ElementsAre("TGIFImageList: Premature end of data"));
    // After damage that is tolerated the stream is left at its end, whereas a load that fails goes
    // back to where it began.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(picture.FrameCount(), 1);
    EXPECT_THAT(IndicesOf(*picture.FrameAt(0)), ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(picture.PictureWidth(), 2) << "the frame given up leaves the screen alone";
    ASSERT_FALSE(progress.empty());
    // The closing progress call arrives even though the load stopped early, so a display that
    // waits for it is not left hanging.
    EXPECT_EQ(progress.back(), std::make_pair(TProgressStage::psEnding, 100));

    // With no frame before it, damage still fails the load, back where it began.
    TMemoryStream first(GifBuilder().Header(2, 2).Raw({0x2C, 0, 0, 0}).Build());
    TGIFImage empty;
    try {
        empty.LoadFromStream(first);
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Premature end of data");
    }
    EXPECT_EQ(first.Position(), 0);
    // The frame that was begun does not stay behind in the picture when the load fails.
    EXPECT_EQ(empty.FrameCount(), 0);
}

TEST(Reader, FrameWithAnInvalidCodeSizeIsSkipped) {
    // Minimum code size 12, its data sub-blocks and terminator, between two good frames.
    const auto loaded = Load(GifBuilder()
                                 .Header(2, 2)
                                 .Image(0, 0, 2, 2, {0, 1, 2, 3})
                                 .Descriptor(0, 0, 2, 2)
                                 .Raw({12, 2, 0x44, 0x01, 0})
                                 .Image(0, 0, 2, 2, {3, 2, 1, 0})
                                 .Trailer()
                                 .Build());
    EXPECT_EQ(loaded->Error, "");
    EXPECT_THAT(loaded->Messages(), ElementsAre("Invalid LZW minimum code size"));
    // Asserted in two steps so that the first frame is compared even if the reader gives up at the
    // bad one. The exact count follows before the second index is used.
    ASSERT_GE(loaded->Picture->FrameCount(), 1);
    EXPECT_THAT(IndicesOf(*loaded->Picture->FrameAt(0)), ElementsAre(0, 1, 2, 3));
    ASSERT_EQ(loaded->Picture->FrameCount(), 2) << "the frame after it is read too";
    EXPECT_THAT(IndicesOf(*loaded->Picture->FrameAt(1)), ElementsAre(3, 2, 1, 0));
}

TEST(Reader, MemoryLimitIsAskedBeforeAnythingBigIsTaken) {
    // 65535 x 65535 declared in a few bytes: refused at once, naming the size.
    const auto huge = Load(GifBuilder().Header(1, 1).Image(0, 0, 65535, 65535, {0}).Build());
    // One byte per pixel makes 65535 * 65535 = 4294836225 bytes, which is 4095.9 MiB. The 512
    // bytes in use are the frame's own record, charged before its pixels are asked for.
    EXPECT_EQ(huge->Error,
              "Frame of 65535 x 65535 pixels needs 4095.9 MiB more than the 512 bytes in use, over the picture's "
              "memory limit of 256.0 MiB");
    // The record's charge is returned along with the refused frame.
    EXPECT_EQ(huge->Picture->Memory().Charged(), 0u);
    EXPECT_EQ(huge->Picture->PictureWidth(), 1) << "the refused frame leaves the screen alone";

    // The limit counts every frame of the picture; each frame here needs 400 bytes of
    // pixels and its record of 512.
    const Bytes three = GifBuilder()
                            .Header(20, 20)
                            .Image(0, 0, 20, 20, Bytes(400, 1))
                            .Image(0, 0, 20, 20, Bytes(400, 2))
                            .Image(0, 0, 20, 20, Bytes(400, 3))
                            .Trailer()
                            .Build();
    TGIFImage picture;
    // Two frames take 2 * (400 + 512) = 1824 bytes, and the third record brings that to 2336. Its
    // 400 bytes of pixels would make 2736, over 2500, so the refusal falls on the pixels and not
    // on the record.
    picture.Memory().SetLimit(2500);
    TMemoryStream stream(three);
    try {
        picture.LoadFromStream(stream);
        FAIL() << "no error";
    } catch (const EGIFMemoryLimit& e) {
        EXPECT_STREQ(e.what(),
                     "Frame of 20 x 20 pixels needs 400 bytes more than the 2336 bytes in use, over the picture's "
                     "memory limit of 2500 bytes");
    }
    // A refusal for memory is thrown even with finished frames present, unlike damaged data, which
    // becomes a warning. The two frames read before it stay in the picture.
    EXPECT_EQ(picture.FrameCount(), 2);
    EXPECT_EQ(picture.Memory().Charged(), 2 * 912u);
    // Exactly what three frames need, so reaching the limit is allowed. It also leaves no room for
    // the two frames of the failed load: the second load succeeds only if they are released first.
    picture.Memory().SetLimit(3 * 912);
    stream.SetPosition(0);
    picture.LoadFromStream(stream);
    EXPECT_EQ(picture.FrameCount(), 3);
    picture.ClearPicture();
    EXPECT_EQ(picture.Memory().Charged(), 0u) << "clearing gives everything back";

    // New pictures take the program-wide default.
    const std::uint64_t saved = DefaultMemoryLimit;
    // The default is read when a picture is constructed. It is put back at once so that other
    // tests in the same process are not affected, and the picture built in between keeps its 1000.
    DefaultMemoryLimit = 1000;
    TGIFImage limited;
    DefaultMemoryLimit = saved;
    EXPECT_EQ(limited.Memory().Limit(), 1000u);
}

TEST(Reader, DescriptorWithoutSizeTakesTheScreen) {
    // Only the width is 0 here, yet the frame takes both sides of the 3 x 2 screen, and six
    // indices are supplied to fill it.
    const auto loaded = Load(GifBuilder().Header(3, 2).Image(0, 0, 0, 2, {1, 1, 1, 1, 1, 1}).Trailer().Build());
    ASSERT_EQ(loaded->Picture->FrameCount(), 1);
    EXPECT_EQ(loaded->Picture->FrameAt(0)->FrameRect(), MakeRect(0, 0, 3, 2));
    EXPECT_THAT(loaded->Messages(), ElementsAre("Image exceeds Logical Screen size"));
    EXPECT_EQ(loaded->Warnings[0].Sender, "TGIFSubImage");

    // On a screen of 0 x 0 the frame stays 0 x 0: an empty frame, kept in its place.
    const auto empty = Load(GifBuilder().Header(0, 0).Image(0, 0, 0, 0, {}).Image(0, 0, 1, 1, {1}).Trailer().Build());
    ASSERT_EQ(empty->Error, "");
    ASSERT_EQ(empty->Picture->FrameCount(), 2);
    EXPECT_TRUE(empty->Picture->FrameAt(0)->IsEmptyFrame());
    EXPECT_EQ(empty->Picture->FrameAt(0)->FrameRect(), MakeRect(0, 0, 0, 0));
    EXPECT_EQ(empty->Picture->FrameAt(1)->FrameRect(), MakeRect(0, 0, 1, 1));
    // A frame past its screen is read without a warning, as FramesOutsideTheScreenStayAsRead
    // shows, so the single message belongs to the frame without a size.
    EXPECT_THAT(empty->Messages(), ElementsAre("Image exceeds Logical Screen size"));
}

TEST(Reader, FramesOutsideTheScreenStayAsRead) {
    const auto loaded = Load(GifBuilder().Header(40, 2).Image(50, 0, 2, 1, {1, 2}).Build());  // no trailer either
    EXPECT_THAT(loaded->Warnings, IsEmpty());
    EXPECT_EQ(loaded->Picture->PictureWidth(), 40);
    EXPECT_EQ(loaded->Picture->FrameAt(0)->FrameLeft(), 50);
}

TEST(Reader, InvalidIntroducerAfterAnExtensionIsAWarning) {
    // The 0x99 ends the extensions; the frame then reads its descriptor from there.
    const Bytes bytes = GifBuilder()
                            .Header(2, 1)
                            .Comment({"c"})
                            .Raw({0x99, 0, 0, 0, 0, 2, 0, 1, 0, 0})
                            .Raw(LiteralData(2, {2, 3}))
                            .Trailer()
                            .Build();
    // The ten raw bytes are a whole descriptor whose separator is replaced: left 0, top 0, width
    // 2, height 1 and no flags. Two correct pixels show that the reader did not lose its place by
    // a byte.
    const auto loaded = Load(bytes);
    EXPECT_EQ(loaded->Error, "");
    EXPECT_THAT(loaded->Messages(), ElementsAre("Invalid extension introducer"));
    EXPECT_EQ(loaded->Warnings[0].Sender, "TGIFExtensionList");
    ASSERT_EQ(loaded->Picture->FrameCount(), 1);
    EXPECT_THAT(IndicesOf(*loaded->Picture->FrameAt(0)), ElementsAre(2, 3));
}

TEST(Reader, TransparentFramesFillUndecodedPixelsWithTheTransparentIndex) {
    // A clear code, the literal 1 and the end code, 3 bits each: one pixel of data for a frame of
    // four, which leaves three to fill.
    Bytes data = CodeStream(2, {{4, 3}, {1, 3}, {5, 3}});
    const auto transparent =
        Load(GifBuilder().Header(2, 2).Gce(0, true, 0, 3).Descriptor(0, 0, 2, 2).Raw(data).Build());
    EXPECT_THAT(IndicesOf(*transparent->Picture->FrameAt(0)), ElementsAre(1, 3, 3, 3));
    // The control still names index 3, but its transparency flag is off. The fill is then 0, so it
    // is the flag that decides and not the presence of an index.
    const auto opaque = Load(GifBuilder().Header(2, 2).Gce(0, false, 0, 3).Descriptor(0, 0, 2, 2).Raw(data).Build());
    EXPECT_THAT(IndicesOf(*opaque->Picture->FrameAt(0)), ElementsAre(1, 0, 0, 0));
    // The stream ends right after the local table: all fill, and the cut is reported.
    const auto cut = Load(GifBuilder().Header(2, 1).Gce(0, true, 0, 2).Descriptor(0, 0, 2, 1, 4).Build());
    // No pixel was decoded, so both take the fill. The index 2 comes from the graphic control,
    // which was complete before the cut.
    EXPECT_THAT(IndicesOf(*cut->Picture->FrameAt(0)), ElementsAre(2, 2));
    EXPECT_THAT(cut->Messages(), ElementsAre("Premature end of data"));
}

TEST(Reader, ProgressReportsEachFrame) {
    const Bytes bytes =
        GifBuilder().Header(2, 2).Image(0, 0, 2, 2, {0, 1, 2, 3}).Image(0, 0, 2, 2, {3, 2, 1, 0}).Build();
    TGIFImage picture;
    std::vector<std::tuple<TProgressStage, int, bool, std::string>> seen;
    // The percentage is stored as an int because std::uint8_t would be printed as a character when
    // a comparison fails.
    picture.OnProgress = [&](TPersistent*, TProgressStage stage, std::uint8_t percent, bool redraw, const TRect& r,
                             const std::string& msg) {
        EXPECT_TRUE(r.IsEmpty());
        seen.emplace_back(stage, percent, redraw, msg);
    };
    TMemoryStream stream(bytes);
    picture.LoadFromStream(stream);
    // One call at the start, one for each of the two frames and one at the end. The redraw flag is
    // set only in the last.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_tuple(TProgressStage::psStarting, 0, false, std::string("Loading...")));
    EXPECT_EQ(std::get<0>(seen[1]), TProgressStage::psRunning);
    // The exact share of the first frame is left open; it just has to be below the 100 that the
    // second one reaches.
    EXPECT_LT(std::get<1>(seen[1]), std::get<1>(seen[2]));
    EXPECT_EQ(seen[2], std::make_tuple(TProgressStage::psRunning, 100, false, std::string("Loading...")));
    EXPECT_EQ(seen[3], std::make_tuple(TProgressStage::psEnding, 100, true, std::string("Loading...")));
}

TEST(Reader, CutAtEveryOffsetEndsCleanly) {
    const Bytes full = GifBuilder()
                           .Header(6, 4, 4)
                           .Loop(3)
                           .Gce(2, true, 7, 1)
                           .Comment({"hello"})
                           .Image(0, 0, 6, 4, Bytes(24, 2), 2, 0, true)
                           .Application("XYZWABCD1.0", {{1, 2, 3}})
                           .Image(1, 1, 2, 2, {0, 1, 2, 3}, 3, 8)
                           .Trailer()
                           .Build();
    // Runs from an empty stream up to and including the whole file. Load() catches GIFException
    // only, so an exception of another type at some offset fails the test.
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        const auto loaded = Load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        if (!loaded->Error.empty()) {
            EXPECT_EQ(loaded->PositionAfter, 0) << "cut at " << cut;
            // An invalid signature is not among the accepted errors: a file that stops inside its
            // signature must be reported as cut short, not as some other format.
            EXPECT_THAT(loaded->Error, ::testing::AnyOf("Premature end of data", "Unknown extension type"))
                << "cut at " << cut;
        }
    }
    EXPECT_EQ(Load(full)->Error, "");
}

// Where a frame's image data may be cut between whole pieces: before its minimum code
// size and before each sub-block's length, the terminator's included (the last entry).
struct DataBoundaries {
    // Position among the images of the file. It equals the picture's frame index only when no
    // frame consists of extensions alone, which the test checks by comparing the counts.
    int Frame;
    // Cutting at an offset keeps the bytes before it, so the byte at that offset is the first one
    // missing.
    std::vector<std::size_t> Offsets;
};

// Works for the global and the local table, whose flag bytes share this layout: the top bit says
// that a table follows and the low three bits give its size. Low bits of 1 mean 2 << 1 = 4
// colours, or 12 bytes. Without a table the offset comes back unchanged.
std::size_t SkipColorTable(std::size_t at, std::uint8_t flags) {
    return (flags & 0x80) ? at + 3 * (std::size_t{2} << (flags & 7)) : at;
}

// The layout of a well-formed file, walked block by block.
std::vector<DataBoundaries> ImageDataBoundaries(const Bytes& file) {
    std::vector<DataBoundaries> frames;
    // Six bytes of signature and seven of screen descriptor make 13, and the flags follow the two
    // sizes at offset 10.
    std::size_t at = SkipColorTable(13, file[10]);
    // Walks one chain of sub-blocks and leaves the shared offset just past its terminator. A
    // length of 3 at offset 50 records 50 and moves on to 54. Extensions pass a null pointer
    // because their boundaries are not wanted.
    auto subBlocks = [&](std::vector<std::size_t>* offsets) {
        for (;;) {
            if (offsets) offsets->push_back(at);
            // The checked access throws on a file that ends inside a chain, where plain indexing
            // would read past the buffer.
            const std::uint8_t length = file.at(at++);
            if (length == 0) return;
            at += length;
        }
    };
    // Stops at the trailer byte. Anything that is not an extension is taken for an image
    // descriptor, so stray or zero bytes between blocks would throw the walk off.
    while (file.at(at) != 0x3B) {
        if (file[at] == 0x21) {
            // Past the introducer and the label, an extension is a plain chain of sub-blocks
            // whatever its kind, its fixed first block included.
            at += 2;
            subBlocks(nullptr);
        } else {
            // The separator and eight bytes of position and size put the flags at offset 9 of the
            // descriptor, which is ten bytes long in all.
            at = SkipColorTable(at + 10, file.at(at + 9));
            // Records the offset of the minimum code size and steps over it, so that the chain
            // starts at the first length.
            DataBoundaries frame{static_cast<int>(frames.size()), {at++}};
            subBlocks(&frame.Offsets);
            frames.push_back(frame);
        }
    }
    return frames;
}

// A file that ends inside a frame's image data never passes for a whole one: one
// warning, the frames before it as they were, the frame itself decoded as far as its
// data goes and filled after that. Ending just before the terminator loses nothing.
TEST(Reader, CutInsideImageDataWarnsAtEverySubBlockBoundary) {
    // Binary mode keeps the bytes as they are; text mode may translate line ends on some platforms
    // and shift the offsets.
    std::ifstream in(std::string(ASSETS_GIF_DIR) + "/BILD25.gif", std::ios::binary);
    ASSERT_TRUE(in) << "assets/GIF/BILD25.gif";
    const Bytes full{std::istreambuf_iterator<char>(in), {}};
    const auto whole = Load(full);
    ASSERT_EQ(whole->Error, "");
    // The uncut file has to load without warnings, or the one expected below could not be put down
    // to the cut.
    ASSERT_THAT(whole->Warnings, IsEmpty());
    const auto frames = ImageDataBoundaries(full);
    // Ties the walk above to the reader: if they disagreed on the number of frames, the offsets
    // would be held against the wrong ones.
    ASSERT_EQ(static_cast<int>(frames.size()), whole->Picture->FrameCount());
    std::size_t cutsChecked = 0;
    for (const DataBoundaries& boundaries : frames) {
        const TGIFSubImage& wholeFrame = *whole->Picture->FrameAt(boundaries.Frame);
        const Bytes want = IndicesOf(wholeFrame);
        for (std::size_t cut : boundaries.Offsets) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << ", frame " << boundaries.Frame);
            const auto loaded = Load(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
            ASSERT_EQ(loaded->Error, "");
            // A frame whose descriptor was read counts even when not one byte of its image data is
            // left; those after the cut are absent.
            ASSERT_EQ(loaded->Picture->FrameCount(), boundaries.Frame + 1);
            for (int k = 0; k < boundaries.Frame; ++k)
                EXPECT_EQ(IndicesOf(*loaded->Picture->FrameAt(k)), IndicesOf(*whole->Picture->FrameAt(k)));
            const Bytes have = IndicesOf(*loaded->Picture->FrameAt(boundaries.Frame));
            ASSERT_EQ(have.size(), want.size());
            // At the last offset just the terminator is gone and all the data is there, so the
            // frame must be complete and no warning is due.
            if (cut == boundaries.Offsets.back()) {
                EXPECT_THAT(loaded->Warnings, IsEmpty()) << "only the terminator is missing";
                EXPECT_EQ(have, want);
                continue;
            }
            ++cutsChecked;
            ASSERT_EQ(loaded->Warnings.size(), 1u);
            EXPECT_EQ(loaded->Warnings[0].Message, "Premature end of data");
            EXPECT_EQ(loaded->Warnings[0].Severity, 1);
            // The same fill rule as in
            // TransparentFramesFillUndecodedPixelsWithTheTransparentIndex. The flag is tested
            // first because a frame without a graphic control has none to ask.
            const std::uint8_t fill = wholeFrame.IsTransparent() ? wholeFrame.Control()->TransparentIndex() : 0;
            // The first difference from the whole frame marks where decoding stopped at the
            // latest. With 5, 6, 0, 0 against 5, 6, 7, 8 it is position 2, and the rest must be
            // fill. Both ranges need the same length, which is asserted above.
            const auto decoded = std::mismatch(have.begin(), have.end(), want.begin()).first;
            EXPECT_TRUE(std::all_of(decoded, have.end(), [&](std::uint8_t i) { return i == fill; }))
                << "decoded " << (decoded - have.begin()) << " of " << have.size() << ", then not the fill";
        }
    }
    // A frame with a single sub-block adds two cuts, one before its code size and one before its
    // length. More than two per frame on average means that some cuts fell between two sub-blocks,
    // the case this test is for.
    EXPECT_GT(cutsChecked, 2 * frames.size()) << "the picture's frames span several sub-blocks";
}

}  // namespace

namespace {

// A frame read again from other bytes holds only what they say: extensions, local
// colours, transparency and indices of the first reading are gone, and the picture's
// memory ledger holds what a picture read from the second bytes alone holds.
TEST(Reader, AFrameReadAgainKeepsNothingOfItsFirstReading) {
    const auto loaded = Load(GifBuilder()
                                 .Header(8, 8)
                                 .Gce(0, true, 5, 1)
                                 .Comment({"first"})
                                 .Image(1, 1, 3, 2, {0, 1, 2, 3, 2, 1}, 2, 4)
                                 .Trailer()
                                 .Build());
    ASSERT_EQ(loaded->Error, "");
    TGIFSubImage& frame = *loaded->Picture->FrameAt(0);
    ASSERT_TRUE(frame.IsTransparent());
    // Built without a header, because a frame reads from its first block and not from the start of
    // a file.
    const Bytes second = GifBuilder().Image(0, 0, 2, 2, {3, 2, 1, 0}).Build();
    TMemoryStream stream(second);
    // Reads into a frame that is already in the picture. Its list position and the 8 x 8 screen
    // stay; its contents are replaced.
    frame.LoadFromStream(stream);

    EXPECT_EQ(frame.ExtensionItems->EntryCount(), 0);
    // The control belonged to the extension list just emptied, so a pointer left over from the
    // first reading would refer to a freed object.
    EXPECT_EQ(frame.Control(), nullptr);
    EXPECT_FALSE(frame.IsTransparent());
    EXPECT_EQ(frame.LocalColors()->Count(), 0);
    EXPECT_EQ(frame.FrameRect(), MakeRect(0, 0, 2, 2));
    EXPECT_THAT(IndicesOf(frame), ElementsAre(3, 2, 1, 0));
    // The same screen and the same image read in one go serve as the measure. Equal charges show
    // that the first reading's pixels were given back and the new ones were not counted twice.
    const auto direct = Load(GifBuilder().Header(8, 8).Image(0, 0, 2, 2, {3, 2, 1, 0}).Trailer().Build());
    EXPECT_EQ(loaded->Picture->Memory().Charged(), direct->Picture->Memory().Charged());
}

}  // namespace
