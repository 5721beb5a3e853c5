// Painter timing, passes and handlers, driven step by step on the virtual clock.
#include <stdexcept>

#include "RenderFixtures.h"

namespace render_test {
namespace {

// Checks when painters show their frames, how many passes they make and which handlers they call,
// all in virtual milliseconds. A test builds a picture, usually lets Watch record the handler
// calls in events, starts painting with DrawPicture and then compares the recorded frames and
// times with the expected ones. Asynchronous painters run on their own thread and need the test to
// serve hand-overs and move the clock, while synchronous ones finish inside DrawPicture. Handlers
// that a test adds must be set after Watch, because Watch replaces all five.
constexpr TGIFPaintFlags AsyncFlags = gpAsync | gpAnimate | gpLoop | gpDirectPaint;
constexpr TGIFPaintFlags SyncFlags = gpAnimate | gpLoop | gpDirectPaint;
// As large as the 4 x 4 pictures and set inside the 8 x 8 canvases, which leaves a border that
// painting must not touch.
const TRect Area{2, 2, 6, 6};

class PainterTest : public AnimTest {
protected:
    // Plays the picture once through DrawPicture; a synchronous painter runs inside the call.
    void Play(TGIFImage& picture, TTestCanvas& canvas) {
        Watch(picture);
        const bool async = picture.PaintFlags & gpAsync;
        // A synchronous painter waits on this very thread, where nobody could move the clock
        // meanwhile, so the clock has to advance by itself. For an asynchronous one RunToEnd does
        // the advancing.
        clock.SetAutoAdvance(async ? 0 : 1);
        picture.DrawPicture(canvas.Canvas(), Area);
        if (async) {
            // A failed ASSERT leaves Play but not the test that called it, so callers still check
            // how many paints were recorded.
            ASSERT_TRUE(RunToEnd(picture));
        }
        EXPECT_EQ(PainterCount(picture), 0u);
    }
};

struct DelayCase {
    bool Async;
    int Speed;
    int Delay;  // of frame 0; -1: no graphic control extension
    int Gap;    // milliseconds between the paints of frames 0 and 1
};

TEST_F(PainterTest, DelaysFollowTheUnitTheLimitsAndTheSpeed) {
    // One delay unit lasts 12 ms, so delay 100 gives 1200 ms, and speed 200 halves that to 600.
    // Delay 0 or no extension counts as 10 units, and 1 or 2 are raised to 3, giving 36 ms.
    // Synchronous waits end at 12000 ms, which also stands in for speed zero or below;
    // asynchronous painting at negative speed doesn't wait.
    const DelayCase cases[] = {
        {true, 100, 0, 120},      {true, 100, -1, 120},   {true, 100, 1, 36},        {true, 100, 2, 36},
        {true, 100, 3, 36},       {true, 100, 100, 1200}, {true, 200, 100, 600},     {true, 50, 100, 2400},
        {true, 100, 5000, 60000}, {true, -5, 100, 0},     {false, 100, 5000, 12000}, {false, 100, 1000, 12000},
        {false, 100, 100, 1200},  {false, 100, 0, 120},   {false, 100, 1, 36},       {false, 200, 100, 600},
        {false, 0, 100, 12000},   {false, -5, 7, 12000},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "async " << c.Async << " speed " << c.Speed << " delay " << c.Delay);
        events.clear();
        TTestCanvas canvas(8, 8, 0);
        // The delay of the second frame plays no part in the measured gap, which lies between the
        // two paints.
        auto picture = MakeTimedPicture({c.Delay, 10}, c.Async ? AsyncFlags : SyncFlags);
        picture->SpeedPercent = c.Speed;
        Play(*picture, canvas);
        const auto times = Times(Event::AfterPaint);
        ASSERT_EQ(times.size(), 2u);
        EXPECT_EQ(static_cast<int>(times[1] - times[0]), c.Gap);
    }
}

TEST_F(PainterTest, FirstFrameComesAtOnceWithAsyncAndAfterOneUnitWithout) {
    {
        TTestCanvas canvas(8, 8, 0);
        auto picture = MakeTimedPicture({10, 10}, AsyncFlags);
        const std::uint32_t start = clock.Milliseconds();
        Play(*picture, canvas);
        EXPECT_EQ(Times(Event::AfterPaint).front(), start);
        // 10 units of 12 ms make the one wait between the two frames; after the last frame of the
        // only pass there is no further wait.
        EXPECT_EQ(clock.TakeWaitLog(), std::vector<int>{120});
    }
    {
        events.clear();
        TTestCanvas canvas(8, 8, 0);
        auto picture = MakeTimedPicture({10, 10}, SyncFlags);
        const std::uint32_t start = clock.Milliseconds();
        Play(*picture, canvas);
        EXPECT_EQ(Times(Event::AfterPaint).front(), start + 12);
        // The synchronous wait sleeps in slices of at most 100 ms.
        EXPECT_EQ(clock.TakeWaitLog(), (std::vector<int>{12, 100, 20}));
    }
}

TEST_F(PainterTest, HalfOfTheOverrunComesOffTheNextWait) {
    // A delay of 50 is 600 ms. An overrun of 20 takes off 10, leaving 590, and speed 200 halves
    // that result to 295, so the correction comes before the speed. Half of 15 is cut to 7, which
    // gives 593.
    const struct {
        int Speed;
        int Overrun;
        int Wait;
    } cases[] = {{100, 20, 590}, {200, 20, 295}, {100, 15, 593}, {100, 0, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.Speed << " overrun " << c.Overrun);
        TTestCanvas canvas(8, 8, 0);
        auto picture = MakeTimedPicture({50, 50, 50}, AsyncFlags);
        picture->SpeedPercent = c.Speed;
        // Each paint takes Overrun milliseconds.
        PictureRender(*picture).PaintHandler = [&](TGIFPainter*) { clock.Advance(c.Overrun); };
        // Play can't be used here, since its call of Watch would replace the PaintHandler that
        // makes the paints slow.
        picture->DrawPicture(canvas.Canvas(), Area);
        ASSERT_TRUE(RunToEnd(*picture));
        EXPECT_EQ(clock.TakeWaitLog(), (std::vector<int>{c.Wait, c.Wait}));
    }
}

TEST_F(PainterTest, SpeedZeroShowsTheFirstFrameThenWaitsUntilStopped) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, AsyncFlags);
    picture->SpeedPercent = 0;
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    // Settle returns once the painter is blocked on the clock. RunToEnd would fail here, because a
    // wait without limit, logged as -1, has no deadline to advance to.
    ASSERT_TRUE(Settle(*picture));
    EXPECT_EQ(Frames(Event::AfterPaint), std::vector<int>{0});
    EXPECT_EQ(clock.WaitLog(), std::vector<int>{-1});
    EXPECT_FALSE(clock.NextDeadline().has_value());
    const std::uint32_t before = clock.Milliseconds();
    // The painter must be gone when this call returns, with no time passed, no second frame
    // painted and no end handler called.
    PictureRender(*picture).StopPainters();
    EXPECT_EQ(PainterCount(*picture), 0u);
    EXPECT_EQ(clock.Milliseconds(), before);
    EXPECT_EQ(Frames(Event::AfterPaint), std::vector<int>{0});
    EXPECT_EQ(Count(Event::End), 0);
}

TEST_F(PainterTest, NegativeSpeedHasNoWakeEventAndNeverWaits) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, AsyncFlags);
    picture->SpeedPercent = -1;
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    {
        std::lock_guard<std::recursive_mutex> lock(PictureRender(*picture).PainterList.Lock);
        ASSERT_NE(PictureRender(*picture).CurrentPainter, nullptr);
        EXPECT_EQ(PictureRender(*picture).CurrentPainter->WakeEvent, nullptr);
    }
    // With no waits there is no deadline to advance to, so serving the hand-overs is enough to
    // bring the painter to its end.
    ASSERT_TRUE(ServeUntil([&] { return PainterCount(*picture) == 0; }));
    EXPECT_EQ(Frames(Event::AfterPaint), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(clock.WaitLog().empty());
    // 1000 is the time the fixture's clock starts at, so all three frames came without it moving.
    EXPECT_EQ(Times(Event::AfterPaint).back(), 1000u);
}

TEST_F(PainterTest, RequestStopDuringALongWaitEndsAtOnceWithoutPaintingAgain) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({5000, 10}, AsyncFlags);
    Watch(*picture);
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(Settle(*picture));
    EXPECT_EQ(clock.WaitLog(), std::vector<int>{60000});
    {
        std::lock_guard<std::recursive_mutex> lock(PictureRender(*picture).PainterList.Lock);
        PictureRender(*picture).CurrentPainter->RequestStop();
        PictureRender(*picture).CurrentPainter->RequestStop();  // harmless again
    }
    // Serving doesn't move the clock, so the painter can't end by its 60000 ms running out; it has
    // to be the stop request that wakes it.
    ASSERT_TRUE(ServeUntil([&] { return PainterCount(*picture) == 0; }));
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
    EXPECT_EQ(clock.Milliseconds(), 1000u);
    EXPECT_EQ(Frames(Event::AfterPaint), std::vector<int>{0});
    EXPECT_EQ(Count(Event::End), 0);
}

// One run of a three-frame picture. LoopCount is the total number of passes, so 2 paints 0, 1, 2
// twice, and later passes begin at LoopFrame: with frame 1 they paint 1, 2. A count of 0 is
// endless for an asynchronous painter but one pass for a synchronous one, unless gpLoopForever is
// set together with gpLoop.
struct PassCase {
    const char* Name;
    bool Async;
    TGIFPaintFlags Extra;    // added to the mode's flags
    TGIFPaintFlags Removed;  // taken from them
    int LoopFrame;           // frame carrying the looping extension, -1 for none
    int LoopCount;
    int EmptyFrame;  // index of an empty frame, -1 for none
    int StopAfter;   // paints after which a handler stops the painter, 0: never
    std::vector<int> Painted;
    bool Ended;  // EndPaintHandler fired
};

TEST_F(PainterTest, PassesFollowTheLoopCountTheFlagsAndTheLoopingFrame) {
    const PassCase cases[] = {
        {"count 2, async", true, 0, 0, 0, 2, -1, 0, {0, 1, 2, 0, 1, 2}, true},
        {"count 2, sync", false, 0, 0, 0, 2, -1, 0, {0, 1, 2, 0, 1, 2}, true},
        {"no extension, async", true, 0, 0, -1, 0, -1, 0, {0, 1, 2}, true},
        {"no extension, sync", false, 0, 0, -1, 0, -1, 0, {0, 1, 2}, true},
        {"count 0, sync: one pass", false, 0, 0, 0, 0, -1, 0, {0, 1, 2}, true},
        {"count 0, async: endless", true, 0, 0, 0, 0, -1, 8, {0, 1, 2, 0, 1, 2, 0, 1}, false},
        {"count 0, sync, forever", false, gpLoopForever, 0, 0, 0, -1, 7, {0, 1, 2, 0, 1, 2, 0}, false},
        {"count 2, async, forever", true, gpLoopForever, 0, 0, 2, -1, 7, {0, 1, 2, 0, 1, 2, 0}, false},
        {"no extension, sync, forever", false, gpLoopForever, 0, -1, 0, -1, 7, {0, 1, 2, 0, 1, 2, 0}, false},
        {"forever without loop", true, gpLoopForever, gpLoop, 0, 0, -1, 0, {0, 1, 2}, true},
        {"loop clear", true, 0, gpLoop, 0, 2, -1, 0, {0, 1, 2}, true},
        {"looping frame 1", true, 0, 0, 1, 2, -1, 0, {0, 1, 2, 1, 2}, true},
        {"looping frame 1, sync", false, 0, 0, 1, 2, -1, 0, {0, 1, 2, 1, 2}, true},
        {"empty frame ends the pass", true, 0, 0, 0, 2, 1, 0, {0, 0}, true},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.Name);
        events.clear();
        TTestCanvas canvas(8, 8, 0);
        auto picture = MakePalettedPicture(4, 4, ((c.Async ? AsyncFlags : SyncFlags) | c.Extra) & ~c.Removed);
        for (int i = 0; i < 3; ++i) {
            FrameDef def(0, 0, i == c.EmptyFrame ? 0 : 4, i == c.EmptyFrame ? 0 : 4);
            def.Fill = static_cast<std::uint8_t>(i + 1);
            def.Delay = 10;
            TGIFSubImage* frame = AddFrame(*picture, def);
            if (i == c.LoopFrame) AddLoop(*frame, c.LoopCount);
        }
        // A second looping extension later on is ignored.
        if (c.LoopFrame == 1) AddLoop(*picture->FrameAt(2), 5);
        Watch(*picture);
        // The cases with a limit are those that would go on without end; a synchronous one would
        // otherwise not return from DrawPicture.
        if (c.StopAfter > 0) {
            auto record = PictureRender(*picture).AfterPaintHandler;
            PictureRender(*picture).AfterPaintHandler = [&, record](TGIFPainter* p) {
                // Recording comes first so that the count includes the current paint: StopAfter 7
                // stops the painter right after its seventh.
                record(p);
                if (Count(Event::AfterPaint) == c.StopAfter) p->RequestStop();
            };
        }
        clock.SetAutoAdvance(c.Async ? 0 : 1);
        picture->DrawPicture(canvas.Canvas(), Area);
        if (c.Async) {
            ASSERT_TRUE(RunToEnd(*picture));
        }
        EXPECT_EQ(Frames(Event::AfterPaint), c.Painted);
        EXPECT_EQ(Count(Event::End), c.Ended ? 1 : 0);
        // The start handler belongs to the run, not to the pass, so further passes don't call it
        // again.
        EXPECT_EQ(Count(Event::Start), 1);
        EXPECT_EQ(PainterCount(*picture), 0u);
    }
}

TEST_F(PainterTest, WithoutAnimateAPainterShowsOneFrameAndEnds) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, gpAsync | gpLoop | gpLoopForever);
    Watch(*picture);
    // Creates the painter directly and stores it in CurrentPainter; it is then launched by a call
    // of its own. Without gpAnimate the two loop flags must have no effect.
    ASSERT_NE(PictureRender(*picture).StartPainter(&PictureRender(*picture).CurrentPainter, canvas.Canvas(),
                                                   picture->PaintFlags, Area),
              nullptr);
    PictureRender(*picture).CurrentPainter->Launch();
    ASSERT_TRUE(RunToEnd(*picture));
    EXPECT_EQ(Frames(Event::AfterPaint), std::vector<int>{0});
    EXPECT_EQ(Count(Event::End), 1);
    EXPECT_EQ(PictureRender(*picture).CurrentPainter, nullptr);
}

TEST_F(PainterTest, AnAfterPaintHandlerThatMovesCurrentFrameDecidesTheNextFrame) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10, 10}, AsyncFlags);
    Watch(*picture);
    auto record = PictureRender(*picture).AfterPaintHandler;
    PictureRender(*picture).AfterPaintHandler = [record](TGIFPainter* p) {
        record(p);
        // The value set here is itself the next frame to show and isn't stepped on again: after 0
        // comes 2, then 3 in the usual way.
        if (p->CurrentFrame == 0) p->CurrentFrame = 2;
    };
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(RunToEnd(*picture));
    EXPECT_EQ(Frames(Event::Paint), (std::vector<int>{0, 2, 3}));
    // Handler order within a run.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().What, Event::Start);
    // CurrentFrame is already -1 when the end handler runs. The event's own time is put in, so the
    // time isn't checked.
    EXPECT_EQ(events.back(), (Event{Event::End, -1, events.back().Time}));
}

TEST_F(PainterTest, DelayComesFromTheFirstControlBlockAndDisposalFromTheLast) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({5, 10}, AsyncFlags);
    // Frame 0 now has two control blocks, the first with delay 5 and disposal 0. The gap must be 5
    // x 12 = 60 ms, not the 600 of this block, while the disposal must be the 2 given here.
    AddControl(*picture->FrameAt(0), 50, 2, -1);
    std::vector<int> disposals;
    Watch(*picture);
    auto record = PictureRender(*picture).AfterPaintHandler;
    PictureRender(*picture).AfterPaintHandler = [&, record](TGIFPainter* p) {
        record(p);
        disposals.push_back(p->ThisDisposal);
        if (p->CurrentFrame == 0) {
            EXPECT_EQ(p->ComposeBuffer, nullptr);  // buffers follow the first block
        }
    };
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(RunToEnd(*picture));
    const auto times = Times(Event::AfterPaint);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[1] - times[0], 60u);
    EXPECT_EQ(disposals, (std::vector<int>{2, 0}));
}

TEST_F(PainterTest, AnErrorInAHandlerEndsTheRunWithoutTheEndHandler) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakeTimedPicture({10, 10, 10}, AsyncFlags);
    Watch(*picture);
    auto record = PictureRender(*picture).PaintHandler;
    PictureRender(*picture).PaintHandler = [record](TGIFPainter* p) {
        record(p);
        // Thrown after recording, so frame 1 appears among the paint events but not among the
        // after-paint ones, and frame 2 isn't reached.
        if (p->CurrentFrame == 1) throw std::runtime_error("handler failed");
    };
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(RunToEnd(*picture));
    EXPECT_EQ(Frames(Event::Paint), (std::vector<int>{0, 1}));
    EXPECT_EQ(Frames(Event::AfterPaint), std::vector<int>{0});
    EXPECT_EQ(Count(Event::End), 0);
}

TEST_F(PainterTest, PaintsLandOnTheTargetOnTheMainThread) {
    TTestCanvas canvas(8, 8, RGBColor(9, 9, 9));
    auto picture = MakeTimedPicture({10, 10}, AsyncFlags);
    std::vector<COLORREF> seen;
    std::vector<bool> onMain;
    PictureRender(*picture).AfterPaintHandler = [&](TGIFPainter* p) {
        // Read inside the handler to show that the frame's pixels are already on the canvas when
        // AfterPaintHandler is called.
        seen.push_back(canvas.At(Area.Left, Area.Top));
        onMain.push_back(IsMainThread() && p->HasPainted);
    };
    picture->DrawPicture(canvas.Canvas(), Area);
    ASSERT_TRUE(RunToEnd(*picture));
    EXPECT_EQ(seen, (std::vector<COLORREF>{Palette[1], Palette[2]}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    EXPECT_EQ(canvas.At(0, 0), RGBColor(9, 9, 9));  // outside the rectangle
    // Right and Bottom lie just outside the area: the last painted pixel is (5, 5), so (6, 6)
    // keeps the fill colour.
    EXPECT_EQ(canvas.At(Area.Right, Area.Bottom), RGBColor(9, 9, 9));
}

}  // namespace
}  // namespace render_test
