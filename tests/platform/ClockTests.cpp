// The clocks: the virtual clock tests drive time by hand (sleeps, event waits, the tick
// count wrapping), the installed clock, and the real clock's events on short timeouts.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/Clock.h"

namespace {

TEST(VirtualClock, SleepEndsExactlyWhenTimeReachesTheDeadline) {
    TVirtualClock clock(500);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.Sleep(120);
        woke = true;
    });
    // The deadline counts from the moment the sleep begins, so advancing before the sleeper has
    // blocked would push it past 620.
    ASSERT_TRUE(clock.WaitForBlocked(1));
    EXPECT_EQ(clock.NextDeadline(), 620u);
    clock.Advance(119);
    // Still blocked: the one waiter has not reached its deadline.
    ASSERT_TRUE(clock.WaitForBlocked(1));
    EXPECT_FALSE(woke);
    clock.Advance(1);
    // Advance releases the sleeper, but the flag is set on the sleeper's own thread, so it is read
    // only after the join.
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(clock.Milliseconds(), 620u);
    EXPECT_EQ(clock.WaitLog(), std::vector<int>{120});
}

TEST(VirtualClock, SleepZeroOnlyYields) {
    TVirtualClock clock;
    clock.Sleep(0);
    // A negative sleep counts as zero. No other thread moves this clock, so a sleep that blocked
    // would hang the test.
    clock.Sleep(-5);
    EXPECT_TRUE(clock.WaitLog().empty());
    EXPECT_EQ(clock.BlockedWaiters(), 0u);
}

TEST(VirtualClock, EventWaitTimesOutOrIsWokenAndResetsItself) {
    TVirtualClock clock;
    auto event = clock.CreateEvent();
    // Signalled before the wait: consumed at once, no wait logged.
    event->SetEvent();
    EXPECT_TRUE(event->WaitFor(100));
    EXPECT_FALSE(event->WaitFor(0));  // auto-reset

    std::atomic<int> result{-1};
    std::thread waiter([&] { result = event->WaitFor(300) ? 1 : 0; });
    ASSERT_TRUE(clock.WaitForBlocked(1));
    clock.AdvanceToNextDeadline();
    waiter.join();
    EXPECT_EQ(result, 0);

    // A wait of -1 has no limit and therefore no deadline: there is nothing to jump to, and only
    // SetEvent can end it.
    std::thread forever([&] { result = event->WaitFor(-1) ? 1 : 0; });
    ASSERT_TRUE(clock.WaitForBlocked(1));
    EXPECT_FALSE(clock.NextDeadline().has_value());
    EXPECT_FALSE(clock.AdvanceToNextDeadline());
    event->SetEvent();
    forever.join();
    EXPECT_EQ(result, 1);
    // The earlier waits of 100 and 0 are missing because neither of them blocked.
    EXPECT_EQ(clock.TakeWaitLog(), (std::vector<int>{300, -1}));
    EXPECT_TRUE(clock.WaitLog().empty());
}

TEST(VirtualClock, DeadlinesSurviveTheTickCountWrapping) {
    TVirtualClock clock(0xFFFFFFF0u);
    std::thread sleeper([&] { clock.Sleep(40); });
    ASSERT_TRUE(clock.WaitForBlocked(1));
    // 0xFFFFFFF0 + 40 passes 2^32 and leaves 0x18, or 24. A plain comparison would find the start
    // already later than that and end the sleep at once. After the first advance of 20 the count
    // has wrapped to 4, and the sleeper must still be blocked.
    EXPECT_EQ(clock.NextDeadline(), 0x18u);
    clock.Advance(20);
    ASSERT_TRUE(clock.WaitForBlocked(1));
    clock.Advance(20);
    sleeper.join();
    EXPECT_EQ(clock.Milliseconds(), 0x18u);
}

TEST(VirtualClock, AutoAdvanceJumpsWhenEveryParticipantWaits) {
    TVirtualClock clock(0);
    // The one participant is this test's thread, so its own wait is enough to make the clock jump.
    clock.SetAutoAdvance(1);
    clock.Sleep(250);  // returns without any other thread moving time
    EXPECT_EQ(clock.Milliseconds(), 250u);
    auto event = clock.CreateEvent();
    EXPECT_FALSE(event->WaitFor(40));
    EXPECT_EQ(clock.Milliseconds(), 290u);
}

TEST(CurrentClock, InstalledClockServesTheFreeFunctionsUntilRemoved) {
    TVirtualClock clock(4242);
    SetCurrentClock(&clock);
    EXPECT_EQ(timeGetTime(), 4242u);
    auto event = CreateWakeEvent();
    event->SetEvent();
    EXPECT_TRUE(event->WaitFor(-1));
    // The installed clock is a local of this test, so it has to be removed before it goes out of
    // scope.
    SetCurrentClock(nullptr);
    EXPECT_EQ(&CurrentClock(), &CurrentClock());
    EXPECT_NE(dynamic_cast<TRealClock*>(&CurrentClock()), nullptr);
}

TEST(RealClock, EventAnswersSignalledAndTimeoutWithoutWaitingLong) {
    TRealClock clock;
    auto event = clock.CreateEvent();
    EXPECT_FALSE(event->WaitFor(0));
    event->SetEvent();
    EXPECT_TRUE(event->WaitFor(-1));
    EXPECT_FALSE(event->WaitFor(1));
    std::thread setter([&] { event->SetEvent(); });
    // Either thread may get there first: a signal set early stays until a wait consumes it.
    EXPECT_TRUE(event->WaitFor(-1));
    setter.join();
}

// A wait to a reading ends once the clock reads it, never before; a signal ends it
// sooner, and a reading already passed does not wait.
TEST(RealClock, EventWaitsUntilAReadingOrASignal) {
    TRealClock clock;
    auto event = clock.CreateEvent();
    const std::uint32_t start = clock.Milliseconds();
    for (std::uint32_t tick = start + 3; tick <= start + 15; tick += 3) {
        EXPECT_FALSE(event->WaitUntil(tick));
        EXPECT_GE(static_cast<std::int32_t>(clock.Milliseconds() - tick), 0) << "woke before " << tick - start;
    }
    EXPECT_FALSE(event->WaitUntil(start));
    event->SetEvent();
    EXPECT_TRUE(event->WaitUntil(start + 60000));
    std::thread setter([&] { event->SetEvent(); });
    EXPECT_TRUE(event->WaitUntil(clock.Milliseconds() + 60000));
    setter.join();
}

// The virtual clock's wait to a reading is a wait for what is left of the time.
TEST(VirtualClock, WaitUntilAReadingWaitsWhatIsLeft) {
    TVirtualClock clock(1000);
    auto event = clock.CreateEvent();
    std::thread waiter([&] { EXPECT_FALSE(event->WaitUntil(1040)); });
    ASSERT_TRUE(clock.WaitForBlocked(1));
    clock.Advance(40);
    waiter.join();
    EXPECT_FALSE(event->WaitUntil(1030));
    EXPECT_EQ(clock.WaitLog(), std::vector<int>{40});
}

}  // namespace
