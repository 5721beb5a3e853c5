// The picture model: defaults, frame geometry, ownership and warnings. Pictures are made
// in code, without a file, to reach states a reader would not produce.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GifLoader.h"
#include "tests/support/GifBytes.h"

using namespace giftest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Collects one picture's warnings in the order they arrive. The handler captures this, so a
// recorder has to stay where it was built for as long as the picture can warn. In the tests it is
// declared after the picture and dies first, which works because destroying a picture calls no
// handlers, as a test below checks.
struct Recorder {
    explicit Recorder(TGIFImage& picture) {
        picture.WarningHandler = [this](TPersistent* sender, std::uint8_t severity, const std::string& message) {
            // Applies to each warning recorded this way, so the tests that use a recorder check
            // the severity without naming it.
            EXPECT_EQ(severity, 1);
            senders.push_back(sender);
            messages.push_back(message);
        };
    }
    std::vector<TPersistent*> senders;
    std::vector<std::string> messages;
};

TEST(Model, NewPicture) {
    TGIFImage picture;
    EXPECT_EQ(picture.FrameCount(), 0);
    EXPECT_EQ(picture.PictureWidth(), 0);
    EXPECT_EQ(picture.GlobalColors()->Count(), 0);
    EXPECT_TRUE(picture.IsEmptyPicture());
    // With no frames there is nothing to derive a version from. This 0 is also why the save below
    // is refused.
    EXPECT_EQ(picture.RequiredVersion(), 0);
    EXPECT_EQ(picture.PaintFlags, 0x060F);
    EXPECT_EQ(picture.SpeedPercent, 100);
    EXPECT_EQ(picture.BackgroundFillColor, NoBackgroundFillColor);
    TMemoryStream out;
    try {
        picture.SaveToStream(out);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
    // The refusal comes before the first byte is written, so a failed save leaves no partial
    // header in the stream.
    EXPECT_EQ(out.Size(), 0);
    TGIFImage other;
    EXPECT_TRUE(picture.SameAs(&picture));
    // Two fresh pictures have equal defaults and still do not count as the same; a picture does
    // match itself.
    EXPECT_FALSE(picture.SameAs(&other));
}

TEST(Model, SetFrameRectSizesAndWarns) {
    TGIFImage picture;
    Recorder recorder(picture);
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    frame->SetFrameRect(0, 0, 40, 30);
    // The picture had no size, so the first frame sets it to 40 x 30. That growth is silent, while
    // the one below warns because it changes a screen that already had a size.
    EXPECT_EQ(picture.PictureWidth(), 40);
    EXPECT_EQ(picture.PictureHeight(), 30);
    EXPECT_THAT(recorder.messages, IsEmpty());
    EXPECT_EQ(frame->IndexCount(), 1200u);
    // The right edge moves to 30 + 40 = 70, past the screen's 40. The screen grows to 70 and the
    // frame keeps the place it was given; the height still fits, so no height warning is expected.
    frame->SetFrameRect(30, 0, 40, 30);
    EXPECT_THAT(recorder.messages,
                ElementsAre("Image width too small for contained frames", "Image exceeds Logical Screen size"));
    EXPECT_EQ(recorder.senders[0], frame);
    EXPECT_EQ(picture.PictureWidth(), 70);

    const std::uint8_t* before = frame->Indices();
    frame->SetFrameRect(1, 0, 40, 30);  // same size: same buffer
    EXPECT_EQ(frame->Indices(), before);
    // A marker in the first pixel: if it reads 0 after the resize, the pixels were cleared and not
    // carried over.
    frame->Indices()[0] = 5;
    frame->SetFrameWidth(39);
    EXPECT_EQ(frame->IndexCount(), 39u * 30u);
    EXPECT_EQ(frame->Indices()[0], 0);
    // The frame now starts at 1 and is 39 wide, so it needs 40 columns. A width of 39 would cut it
    // off and is refused, with the old width left in place.
    EXPECT_THROW(picture.SetPictureWidth(39), GIFException);
    EXPECT_EQ(picture.PictureWidth(), 70);
}

TEST(Model, ClearingAFramePastTheScreenWidensIt) {
    // Only a file can hold a frame past its screen: the reader keeps the frame as read.
    auto loaded = giftest::Load(giftest::GifBuilder()
                                    .Header(40, 30)
                                    .Image(30, 35, 20, 10, giftest::Bytes(200, 1), 2, 0, true)
                                    .Trailer()
                                    .Build());
    ASSERT_EQ(loaded->Error, "");
    TGIFImage& picture = *loaded->Picture;
    ASSERT_EQ(picture.FrameCount(), 1);
    ASSERT_EQ(picture.PictureWidth(), 40);
    // Drops whatever the load reported, so the list compared at the end comes from ClearFrame()
    // alone.
    loaded->Warnings.clear();
    TGIFSubImage* frame = picture.FrameAt(0);
    // Clearing takes the height to 0 first and the width after that. At height 0 the frame at (30,
    // 35) is still 20 wide, so the screen must reach 30 + 20 = 50 by 35 + 0 = 35. This is why the
    // height ends at 35 and not at 45.
    frame->ClearFrame();
    EXPECT_EQ(picture.PictureWidth(), 50);
    EXPECT_EQ(picture.PictureHeight(), 35);
    EXPECT_EQ(frame->FrameLeft(), 30);
    // The interlace bit of the descriptor outlives the clearing; only the size and the pixels go.
    EXPECT_EQ(frame->Descriptor().DescriptorFlags, 0x40);
    EXPECT_TRUE(frame->IsEmptyFrame());
    // Both come from the first step (height 0); the second (width 0) fits already.
    EXPECT_THAT(loaded->Messages(),
                ElementsAre("Image width too small for contained frames", "Image height too small for contained frames",
                            "Image exceeds Logical Screen size"));
}

TEST(Model, DestroyingAPictureCallsNoneOfItsReceivers) {
    // Freeing frames that reach past the screen warns and signals change; the handlers'
    // state here dies before the picture, as a caller's locals may (ASan sees any use).
    auto picture = std::make_unique<TGIFImage>();
    int calls = 0;
    {
        // Owned by the inner scope while the handlers keep a raw pointer to it. Once the scope
        // closes, a call to one of them would write to freed memory.
        auto state = std::make_unique<std::vector<std::string>>();
        picture->WarningHandler = [&calls, log = state.get()](TPersistent*, std::uint8_t, const std::string& message) {
            log->push_back(message);
            ++calls;
        };
        picture->OnChange = [&calls, log = state.get()](TPersistent*) {
            log->push_back("change");
            ++calls;
        };
        picture->OnProgress = [&calls, log = state.get()](TPersistent*, TProgressStage, std::uint8_t, bool,
                                                          const TRect&, const std::string& message) {
            log->push_back(message);
            ++calls;
        };
        TMemoryStream stream(GifBuilder().Header(40, 2).Image(50, 0, 2, 1, {1, 2}).Image(0, 9, 1, 1, {3}).Build());
        // Both frames lie outside the 40 x 2 screen, one at column 50 and one at row 9, so
        // removing them one by one has a reason to warn.
        picture->LoadFromStream(stream);
        ASSERT_EQ(picture->FrameCount(), 2);
        EXPECT_GT(calls, 0) << "the load itself reports progress";
    }
    // Forgets the calls made during the load; what is counted from here on comes from the
    // destruction.
    calls = 0;
    picture.reset();
    EXPECT_EQ(calls, 0);
}

TEST(Model, FramesLeaveTheirListWhenFreed) {
    TGIFImage picture;
    picture.AddFrame(new TGIFSubImage(&picture));
    auto* second = new TGIFSubImage(&picture);
    picture.AddFrame(second);
    // Deleting the frame directly makes it take itself out of the picture's list. The second frame
    // moves up to index 0, and index 1 is then out of range.
    delete picture.FrameAt(0);
    EXPECT_EQ(picture.FrameCount(), 1);
    EXPECT_EQ(picture.FrameAt(0), second);
    EXPECT_THROW(picture.FrameAt(1), EListError);
}

TEST(Model, AForeignFrameReportsToItsOwnPicture) {
    // Locals die in reverse order, so the owner outlives the taker. The frame held in the taker's
    // list points back to the owner, and that pointer must stay valid until the frame is gone.
    TGIFImage owner, taker;
    Recorder ownerWarnings(owner), takerWarnings(taker);
    auto* frame = new TGIFSubImage(&owner);
    // Being listed and being owned are separate: the frame joins this picture's list, but
    // OwnerPicture and the route of its warnings stay with the picture it was built for.
    taker.AddFrame(frame);
    EXPECT_EQ(taker.FrameCount(), 1);
    EXPECT_EQ(frame->OwnerPicture, &owner);
    frame->ReportWarning(1, "hello");
    EXPECT_THAT(ownerWarnings.messages, ElementsAre("hello"));
    EXPECT_THAT(takerWarnings.messages, IsEmpty());
    TGIFHeader notAFrame(&owner);
    // The list accepts frames only. Another kind of picture item is refused by an exception before
    // the count changes.
    EXPECT_EQ(GIFErrorOf([&] { taker.AddFrame(&notAFrame); }), "Object type not supported for operation");
    EXPECT_EQ(taker.FrameCount(), 1);
}

// A frame with rows but no columns has no pixels to hand out; the rows are checked first.
TEST(Model, RowsOfAFrameWithoutPixels) {
    TGIFImage picture;
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    // Three rows of no columns: row 0 exists but is empty, while row 3 is past the end. At 0 x 0
    // even row 0 is out of range, so its error changes from the first message to the second.
    frame->SetFrameRect(0, 0, 0, 3);
    EXPECT_EQ(GIFErrorOf([&] { frame->IndexRow(0); }), "Image is empty");
    EXPECT_EQ(GIFErrorOf([&] { frame->IndexRow(3); }), "Invalid pixel coordinates");
    frame->SetFrameRect(0, 0, 0, 0);
    EXPECT_EQ(GIFErrorOf([&] { frame->IndexRow(0); }), "Invalid pixel coordinates");
}

TEST(Model, VersionsAndColorBits) {
    TGIFImage picture;
    auto* plain = new TGIFSubImage(&picture);
    picture.AddFrame(plain);
    EXPECT_EQ(plain->ItemVersion(), 1);
    EXPECT_EQ(picture.RequiredVersion(), 1);
    plain->LocalColors()->AppendColor(1);
    plain->LocalColors()->AppendColor(2);
    plain->LocalColors()->AppendColor(3);
    // Three colours need 2 bits, since 1 bit gives only two. The resolution is held as one less
    // than the bits, hence 1.
    EXPECT_EQ(picture.MaxColorBits(), 2);
    EXPECT_EQ(picture.MaxColorResolution(), 1);
    // A comment extension belongs to the later GIF version, so adding one raises the version the
    // frame needs and, through it, that of the whole picture.
    plain->ExtensionItems->Append(new TGIFCommentExtension(plain));
    EXPECT_EQ(plain->ItemVersion(), 2);
    EXPECT_EQ(picture.RequiredVersion(), 2);
}

TEST(Model, ClearPictureKeepsSettings) {
    const auto loaded = Load(GifBuilder().Header(4, 4, 4, "GIF89a", 2).Image(0, 0, 4, 4, Bytes(16, 1)).Build());
    TGIFImage& picture = *loaded->Picture;
    picture.SpeedPercent = 50;
    picture.PaintFlags = 0x064F;
    picture.ClearPicture();
    EXPECT_TRUE(picture.IsEmptyPicture());
    EXPECT_EQ(picture.PictureWidth(), 0);
    EXPECT_EQ(picture.GlobalColors()->Count(), 0);
    EXPECT_EQ(picture.ScreenHeader->ScreenDescriptor.ScreenFlags, 0);
    // Clearing resets the screen's flags and size but not the background index, which keeps the 2
    // read from the file.
    EXPECT_EQ(picture.ScreenHeader->ScreenDescriptor.BackgroundIndex, 2);
    EXPECT_EQ(picture.SpeedPercent, 50);
    EXPECT_EQ(picture.PaintFlags, 0x064F);
    // The handler was installed by Loaded before the load; clearing the contents must not detach
    // it.
    EXPECT_TRUE(picture.WarningHandler);
}

}  // namespace
