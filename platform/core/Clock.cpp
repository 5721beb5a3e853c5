/*
 * Sends timeGetTime, Sleep and CreateWakeEvent to the installed clock, or to the real one when
 * none is installed. A real event has its own mutex and condition; virtual events share those of
 * their clock. Virtual sleeps and event waits go through BlockUntil, which registers a waiter and
 * blocks until its event is set or now_ reaches its deadline. Moving now_ or setting a virtual
 * signal happens under mutex_ and is followed by a notify on changed_, since waiters recheck only
 * when woken. Functions ending in Locked expect mutex_ to be held.
 */
#include "platform/core/Clock.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace {

TRealClock theRealClock;
std::atomic<TClock*> installedClock{nullptr};

// Tick counts wrap; compare them by their signed distance.
bool Reached(std::uint32_t now, std::uint32_t deadline) {
    // With now = 5 and deadline = 0xFFFFFFFB the difference is 10, so the deadline counts as
    // reached although now is the smaller number. This holds while the two lie less than 2^31 ms
    // apart.
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

class RealEvent final : public TWaitableEvent {
public:
    void SetEvent() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A flag, not a count: two calls before a wait release one wait only.
            signalled_ = true;
        }
        cv_.notify_one();
    }

    bool WaitFor(int timeoutMs) override {
        std::unique_lock<std::mutex> lock(mutex_);
        auto signalled = [this] { return signalled_; };
        if (timeoutMs < 0) {
            cv_.wait(lock, signalled);
        } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled)) {
            return false;
        }
        signalled_ = false;
        return true;
    }

    bool WaitUntil(std::uint32_t tick) override {
        using std::chrono::milliseconds;
        const auto now = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        // Signed, so a tick already past gives a negative distance and the wait below ends at
        // once, still answering true if the event is set.
        const auto ahead = static_cast<std::int32_t>(tick - static_cast<std::uint32_t>(now.count()));
        // Built from the truncated reading, so it falls on a whole millisecond: at 5000.7 ms, tick
        // 5010 gives 5010.0, not 5010.7.
        const std::chrono::steady_clock::time_point deadline(now + milliseconds(ahead));
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_until(lock, deadline, [this] { return signalled_; })) return false;
        signalled_ = false;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

}  // namespace

TClock& CurrentClock() {
    // Pairs with the release store in SetCurrentClock, so a thread that sees the new pointer also
    // sees the clock fully constructed.
    TClock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : theRealClock;
}

void SetCurrentClock(TClock* clock) {
    installedClock.store(clock, std::memory_order_release);
}

std::uint32_t timeGetTime() {
    return CurrentClock().Milliseconds();
}
void Sleep(int ms) {
    CurrentClock().Sleep(ms);
}
std::unique_ptr<TWaitableEvent> CreateWakeEvent() {
    return CurrentClock().CreateEvent();
}

// ---------------------------------------------------------------------------

std::uint32_t TRealClock::Milliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void TRealClock::Sleep(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

std::unique_ptr<TWaitableEvent> TRealClock::CreateEvent() {
    return std::make_unique<RealEvent>();
}

// ---------------------------------------------------------------------------

// Shares the clock's mutex, so that advancing time and signalling are seen in one order.
class TVirtualClock::Event final : public TWaitableEvent {
public:
    explicit Event(TVirtualClock& clock) : clock_(clock) {}

    void SetEvent() override {
        {
            std::lock_guard<std::mutex> lock(clock_.mutex_);
            signalled_ = true;
        }
        // All waiters of the clock share this condition; notify_one could wake a thread waiting
        // for something else and leave this event's waiter asleep.
        clock_.changed_.notify_all();
    }

    bool WaitFor(int timeoutMs) override {
        std::unique_lock<std::mutex> lock(clock_.mutex_);
        const bool woken = clock_.BlockUntil(lock, timeoutMs, this, [this] { return signalled_; });
        if (woken) signalled_ = false;
        return woken;
    }

    bool WaitUntil(std::uint32_t tick) override {
        std::unique_lock<std::mutex> lock(clock_.mutex_);
        // A past tick must become 0, a mere poll; a negative value would make BlockUntil wait
        // without limit.
        const int left = std::max<std::int32_t>(0, static_cast<std::int32_t>(tick - clock_.now_));
        const bool woken = clock_.BlockUntil(lock, left, this, [this] { return signalled_; });
        if (woken) signalled_ = false;
        return woken;
    }

    bool signalled_ = false;  // under the clock's mutex

private:
    TVirtualClock& clock_;
};

TVirtualClock::TVirtualClock(std::uint32_t start) : now_(start) {}
TVirtualClock::~TVirtualClock() = default;

std::uint32_t TVirtualClock::Milliseconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

void TVirtualClock::Sleep(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    BlockUntil(lock, ms, nullptr, [] { return false; });
}

std::unique_ptr<TWaitableEvent> TVirtualClock::CreateEvent() {
    return std::make_unique<Event>(*this);
}

// Called with the clock's mutex held. A signal already set or a zero timeout returns before
// anything is logged or registered.
template <class Pred>
bool TVirtualClock::BlockUntil(std::unique_lock<std::mutex>& lock, int timeoutMs, Event* source, Pred woken) {
    if (woken()) return true;
    if (timeoutMs == 0) return false;
    waitLog_.push_back(timeoutMs < 0 ? -1 : timeoutMs);
    Waiter self;
    self.Finite = timeoutMs > 0;
    self.Deadline = now_ + static_cast<std::uint32_t>(std::max(timeoutMs, 0));
    self.Source = source;
    // The list points at a local of this call, so the entry must be erased before returning.
    waiters_.push_back(&self);
    changed_.notify_all();  // tests waiting for blocked threads
    // May move now_ to this waiter's own deadline; the wait below then returns without blocking.
    AutoAdvanceLocked();
    changed_.wait(lock, [&] { return woken() || (self.Finite && Reached(now_, self.Deadline)); });
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &self));
    // Asked afresh, so a signal that arrives together with the deadline still counts as woken.
    return woken();
}

// A waiter whose deadline has come or whose event is set is on its way out, not blocked.
bool TVirtualClock::IsBlocked(const Waiter& w) const {
    if (w.Finite && Reached(now_, w.Deadline)) return false;
    return !(w.Source && w.Source->signalled_);
}

std::size_t TVirtualClock::BlockedLocked() const {
    return static_cast<std::size_t>(
        std::count_if(waiters_.begin(), waiters_.end(), [this](const Waiter* w) { return IsBlocked(*w); }));
}

void TVirtualClock::AutoAdvanceLocked() {
    // With two participants due at 1016 and 1040, time jumps to 1016; the first then no longer
    // counts as blocked, so time stands still until it waits again.
    if (autoParticipants_ == 0 || BlockedLocked() < autoParticipants_) return;
    if (auto next = NextDeadlineLocked()) {
        if (!Reached(now_, *next)) now_ = *next;
        changed_.notify_all();
    }
}

std::optional<std::uint32_t> TVirtualClock::NextDeadlineLocked() const {
    std::optional<std::uint32_t> best;
    for (const Waiter* w : waiters_) {
        if (!w->Finite || !IsBlocked(*w)) continue;
        // Compared by signed distance, so 0xFFFFFFF0 comes before 0x10 across the wrap.
        if (!best || static_cast<std::int32_t>(w->Deadline - *best) < 0) best = w->Deadline;
    }
    return best;
}

void TVirtualClock::Advance(int ms) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += static_cast<std::uint32_t>(ms);
    }
    changed_.notify_all();
}

bool TVirtualClock::AdvanceToNextDeadline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto next = NextDeadlineLocked();
        if (!next) return false;
        if (!Reached(now_, *next)) now_ = *next;
    }
    changed_.notify_all();
    return true;
}

std::size_t TVirtualClock::BlockedWaiters() {
    std::lock_guard<std::mutex> lock(mutex_);
    return BlockedLocked();
}

std::optional<std::uint32_t> TVirtualClock::NextDeadline() {
    std::lock_guard<std::mutex> lock(mutex_);
    return NextDeadlineLocked();
}

bool TVirtualClock::WaitForBlocked(std::size_t n, std::chrono::milliseconds realLimit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting releases the mutex, which lets other threads register in BlockUntil; its notify
    // triggers the recount here.
    return changed_.wait_for(lock, realLimit, [&] { return BlockedLocked() >= n; });
}

std::vector<int> TVirtualClock::WaitLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitLog_;
}

std::vector<int> TVirtualClock::TakeWaitLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(waitLog_, {});
}

void TVirtualClock::SetAutoAdvance(std::size_t participants) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        autoParticipants_ = participants;
        // Enough threads may be blocked already, and none of them would trigger the check again.
        AutoAdvanceLocked();
    }
    changed_.notify_all();
}
