// The platform thread: created suspended, with a priority, a terminated
// mark that the body polls, an optional self-release when it ends, and a termination
// step that runs on the main thread through the hand-over.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/core/MainThread.h"

// Raised in a worker whose hand-over was cancelled before the main thread ran it.
class ThreadCancelled : public std::runtime_error {
public:
    ThreadCancelled() : std::runtime_error("hand-over cancelled") {}
};

// Lets the main thread drop a worker's queued hand-over. Once cancelled it stays
// cancelled: every later hand-over with it is refused at once.
struct THandOverToken {
    std::atomic<bool> Cancelled{false};
    // Set while the main thread runs a step handed over with this token.
    std::atomic<bool> Running{false};
};

// Main thread (or any thread): marks the token cancelled, takes its queued step (if any)
// off the queue and wakes its worker, which then raises ThreadCancelled.
void CancelHandOver(THandOverToken& token);

// The seven priority steps of the platform; normal is 3.
enum TThreadPriority : std::uint8_t {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical,
};

// A thread object is always created suspended: a base constructor cannot start a body
// whose object is not built yet. Resume starts it.
class TThread {
public:
    TThread() = default;
    // Marks the thread terminated, cancels its hand-over and waits for its end.
    // Never call it for a running thread that frees itself.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a suspended thread; does nothing when it already runs.
    void Resume();
    bool Suspended() const;
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    bool Finished() const { return finished_.load(); }
    // Waits for the body's end (not for a thread that frees itself).
    void WaitFor();

    // Recorded always; applied to the running thread as far as the system lets us.
    void SetPriority(std::uint8_t priority);
    std::uint8_t Priority() const { return priority_.load(); }

    // Ends the thread at once, safely: marks it terminated and killed, cancels its
    // pending hand-over, wakes it and joins it. A killed thread runs no further step,
    // no termination step, and does not free itself. Answers true when the thread has
    // ended and the caller now owns the object; false when it could not be joined
    // (the caller is running one of its steps), in which case it frees itself.
    bool Kill();
    bool Killed() const { return killed_.load(); }
    // True while the main thread runs one of this thread's handed-over steps: the thread
    // cannot end before that step returns, so nobody on the main thread may wait for it.
    bool StepRunning() const { return token_.Running.load(); }

    // Set before the thread starts.
    bool FreeOnTerminate = false;
    std::function<void(TThread*)> OnTerminate;

protected:
    virtual void Execute() = 0;
    // The hand-over with this thread's token.
    void Synchronize(const std::function<void()>& step);
    // Kill calls it to end a wait of the body early.
    virtual void WakeForKill() {}
    THandOverToken& Token() { return token_; }

private:
    void Run();
    void ApplyPriority();

    std::thread thread_;
    std::mutex stateLock_;
    bool started_ = false;
    bool selfFreeing_ = false;
    bool orphaned_ = false;  // killed from inside one of its steps: frees itself
    std::atomic<bool> terminated_{false};
    std::atomic<bool> killed_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::uint8_t> priority_{tpNormal};
    std::atomic<int> systemId_{0};
    THandOverToken token_;
};

// Joins the threads that have freed themselves. The main thread calls it now and then;
// it also runs at program exit, so no thread is left unjoined.
void JoinFinishedThreads();
// Threads started and not yet joined (tests: back to 0 once everything has ended).
std::size_t UnjoinedThreads();
// Threads started since the program began.
std::size_t StartedThreads();
