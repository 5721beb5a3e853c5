// Copying pictures and frames, and saving and loading them again. The three-frame fixture
// carries one of every block kind (loop, control, comment, unknown application block,
// local map, interlace), so a copy or round trip that drops any of them shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "GifLoader.h"
#include "tests/support/GifBytes.h"

using namespace giftest;
using ::testing::ElementsAre;

namespace {

// The fixture loads as four frames, not three: the trailing comment has no image after it, so the
// loader gives it an extension-only frame at index 3. The 300-byte comment in front of the second
// image is longer than the 255 bytes a sub-block can hold, so it is stored as 255 + 45. Tests
// below rely on both counts.
Bytes ThreeFrames() {
    return GifBuilder()
        .Header(4, 3, 4, "GIF89a", 1)
        .Loop(2)
        .Gce(1, true, 5, 2)
        .Image(0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2})
        .Comment({std::string(300, 'c')})
        .Image(1, 1, 2, 2, {3, 0, 1, 2}, 3, 8, true)
        .Gce(2, false, 9, 0)
        .Application("XYZWABCD1.0", {{1, 2, 3}, {4}})
        .Image(0, 0, 1, 1, {2})
        .Comment({"trailing"})
        .Trailer()
        .Build();
}

TEST(Copy, SelfAndNone) {
    auto loaded = Load(ThreeFrames());
    TGIFImage& picture = *loaded->Picture;
    // Copying a picture onto itself has to leave the frames alone. An implementation that empties
    // the receiver first would lose its own source here.
    picture.CopyFrom(&picture);
    EXPECT_EQ(picture.FrameCount(), 4);
    // A null source means "become empty" and is not an error.
    picture.CopyFrom(nullptr);
    EXPECT_TRUE(picture.IsEmptyPicture());
}

TEST(Copy, ReportsProgressAndChangesTakesOverTheSettingsAndDropsTheReceivers) {
    auto loaded = Load(ThreeFrames());
    TGIFImage& source = *loaded->Picture;
    delete source.FrameAt(3);  // three frames
    std::vector<std::pair<TProgressStage, int>> progress;
    source.OnProgress = [&](TPersistent*, TProgressStage stage, std::uint8_t percent, bool redraw, const TRect&,
                            const std::string& msg) {
        EXPECT_FALSE(redraw);
        EXPECT_EQ(msg, "Copying...");
        progress.emplace_back(stage, percent);
    };
    TGIFImage copy;
    int changes = 0;
    copy.OnChange = [&](TPersistent*) { ++changes; };
    copy.WarningHandler = [](TPersistent*, std::uint8_t, const std::string&) {};
    copy.SpeedPercent = 30;
    copy.CompressionKind = 1;
    copy.ReductionDepth = 4;
    source.PaintFlags = 0x064F;
    source.BackgroundFillColor = 0x123456;
    // Settings unlike the defaults a new picture starts with.
    source.PainterPriority = static_cast<std::uint8_t>(DefaultPainterPriority + 1);
    source.ReductionMethod = static_cast<std::uint8_t>(DefaultReductionMethod + 1);
    source.DitherKind = static_cast<std::uint8_t>(DefaultDitherKind + 1);
    copy.CopyFrom(&source);
    EXPECT_THAT(
        progress,
        ElementsAre(std::make_pair(TProgressStage::psStarting, 0), std::make_pair(TProgressStage::psRunning, 33),
                    std::make_pair(TProgressStage::psRunning, 67), std::make_pair(TProgressStage::psRunning, 100),
                    std::make_pair(TProgressStage::psEnding, 100)));
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(copy.WarningHandler);
    EXPECT_FALSE(copy.OnProgress);
    EXPECT_EQ(copy.SpeedPercent, 30);
    EXPECT_EQ(copy.CompressionKind, 1);
    EXPECT_EQ(copy.ReductionDepth, 4);
    EXPECT_EQ(copy.PaintFlags, 0x064F);
    EXPECT_EQ(copy.BackgroundFillColor, 0x123456u);
    EXPECT_EQ(copy.PainterPriority, source.PainterPriority);
    EXPECT_EQ(copy.ReductionMethod, source.ReductionMethod);
    EXPECT_EQ(copy.DitherKind, source.DitherKind);
}

TEST(Copy, IsIndependentOfTheSource) {
    auto loaded = Load(ThreeFrames());
    TGIFImage copy;
    copy.CopyFrom(loaded->Picture.get());
    const TGIFSubImage& sourceFirst = *loaded->Picture->FrameAt(0);
    // The indices are taken out as bytes of their own because the source is about to be freed.
    // After the reset, sourceFirst dangles and sourceControl serves only as an address to compare
    // with, not to be dereferenced.
    const Bytes firstIndices = IndicesOf(sourceFirst);
    TGIFExtension* sourceControl = sourceFirst.Control();
    loaded.reset();  // free the source

    ASSERT_EQ(copy.FrameCount(), 4);
    EXPECT_EQ(copy.PictureWidth(), 4);
    EXPECT_EQ(copy.GlobalColors()->Count(), 4);
    TGIFSubImage& first = *copy.FrameAt(0);
    EXPECT_EQ(IndicesOf(first), firstIndices);
    ASSERT_NE(first.Control(), nullptr);
    // The copy was made while the source was still alive, so its control block cannot have been
    // given the same address by reuse of freed memory. Equal pointers would mean a shared block.
    EXPECT_NE(static_cast<TGIFExtension*>(first.Control()), sourceControl);
    // Back pointers must lead to the new frame and picture. If they still named the source, they
    // would point into freed memory by now.
    EXPECT_EQ(first.Control()->OwnerFrame, &first);
    EXPECT_TRUE(first.IsTransparent());
    for (int i = 0; i < first.ExtensionItems->EntryCount(); ++i)
        EXPECT_EQ(first.ExtensionItems->ExtensionAt(i)->OwnerPicture, &copy);

    TGIFSubImage& second = *copy.FrameAt(1);
    EXPECT_TRUE(second.IsInterlaced());
    EXPECT_EQ(second.LocalColors()->Count(), 8);
    // An extension belongs to the image that follows it, so the long comment is entry 0 of the
    // second frame.
    auto* comment = dynamic_cast<TGIFCommentExtension*>(second.ExtensionItems->ExtensionAt(0));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->TextLines.size(), 2u);  // 255 + 45

    // The extension-only frame comes over as an empty frame without extensions.
    EXPECT_TRUE(copy.FrameAt(3)->IsEmptyFrame());
    // This differs from saving and loading, where the trailing comment survives. The empty-frame
    // check above would hold with the comment present too, so the entry count is what shows the
    // loss.
    EXPECT_EQ(copy.FrameAt(3)->ExtensionItems->EntryCount(), 0);
}

// Found by fuzzing: a 10-byte application block whose peeked eleventh byte makes
// "NETSCAPE2.0" is kept as unknown data, but written back as a looping block; the
// copy's re-reading then fails. It must fail cleanly.
TEST(Copy, ExtensionThatReadsDifferentlyWhenWrittenEndsTheCopyCleanly) {
    // Written back with a size of 11, the signature becomes "NETSCAPE2.0" and the last sub-block
    // {1, 5} is read as a loop count. Kind 1 needs two count bytes and only one is there, hence
    // the error expected below.
    Bytes block{0x21, 0xFF, 10, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    block.insert(block.end(), 48, 0x07);  // '0' was also the length of this sub-block
    block.insert(block.end(), {2, 1, 5, 0});
    auto loaded = Load(GifBuilder().Header(1, 1).Raw(block).Image(0, 0, 1, 1, {1}).Trailer().Build());
    ASSERT_EQ(loaded->Error, "");
    std::vector<int> ends;
    loaded->Picture->OnProgress = [&](TPersistent*, TProgressStage stage, std::uint8_t percent, bool, const TRect&,
                                      const std::string&) {
        if (stage == TProgressStage::psEnding) ends.push_back(percent);
    };
    TGIFImage copy;
    try {
        copy.CopyFrom(loaded->Picture.get());
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Invalid GIF data");
    }
    // After the failure the receiver holds no half-copied frames, the source has reported the end
    // once, at 0 percent, and no progress handler is left behind on the receiver.
    EXPECT_EQ(copy.FrameCount(), 0);
    EXPECT_THAT(ends, ElementsAre(0));
    EXPECT_FALSE(copy.OnProgress);
}

TEST(Copy, PictureSizeSetters) {
    auto loaded = Load(ThreeFrames());
    TGIFImage& picture = *loaded->Picture;
    int changes = 0;
    picture.OnChange = [&](TPersistent*) { ++changes; };
    picture.SetPictureWidth(4);
    EXPECT_EQ(changes, 0);
    try {
        picture.SetPictureHeight(2);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Image height too small for contained frames");
    }
    picture.SetPictureWidth(9);
    EXPECT_EQ(picture.PictureWidth(), 9);
    EXPECT_EQ(changes, 1);
    for (const int size : {-1, 0x10000, 70000}) {
        EXPECT_EQ(GIFErrorOf([&] { picture.SetPictureWidth(size); }), "Invalid logical screen size") << size;
        EXPECT_EQ(GIFErrorOf([&] { picture.SetPictureHeight(size); }), "Invalid logical screen size") << size;
    }
    EXPECT_EQ(picture.PictureWidth(), 9);
}

// Saves and loads again; the result must equal the original in everything the
// writer keeps.
void ExpectSameAfterRoundTrip(TGIFImage& original) {
    TMemoryStream saved;
    original.SaveToStream(saved);
    // Saving leaves the position at the end of the written bytes; without the rewind the load
    // would find nothing.
    saved.SetPosition(0);
    TGIFImage again;
    std::vector<std::string> warnings;
    again.WarningHandler = [&](TPersistent*, std::uint8_t, const std::string& m) { warnings.push_back(m); };
    again.LoadFromStream(saved);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // The reader must stop exactly where the writer did, with no bytes left over.
    EXPECT_EQ(saved.Position(), saved.Size());
    // The screen descriptor is 7 bytes in the file: two 16-bit sizes, the flags, the background
    // index and the aspect ratio.
    EXPECT_EQ(std::memcmp(&again.ScreenHeader->ScreenDescriptor, &original.ScreenHeader->ScreenDescriptor, 7), 0);
    EXPECT_EQ(again.GlobalColors()->Count(), original.GlobalColors()->Count());
    // Extension-only frames keep their extensions; the trailing one is saved too.
    ASSERT_EQ(again.FrameCount(), original.FrameCount());
    for (int i = 0; i < original.FrameCount(); ++i) {
        TGIFSubImage& a = *original.FrameAt(i);
        TGIFSubImage& b = *again.FrameAt(i);
        // Ten bytes cover the separator, four 16-bit values and the flags, so position, size and
        // interlacing are all compared.
        EXPECT_EQ(std::memcmp(&a.Descriptor(), &b.Descriptor(), 10), 0) << "frame " << i;
        EXPECT_EQ(IndicesOf(a), IndicesOf(b)) << "frame " << i;
        EXPECT_EQ(a.LocalColors()->Count(), b.LocalColors()->Count());
        if (a.LocalColors()->Count() > 0) {
            EXPECT_EQ(std::memcmp(a.LocalColors()->Data(), b.LocalColors()->Data(), 3u * a.LocalColors()->Count()), 0);
        }
        ASSERT_EQ(a.ExtensionItems->EntryCount(), b.ExtensionItems->EntryCount());
        for (int k = 0; k < a.ExtensionItems->EntryCount(); ++k) {
            // Extensions are compared through their written bytes, which works for every class
            // without a comparison for each.
            TMemoryStream x, y;
            a.ExtensionItems->ExtensionAt(k)->SaveToStream(x);
            b.ExtensionItems->ExtensionAt(k)->SaveToStream(y);
            EXPECT_EQ(x.Bytes(), y.Bytes());
        }
        EXPECT_EQ(a.IsTransparent(), b.IsTransparent());
    }
}

TEST(RoundTrip, LoadedPictureSavesAndLoadsTheSame) {
    auto loaded = Load(ThreeFrames());
    ExpectSameAfterRoundTrip(*loaded->Picture);
}

TEST(RoundTrip, BuiltPicturesOfEverySize) {
    // A fixed seed gives the same noise on every run, so a failing case can be repeated.
    std::mt19937 random(7);
    struct Case {
        int Width, Height, Colors;
        bool Noisy, Interlaced;
    };
    // Noise makes LZW fill its table with short strings, while bands give it long ones. The sizes
    // run from a single pixel to 60000 pixels of noise over 256 colours, and 257 needs both bytes
    // of the width field.
    const Case cases[] = {{1, 1, 2, true, false},       {3, 7, 4, true, true},       {64, 64, 16, false, false},
                          {300, 200, 256, true, false}, {257, 129, 256, true, true}, {1000, 100, 2, false, false},
                          {128, 128, 32, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << ", " << c.Colors << " colours"
                                        << (c.Noisy ? ", noise" : ", bands") << (c.Interlaced ? ", interlaced" : ""));
        TGIFImage picture;
        // Multiplying by 0x010101 puts i in all three channels, so index 255 becomes 0xFFFFFF.
        for (int i = 0; i < c.Colors; ++i) picture.GlobalColors()->AppendColor(static_cast<COLORREF>(i * 0x010101));
        auto* frame = new TGIFSubImage(&picture);
        picture.AddFrame(frame);
        // The rectangle has to be set before the indices are filled, since the loop below takes
        // its length from IndexCount().
        frame->SetFrameRect(0, 0, c.Width, c.Height);
        if (c.Interlaced) frame->SetInterlaced(true);
        // Bands are 97 pixels long and run on across row ends: with two colours, pixels 0 to 96
        // get 0, 97 to 193 get 1, and 194 starts again at 0.
        for (std::uint32_t p = 0; p < frame->IndexCount(); ++p)
            frame->Indices()[p] = static_cast<std::uint8_t>(c.Noisy ? random() % static_cast<unsigned>(c.Colors)
                                                                    : (p / 97) % static_cast<unsigned>(c.Colors));
        ExpectSameAfterRoundTrip(picture);
    }
}

}  // namespace
