// The picture's draw entry: when a painter is made, kept, replaced or stopped.
#include "RenderFixtures.h"

namespace render_test {
namespace {

// Direct and Cached differ in gpDirectPaint alone: with it the painter targets the caller's
// canvas, without it the picture's own CachedBitmap.
constexpr TGIFPaintFlags Direct = gpAsync | gpTransparent | gpAnimate | gpLoop | gpDirectPaint;
constexpr TGIFPaintFlags Cached = gpAsync | gpTransparent | gpAnimate | gpLoop;
// Lies inside the 8 x 8 canvases with a margin of two, so tests can widen it by one column (Right
// 6 to 7) and still stay on the canvas.
const TRect Area{2, 2, 6, 6};

// Tests run on the main thread and decide when a painter moves on: Settle or ServeUntil serves its
// queued steps, and clock.AdvanceToNextDeadline() ends its frame delay. Watch must come before the
// first DrawPicture, otherwise the events of frame 0 are missing from Frames and Count.
class DrawEntryTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // Taken after the base set-up, so objects made there belong to the baseline and are not
        // counted as the test's own.
        gdiBefore_ = LiveGdiObjects();
    }
    // Every test frees what it made: no painter buffers, bitmaps or DCs stay behind.
    void TearDown() override {
        // The canvases and pictures are locals of the test body and are already destroyed here.
        // The base clean-up still has to run before the count, or whatever it releases would look
        // like a leak.
        AnimTest::TearDown();
        EXPECT_EQ(LiveGdiObjects(), gdiBefore_);
    }
    // Waits (a few seconds at most) until a painter has a step queued for the main
    // thread, which is left unserved.
    static bool AwaitHandOver() {
        // Real time, not the test clock: the test clock stands still here and could not end the
        // wait. Serving the queue in this loop would run the very step the caller wants left
        // pending.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!HandOverPending()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }
    std::size_t gdiBefore_ = 0;
};

TEST_F(DrawEntryTest, AOneFramePictureIsDrawnAtOnceAndNeverGetsAPainter) {
    for (TGIFPaintFlags flags : {Direct, Cached, TGIFPaintFlags(gpAnimate)}) {
        SCOPED_TRACE(flags);
        TTestCanvas canvas(8, 8, 0);
        auto picture = MakeTimedPicture({10}, flags);
        picture->DrawPicture(canvas.Canvas(), Area);
        // Checked right after the call with nothing served in between, so the frame must have been
        // drawn inside DrawPicture itself. Frame n shows Palette[n + 1] in these pictures.
        EXPECT_EQ(canvas.At(Area.Left, Area.Top), Palette[1]);
        EXPECT_EQ(PainterCount(*picture), 0u);
        EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
        EXPECT_FALSE(PictureRender(*picture).DrawActive);
    }
}

TEST_F(DrawEntryTest, WithoutAnimateOnlyFrameZeroIsDrawn) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, Direct & ~gpAnimate);
    picture->DrawPicture(canvas.Canvas(), Area);
    EXPECT_EQ(canvas.At(Area.Left, Area.Top), Palette[1]);
    EXPECT_EQ(PainterCount(*picture), 0u);
}

TEST_F(DrawEntryTest, AnEmptyRectangleStartsNothing) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10}, Direct);
    // Zero width (left 3, right 3); the next call has a bottom of 4 above its top of 5, a negative
    // height. Both must count as empty.
    picture->DrawPicture(canvas.Canvas(), TRect{3, 2, 3, 6});
    picture->DrawPicture(canvas.Canvas(), TRect{2, 5, 6, 4});
    EXPECT_EQ(PainterCount(*picture), 0u);
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
    EXPECT_EQ(canvas.At(3, 3), 0u);
}

TEST_F(DrawEntryTest, TheSameCanvasAndRectangleKeepThePainterAnotherCanvasReplacesIt) {
    TTestCanvas canvas(8, 8, 0);
    TTestCanvas other(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, Direct);
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(Settle(*picture));
    TGIFPainter* first = PictureRender(*picture).CurrentPainter;
    ASSERT_NE(first, nullptr);
    // A rectangle built anew with equal edges: the painter is kept because the values match, not
    // because the same object is passed.
    picture->DrawPicture(canvas.Canvas(), TRect{Area.Left, Area.Top, Area.Right, Area.Bottom});
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, first);
    EXPECT_EQ(PainterCount(*picture), 1u);
    EXPECT_EQ(canvas.At(Area.Left, Area.Top), Palette[1]);  // drawn by the painter, not the call

    picture->DrawPicture(other.Canvas(), Area);
    ASSERT_TRUE(Settle(*picture));
    EXPECT_EQ(PainterCount(*picture), 1u);
    EXPECT_EQ(PictureRender(*picture).CurrentPainter->TargetCanvas, &other.Canvas());
    // Starts are counted instead of comparing painter pointers, because a new painter may be given
    // the address of the one just freed.
    EXPECT_EQ(Count(Event::Start), 2);
    EXPECT_EQ(other.At(Area.Left, Area.Top), Palette[1]);
}

TEST_F(DrawEntryTest, AnotherRectangleStopsThePainterAndStartsAgainFromFrameZero) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10, 10}, Direct);
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    // Frame 0 is shown by the first Settle. Two advances then bring frames 1 and 2, and the Settle
    // after the loop lets frame 2 finish, so the painter is waiting out a delay when the rectangle
    // changes.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Settle(*picture));
        clock.AdvanceToNextDeadline();
    }
    ASSERT_TRUE(Settle(*picture));
    const std::uint32_t before = clock.Milliseconds();
    picture->DrawPicture(canvas.Canvas(), TRect{Area.Left, Area.Top, Area.Right + 1, Area.Bottom});
    ASSERT_TRUE(Settle(*picture));
    EXPECT_EQ(clock.Milliseconds(), before);  // the stop did not wait out the delay
    // 0, 1, 2 come from the first painter and the last 0 from its replacement, which does not
    // carry on at frame 3.
    EXPECT_EQ(Frames(Event::AfterPaint), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(Count(Event::Start), 2);
    // End marks an animation that ran to its last frame; a painter stopped halfway does not report
    // it.
    EXPECT_EQ(Count(Event::End), 0);
    EXPECT_EQ(PainterCount(*picture), 1u);
    EXPECT_EQ(PictureRender(*picture).CurrentPainter->TargetRect.Right, Area.Right + 1);
}

TEST_F(DrawEntryTest, AFiniteAnimationPlaysAgainOnTheNextRepaint) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10}, Direct);
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(RunToEnd(*picture));
    // With no current painter left, the next draw on the same canvas and rectangle cannot match an
    // old one and has to start afresh.
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
    EXPECT_EQ(canvas.At(Area.Left, Area.Top), Palette[2]);  // the last frame stays
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(RunToEnd(*picture));
    EXPECT_EQ(Frames(Event::AfterPaint), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(Count(Event::End), 2);
}

TEST_F(DrawEntryTest, WithoutDirectPaintTheFirstDrawWaitsForAFrameAndLaterDrawsCopyTheCache) {
    TTestCanvas canvas(8, 8, 0);
    TTestCanvas nested(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, Cached);
    Watch(*picture);
    // A repaint dispatched while the draw call waits draws nothing.
    auto record = PictureRender(*picture).PaintHandler;
    // The recording handler is kept and called first, otherwise the Paint events checked below
    // would be lost. The nested draw happens inside the outer DrawPicture, which serves the
    // painter's steps while it waits.
    PictureRender(*picture).PaintHandler = [&, record](TGIFPainter* p) {
        record(p);
        picture->DrawPicture(nested.Canvas(), Area);
    };
    picture->DrawPicture(canvas.Canvas(), Area);
    // No Settle is needed before these checks: the call returned only once frame 0 was in the
    // cache and copied to the canvas.
    EXPECT_EQ(Frames(Event::Paint), std::vector<int>{0});
    ASSERT_NE(PictureRender(*picture).CachedBitmap, nullptr);
    EXPECT_EQ(canvas.At(Area.Left, Area.Top), Palette[1]);
    EXPECT_EQ(nested.At(Area.Left, Area.Top), 0u);
    TGIFPainter* painter = PictureRender(*picture).CurrentPainter;
    ASSERT_NE(painter, nullptr);
    // The painter is tied to the cache and not to the caller's canvas, which is why a draw
    // elsewhere can keep it.
    EXPECT_EQ(painter->TargetCanvas, &PictureRender(*picture).CachedBitmap->Canvas());

    ASSERT_TRUE(Settle(*picture));
    clock.AdvanceToNextDeadline();
    ASSERT_TRUE(Settle(*picture));
    TTestCanvas second(8, 8, 0);
    // Both canvas and rectangle differ from the first draw. With gpDirectPaint either change would
    // replace the painter; here the cache is just copied again.
    picture->DrawPicture(second.Canvas(), MakeRect(0, 0, 8, 8));
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, painter);
    EXPECT_EQ(second.At(7, 7), Palette[2]);  // the cache shows frame 1 now, stretched
}

TEST_F(DrawEntryTest, TiledCacheIsRepeatedAtThePictureSize) {
    TTestCanvas canvas(30, 30, 0);
    auto picture = MakePalettedPicture(10, 10, Cached | gpTile);
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    bitmap.Canvas().SetBrushColor(Palette[2]);
    bitmap.Canvas().FillRect(TRect{0, 0, 10, 10});
    // One marked pixel in the bitmap's corner makes each tile countable on the canvas.
    SetBitmapPixel(bitmap.Handle(), 0, 0, Palette[4]);
    PictureRender(*picture).DrawCachedBitmap(canvas.Canvas(), TRect{0, 0, 25, 25}, bitmap);
    int corners = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (canvas.At(x, y) == Palette[4]) {
                ++corners;
                EXPECT_TRUE(x % 10 == 0 && y % 10 == 0) << x << ", " << y;
            }
    // Tiles start at 0, 10 and 20 in each direction, all below 25, which gives 3 x 3 = 9. The last
    // ones cover 20 to 29.
    EXPECT_EQ(corners, 9);
    EXPECT_EQ(canvas.At(29, 29), Palette[2]);  // the last tiles reach past the rectangle
}

TEST_F(DrawEntryTest, ChangingOrDestroyingAPictureStopsItsPaintersFirst) {
    auto source = MakeTimedPicture({20, 20}, Direct);
    TMemoryStream saved;
    source->SaveToStream(saved);
    const struct {
        const char* Name;
        // Each change gets the owning pointer by reference, so that "destroy" can reset it and
        // leave the test with an empty one.
        std::function<void(std::unique_ptr<TGIFImage>&)> Change;
    } cases[] = {
        {"destroy", [](std::unique_ptr<TGIFImage>& p) { p.reset(); }},
        {"clear", [](std::unique_ptr<TGIFImage>& p) { p->ClearPicture(); }},
        {"load",
         [&](std::unique_ptr<TGIFImage>& p) {
             // Saving leaves the stream at its end, so it must be rewound before it can be read.
             saved.SetPosition(0);
             p->LoadFromStream(saved);
         }},
        {"copy", [&](std::unique_ptr<TGIFImage>& p) { p->CopyFrom(source.get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        events.clear();
        TTestCanvas canvas(8, 8, 0);
        // The long first delay keeps the painter waiting on frame 0 when the change arrives. The
        // clock is not advanced in this test, so frame 1 can't become due by itself.
        auto picture = MakeTimedPicture({5000, 10, 10}, Direct);
        Watch(*picture);
        picture->DrawPicture(canvas.Canvas(), Area);
        ASSERT_TRUE(Settle(*picture));
        ASSERT_EQ(PainterCount(*picture), 1u);
        c.Change(picture);
        if (picture) {
            EXPECT_EQ(PainterCount(*picture), 0u);
            EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
        }
        // No step of the stopped painter runs any more.
        while (ServeMainThreadQueue()) {
        }
        // Queue and threads are emptied before the events are read, so that a late step would show
        // up as an extra AfterPaint or an End.
        JoinFinishedThreads();
        EXPECT_EQ(Frames(Event::AfterPaint), std::vector<int>{0});
        EXPECT_EQ(Count(Event::End), 0);
    }
}

TEST_F(DrawEntryTest, KillAsyncPaintersEndsThemAtOnceEvenWithAStepQueued) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, Direct);
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(Settle(*picture));
    clock.AdvanceToNextDeadline();
    // The painter now hands over frame 1's paint handler; leave it queued.
    ASSERT_TRUE(AwaitHandOver());
    // Read while the painter's thread still exists; a kill that joins it must lower the count by
    // exactly one.
    const std::size_t threads = UnjoinedThreads();
    PictureRender(*picture).KillAsyncPainters();
    EXPECT_EQ(UnjoinedThreads(), threads - 1);  // joined, not left behind
    EXPECT_FALSE(HandOverPending());
    EXPECT_EQ(PainterCount(*picture), 0u);
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
    // Had the queued step survived the kill, serving here would run it and add frame 1 to the
    // Paint events.
    while (ServeMainThreadQueue()) {
    }
    EXPECT_EQ(Frames(Event::Paint), std::vector<int>{0});
    EXPECT_EQ(Count(Event::End), 0);
}

TEST_F(DrawEntryTest, AQuitRequestMetWhileStoppingKillsThePaintersAndIsNotPostedAgain) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, Direct);
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(Settle(*picture));
    // Posted before the stop, so that StopPainters finds it while it waits for the painter to end.
    PostQuitRequest(5);
    PictureRender(*picture).StopPainters();
    EXPECT_EQ(PainterCount(*picture), 0u);
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
    while (ServeMainThreadQueue()) {
    }
    int code = 0;
    // The request was used up by the stop. This differs from a DrawPicture that meets one, which
    // posts it again.
    EXPECT_FALSE(TakeQuitRequest(&code));
}

// The stop for a new rectangle meets a quit request while the old painter's step is
// still queued: the old painter stays named until it has gone, no second one starts
// beside it, and the quit request is posted again.
TEST_F(DrawEntryTest, AQuitRequestMetWhileTheOldPainterStopsStartsNoNewOne) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, Direct);
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(Settle(*picture));
    TGIFPainter* old = PictureRender(*picture).CurrentPainter;
    clock.AdvanceToNextDeadline();
    // With its step queued and unserved, the old painter cannot finish, so the stop has something
    // to wait for when it meets the quit request.
    ASSERT_TRUE(AwaitHandOver());
    PostQuitRequest(9);
    picture->DrawPicture(canvas.Canvas(), TRect{Area.Left, Area.Top, Area.Right + 1, Area.Bottom});
    ASSERT_EQ(PainterCount(*picture), 1u) << "a second painter started beside the stopping one";
    // The pointer comparison is meaningful here because the old painter is still alive, as the
    // count of 1 shows.
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, old);
    int code = 0;
    ASSERT_TRUE(ServeUntil([&] { return TakeQuitRequest(&code); }));
    EXPECT_EQ(code, 9);
    // The old painter goes once the main thread serves its queue again; until then the picture has
    // to keep naming it.
    ASSERT_TRUE(ServeUntil([&] { return PainterCount(*picture) == 0; }));
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
    // The interrupted draw is dropped, not put off: no painter starts for the wider rectangle even
    // after the old one has gone.
    EXPECT_EQ(Count(Event::Start), 1);
}

TEST_F(DrawEntryTest, AQuitRequestMetWhileWaitingForTheFirstFrameIsPostedAgain) {
    TTestCanvas canvas(8, 8, 0);
    // Without gpDirectPaint the first draw waits for a frame, and that wait is where the quit
    // request turns up.
    auto picture = MakeTimedPicture({10, 10, 10}, Cached);
    PostQuitRequest(7);
    picture->DrawPicture(canvas.Canvas(), Area);
    EXPECT_EQ(canvas.At(Area.Left, Area.Top), 0u);  // nothing drawn
    // The flag has to be cleared on this early way out too, or the picture would go on looking as
    // if a draw were under way.
    EXPECT_FALSE(PictureRender(*picture).DrawActive);
    int code = 0;
    ASSERT_TRUE(ServeUntil([&] { return TakeQuitRequest(&code); }));
    EXPECT_EQ(code, 7);
}

TEST_F(DrawEntryTest, AHandlerThatClearsThePictureDoesNotWaitForItsOwnPainter) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, Direct);
    Watch(*picture);
    auto record = PictureRender(*picture).AfterPaintHandler;
    // Clearing from inside the painter's own step is the hard case: the painter waits for this
    // handler to return, so a handler that waited for the painter would hang both. Frame 0 passes
    // through, frame 1 triggers the clear.
    PictureRender(*picture).AfterPaintHandler = [&, record](TGIFPainter* p) {
        record(p);
        if (p->CurrentFrame == 1) picture->ClearPicture();
    };
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(RunToEnd(*picture));
    EXPECT_EQ(Frames(Event::AfterPaint), (std::vector<int>{0, 1}));
    EXPECT_EQ(picture->FrameCount(), 0);
    EXPECT_EQ(Count(Event::End), 0);
}

}  // namespace
}  // namespace render_test
