// Handing a step from a worker thread to the main thread and back: order, errors,
// cancelling and quitting. The test's own thread is the main thread and serves the queue
// itself, with a real-time limit so that a broken hand-over fails instead of hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/core/MainThread.h"
#include "platform/core/Thread.h"
#include "tests/support/ServeUntil.h"

namespace {

// These tests block worker threads in RunOnMainThread while the test's own thread, bound as the
// main thread in SetUp, decides when the queue is served. A test first waits with WaitUntil until
// a step is pending, then serves, cancels or posts a quit request, and joins the worker before it
// reads plain variables the step or worker wrote. Serving has to come before the join, because a
// worker whose step is neither served nor cancelled would never end.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override { BindMainThread(); }
    // The wake-up goes first because it captures counters on the finished test's stack. Draining
    // the queue and taking a leftover quit request then keep one test's state out of the next.
    void TearDown() override {
        SetMainThreadWakeup(nullptr);
        while (ServeMainThreadQueue()) {
        }
        int code = 0;
        TakeQuitRequest(&code);
    }

    // Polls without serving the queue, so a pending step is still pending when this returns. After
    // ten seconds it gives up with false, which the callers assert on.
    template <class Pred>
    static bool WaitUntil(Pred pred) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_F(HandOverTest, StepRunsOnTheMainThreadWhileTheWorkerWaits) {
    std::atomic<int> stage{0};
    bool ranOnMain = false;
    std::thread worker([&] {
        RunOnMainThread([&] { ranOnMain = IsMainThread(); });
        stage = 1;
    });
    ASSERT_TRUE(WaitUntil([] { return HandOverPending(); }));
    EXPECT_EQ(stage, 0);  // blocked until served
    EXPECT_TRUE(ServeOneHandOver());
    worker.join();
    EXPECT_EQ(stage, 1);
    EXPECT_TRUE(ranOnMain);
    // The one step was already served, so a second call finds nothing and says so.
    EXPECT_FALSE(ServeOneHandOver());
}

TEST_F(HandOverTest, OnTheMainThreadTheStepRunsDirectly) {
    int runs = 0;
    RunOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(HandOverPending());
}

TEST_F(HandOverTest, AnErrorOfTheStepIsRaisedAgainInTheWorker) {
    std::string caught;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            // The lambda runs on the main thread, yet the exception has to surface here, in the
            // worker's own try block.
            RunOnMainThread([] { throw std::out_of_range("frame 7"); });
        } catch (const std::out_of_range& e) {
            caught = e.what();
        }
        done = true;
    });
    ASSERT_TRUE(ServeUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(caught, "frame 7");
}

TEST_F(HandOverTest, CancelledStepNeverRunsAndTheWorkerIsReleased) {
    THandOverToken token;
    std::atomic<bool> ran{false};
    std::atomic<int> outcome{0};
    std::thread worker([&] {
        try {
            RunOnMainThread([&] { ran = true; }, &token);
            outcome = 1;
        } catch (const ThreadCancelled&) {
            outcome = 2;
        }
        // A cancelled token refuses every later hand-over at once.
        try {
            RunOnMainThread([&] { ran = true; }, &token);
        } catch (const ThreadCancelled&) {
            outcome = outcome + 10;
        }
    });
    ASSERT_TRUE(WaitUntil([] { return HandOverPending(); }));
    CancelHandOver(token);
    worker.join();
    EXPECT_FALSE(HandOverPending());
    EXPECT_FALSE(ran);
    // The first catch sets 2 and the second adds 10, giving 12. A first step that had been served
    // would have left 1 instead.
    EXPECT_EQ(outcome, 12);
}

TEST_F(HandOverTest, QueuingWakesTheEventLoop) {
    std::atomic<int> wakes{0};
    SetMainThreadWakeup([&] { ++wakes; });
    std::thread worker([] { RunOnMainThread([] {}); });
    ASSERT_TRUE(ServeUntil([&] { return wakes.load() == 1 && !HandOverPending(); }));
    worker.join();
    PostQuitRequest(0);
    // One wake came from the queued step and one from the quit request, so both kinds of entry
    // notify the loop.
    EXPECT_EQ(wakes, 2);
}

TEST_F(HandOverTest, QuitRequestTravelsInOrderAndStopsTheServingLoop) {
    int code = -1;
    EXPECT_FALSE(TakeQuitRequest(&code));
    std::atomic<int> wakes{0};
    SetMainThreadWakeup([&] { ++wakes; });
    std::atomic<int> served{0};
    std::thread first([&] { RunOnMainThread([&] { ++served; }); });
    // Each wait for the wake count fixes the queue order before the next entry is added: first
    // step, quit request, second step. Without it the two workers could queue in either order.
    ASSERT_TRUE(WaitUntil([&] { return wakes == 1; }));
    PostQuitRequest(3);
    std::thread second([&] { RunOnMainThread([&] { served += 10; }); });
    ASSERT_TRUE(WaitUntil([&] { return wakes == 3; }));

    EXPECT_TRUE(ServeMainThreadQueue());
    first.join();
    EXPECT_EQ(served, 1);  // stopped at the quit request
    EXPECT_TRUE(HandOverPending());
    EXPECT_TRUE(TakeQuitRequest(&code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(TakeQuitRequest(&code));
    // Taking the quit request has cleared the way, so this call reaches the second step and served
    // goes from 1 to 11.
    EXPECT_TRUE(ServeMainThreadQueue());
    second.join();
    EXPECT_EQ(served, 11);
}

}  // namespace
