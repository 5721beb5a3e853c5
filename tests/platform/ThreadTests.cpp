// Worker threads: suspended starts, freeing on termination, joining, killing and
// priority. Each thread records what happened in a log that outlives it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/core/Thread.h"
#include "tests/support/ServeUntil.h"

namespace {

// Records what happened to it in a log that outlives it.
struct Log {
    // The counters and flags are atomic because workers write them while the test thread polls
    // them. Each test declares its Log before the Worker, or news the Worker, so that the
    // destructor can still write to it.
    std::atomic<int> bodyRuns{0};
    std::atomic<int> stepsRun{0};
    std::atomic<int> terminations{0};
    std::atomic<bool> terminatedOnMain{false};
    std::atomic<bool> bodyEndedBeforeTermination{false};
    std::atomic<bool> destroyed{false};
};

// A thread whose body is chosen by mode: return at once, hand over steps until terminated, or wait
// on an event. It reports to the Log by reference, since a thread that frees itself can no longer
// be asked.
class Worker : public TThread {
public:
    enum Mode { Quick, HandOverLoop, WaitOnEvent };
    Worker(Log& log, Mode mode) : log_(log), mode_(mode), event_(CreateWakeEvent()) {
        // Finished is sampled inside the termination step, which shows whether the body had
        // already ended by then.
        OnTerminate = [this](TThread*) {
            log_.terminations++;
            log_.terminatedOnMain = IsMainThread();
            log_.bodyEndedBeforeTermination = Finished();
        };
    }
    ~Worker() override { log_.destroyed = true; }
    std::function<void()> OnStep;  // runs inside each handed-over step

protected:
    void Execute() override {
        log_.bodyRuns++;
        if (mode_ == HandOverLoop) {
            // Terminated is looked at only between steps. Synchronize holds the worker until the
            // main thread deals with the step, so a test must keep serving for this loop to notice
            // the flag.
            while (!Terminated()) {
                Synchronize([this] {
                    log_.stepsRun++;
                    if (OnStep) OnStep();
                });
            }
        } else if (mode_ == WaitOnEvent) {
            event_->WaitFor(-1);
        }
    }
    // Sets the event that the WaitOnEvent body sleeps on. Without it, that body would not return
    // and Kill could not join the thread.
    void WakeForKill() override { event_->SetEvent(); }

private:
    Log& log_;
    Mode mode_;
    std::unique_ptr<TWaitableEvent> event_;
};

class ThreadTest : public ::testing::Test {
protected:
    // Takes the count of unjoined threads as a baseline, so TearDown judges only what this test
    // left behind.
    void SetUp() override {
        BindMainThread();
        startUnjoined_ = UnjoinedThreads();
    }
    // A thread that frees itself has no owner to join it, so finished threads are joined here
    // before the count is compared.
    void TearDown() override {
        JoinFinishedThreads();
        EXPECT_EQ(UnjoinedThreads(), startUnjoined_);
    }
    std::size_t startUnjoined_ = 0;
};

TEST_F(ThreadTest, CreatedSuspendedRunsOnlyWhenResumed) {
    Log log;
    {
        Worker w(log, Worker::Quick);
        EXPECT_TRUE(w.Suspended());
        EXPECT_EQ(log.bodyRuns, 0);
    }
    // Freed without ever running: no body, no termination step.
    EXPECT_EQ(log.bodyRuns, 0);
    EXPECT_EQ(log.terminations, 0);
}

TEST_F(ThreadTest, FreeOnTerminateRunsTheTerminationStepOnTheMainThreadThenFreesItself) {
    Log log;
    auto* w = new Worker(log, Worker::Quick);
    w->FreeOnTerminate = true;
    w->Resume();
    // Waits on the log and never touches w again, because the object may be deleted at any moment
    // after Resume.
    ASSERT_TRUE(ServeUntil([&] { return log.destroyed.load(); }));
    EXPECT_EQ(log.bodyRuns, 1);
    EXPECT_EQ(log.terminations, 1);
    EXPECT_TRUE(log.terminatedOnMain);
    EXPECT_TRUE(log.bodyEndedBeforeTermination);
}

TEST_F(ThreadTest, OwnedThreadIsJoinedByItsOwner) {
    Log log;
    {
        Worker w(log, Worker::HandOverLoop);
        w.Resume();
        EXPECT_FALSE(w.Suspended());
        ASSERT_TRUE(ServeUntil([&] { return log.stepsRun >= 3; }));
        w.Terminate();
        // Terminate only asks the loop to stop. The main thread has to go on serving so that a
        // step in progress can return and the termination step can run before the join.
        ASSERT_TRUE(ServeUntil([&] { return log.terminations == 1; }));
        w.WaitFor();
        EXPECT_TRUE(w.Finished());
    }
    EXPECT_TRUE(log.destroyed);
}

TEST_F(ThreadTest, DestroyingAThreadBlockedInAHandOverCancelsItInsteadOfDeadlocking) {
    Log log;
    {
        Worker w(log, Worker::HandOverLoop);
        w.Resume();
        // Ends with a step still queued, so the destructor at the closing brace runs on the very
        // thread the worker is waiting for. It has to cancel the step, and no termination step
        // follows.
        ASSERT_TRUE(ServeUntil([&] { return log.stepsRun >= 1 && HandOverPending(); }));
    }
    EXPECT_FALSE(HandOverPending());
    EXPECT_EQ(log.terminations, 0);
}

TEST_F(ThreadTest, KillCancelsThePendingStepAndJoinsWithoutTermination) {
    Log log;
    auto* w = new Worker(log, Worker::HandOverLoop);
    w->FreeOnTerminate = true;
    w->Resume();
    ASSERT_TRUE(ServeUntil([&] { return log.stepsRun >= 2 && HandOverPending(); }));
    // Steps run only on this thread, so the count cannot move between here and the check at the
    // end unless the cancelled step is served after all.
    const int stepsBefore = log.stepsRun;
    ASSERT_TRUE(w->Kill());
    EXPECT_TRUE(w->Killed());
    EXPECT_TRUE(w->Terminated());
    EXPECT_FALSE(HandOverPending());
    EXPECT_FALSE(log.destroyed);  // a killed thread never frees itself; we own it
    delete w;
    // Serves whatever is left in the queue, so a step that survived the kill would run now and
    // show up in the counts.
    while (ServeMainThreadQueue()) {
    }
    EXPECT_EQ(log.stepsRun, stepsBefore);
    EXPECT_EQ(log.terminations, 0);
}

TEST_F(ThreadTest, KillWakesABodyThatWaits) {
    Log log;
    Worker w(log, Worker::WaitOnEvent);
    w.OnTerminate = nullptr;
    w.Resume();
    // Makes sure the body has started before the kill; otherwise this would test the suspended
    // case instead.
    ASSERT_TRUE(ServeUntil([&] { return log.bodyRuns == 1; }));
    EXPECT_TRUE(w.Kill());
    EXPECT_TRUE(w.Finished());
}

TEST_F(ThreadTest, KillOfASuspendedThreadNeverStartsIt) {
    Log log;
    Worker w(log, Worker::Quick);
    EXPECT_TRUE(w.Kill());
    // Resume after a kill has no effect: the thread still counts as suspended and its body never
    // runs.
    w.Resume();
    EXPECT_TRUE(w.Suspended());
    EXPECT_EQ(log.bodyRuns, 0);
}

TEST_F(ThreadTest, KillFromInsideItsOwnStepLetsItFreeItself) {
    Log log;
    auto* w = new Worker(log, Worker::HandOverLoop);
    w->FreeOnTerminate = true;
    int killAnswer = -1;
    w->OnStep = [&] {
        // The guard makes only the first step call Kill. That call comes from the main thread
        // while the worker waits for this same step, so it cannot join and answers false, stored
        // as 0. The thread then ends after one step and frees itself, without a termination step.
        if (killAnswer == -1) killAnswer = w->Kill() ? 1 : 0;
    };
    w->Resume();
    ASSERT_TRUE(ServeUntil([&] { return log.destroyed.load(); }));
    EXPECT_EQ(killAnswer, 0);
    EXPECT_EQ(log.stepsRun, 1);
    EXPECT_EQ(log.terminations, 0);
}

TEST_F(ThreadTest, PriorityIsRecordedEvenWhenTheSystemRefusesIt) {
    Log log;
    Worker w(log, Worker::HandOverLoop);
    EXPECT_EQ(w.Priority(), tpNormal);
    // Set once before the thread runs and once while it is running; the value read back must be
    // the one last asked for in either case.
    w.SetPriority(tpLowest);
    w.Resume();
    ASSERT_TRUE(ServeUntil([&] { return log.stepsRun >= 1; }));
    w.SetPriority(tpTimeCritical);
    EXPECT_EQ(w.Priority(), tpTimeCritical);
    w.Terminate();
    // Finished is already true when the termination step runs, so the empty queue is asked for as
    // well before w goes out of scope.
    ASSERT_TRUE(ServeUntil([&] { return w.Finished() && !HandOverPending(); }));
}

}  // namespace
