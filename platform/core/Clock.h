// Time: the millisecond clock, sleeping and the auto-reset wake event, behind one
// replaceable clock so that painter timing can be driven step by step in tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// An auto-reset event: a successful wait consumes the signal.
class TWaitableEvent {
public:
    virtual ~TWaitableEvent() = default;
    virtual void SetEvent() = 0;
    // timeoutMs < 0 waits without limit. Answers true when signalled, false when the time ran out.
    virtual bool WaitFor(int timeoutMs) = 0;
    // Waits until the clock reads tick (at once if it has). A wait to a fixed reading
    // keeps a schedule of readings exact: a wait of n ms from a reading would also wait
    // out the fraction of a millisecond the reading dropped, and those fractions add up.
    virtual bool WaitUntil(std::uint32_t tick) = 0;
};

class TClock {
public:
    virtual ~TClock() = default;
    // Milliseconds since an arbitrary start; wraps around like any 32-bit tick count.
    virtual std::uint32_t Milliseconds() = 0;
    // 0 (or less) only yields the processor.
    virtual void Sleep(int ms) = 0;
    virtual std::unique_ptr<TWaitableEvent> CreateEvent() = 0;
};

// The clock every timing user asks; the real one unless a test installed another.
TClock& CurrentClock();
// nullptr restores the real clock. Only while nobody waits on the clock being replaced.
void SetCurrentClock(TClock* clock);

std::uint32_t timeGetTime();
void Sleep(int ms);
// Not signalled, automatic reset.
std::unique_ptr<TWaitableEvent> CreateWakeEvent();

// The real clock, on std::chrono::steady_clock.
class TRealClock final : public TClock {
public:
    std::uint32_t Milliseconds() override;
    void Sleep(int ms) override;
    std::unique_ptr<TWaitableEvent> CreateEvent() override;
};

// A clock whose time moves only when told to: by Advance, or, with auto-advance on, as
// soon as the given number of threads all wait on it (time then jumps to the earliest
// deadline). Waiting threads block for real until their deadline is reached, so a test
// can let a painter run exactly to its next wait and look at what it asked for.
class TVirtualClock final : public TClock {
public:
    explicit TVirtualClock(std::uint32_t start = 1000);
    ~TVirtualClock() override;

    std::uint32_t Milliseconds() override;
    void Sleep(int ms) override;
    std::unique_ptr<TWaitableEvent> CreateEvent() override;

    // Test side.
    void Advance(int ms);
    // Moves to the earliest deadline of a blocked waiter; false when there is none.
    bool AdvanceToNextDeadline();
    std::size_t BlockedWaiters();
    // Earliest finite deadline among blocked waiters.
    std::optional<std::uint32_t> NextDeadline();
    // Blocks the caller (for real, at most realLimit) until at least n threads wait on the clock.
    bool WaitForBlocked(std::size_t n, std::chrono::milliseconds realLimit = std::chrono::seconds(10));
    // Every wait asked for, in milliseconds (-1 = without limit), oldest first; Sleep(0) is not a wait.
    std::vector<int> WaitLog();
    std::vector<int> TakeWaitLog();
    // 0 turns auto-advance off.
    void SetAutoAdvance(std::size_t participants);

private:
    class Event;
    struct Waiter {
        bool Finite = false;
        std::uint32_t Deadline = 0;
        Event* Source = nullptr;
    };
    // Blocks until woken (predicate true) or the deadline passed; answers the predicate.
    template <class Pred>
    bool BlockUntil(std::unique_lock<std::mutex>& lock, int timeoutMs, Event* source, Pred woken);
    bool IsBlocked(const Waiter& w) const;
    std::size_t BlockedLocked() const;
    void AutoAdvanceLocked();
    std::optional<std::uint32_t> NextDeadlineLocked() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint32_t now_;
    std::vector<Waiter*> waiters_;
    std::vector<int> waitLog_;
    std::size_t autoParticipants_ = 0;
};
