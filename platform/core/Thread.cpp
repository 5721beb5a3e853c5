#include "platform/core/Thread.h"

#include <vector>

#include "platform/core/ThreadSystem.h"

namespace {

std::atomic<std::size_t> unjoined{0};
std::atomic<std::size_t> startedCount{0};
// Self-freeing threads past their last hand-over and not yet in the graveyard. Counted on
// the main thread (inside that hand-over), so that the graveyard can wait for them.
std::atomic<std::size_t> leaving{0};

void Join(std::thread& t) {
    t.join();
    unjoined.fetch_sub(1);
}

// Threads that freed themselves hand their std::thread here; the main thread joins them.
struct Graveyard {
    std::mutex Mutex;
    std::vector<std::thread> Threads;

    // Waits for those on their way in, then joins everyone buried so far. The list is
    // taken under the mutex: a thread may be adding itself at this very moment, also
    // when the program exits.
    void JoinAll() {
        // Those still on their way out are a few instructions from the graveyard.
        while (leaving.load() != 0) std::this_thread::yield();
        std::vector<std::thread> done;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            done.swap(Threads);
        }
        for (std::thread& t : done) Join(t);
    }
    ~Graveyard() { JoinAll(); }
};

Graveyard& Yard() {
    static Graveyard yard;
    return yard;
}

// An unknown step counts as normal.
std::uint8_t ValidStep(std::uint8_t priority) {
    return priority <= tpTimeCritical ? priority : static_cast<std::uint8_t>(tpNormal);
}

}  // namespace

TThread::~TThread() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        Terminate();
        CancelHandOver(token_);
        Join(thread_);
    }
}

void TThread::Resume() {
    if (IsMainThread()) JoinFinishedThreads();
    std::lock_guard<std::mutex> lock(stateLock_);
    if (started_ || killed_.load()) return;
    started_ = true;
    unjoined.fetch_add(1);
    startedCount.fetch_add(1);
    thread_ = std::thread(&TThread::Run, this);
}

bool TThread::Suspended() const {
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(stateLock_));
    return !started_;
}

void TThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) Join(thread_);
}

void TThread::SetPriority(std::uint8_t priority) {
    priority_.store(priority);
    if (!finished_.load()) ApplyPriority();
}

void TThread::ApplyPriority() {
    const int id = systemId_.load();
    // The step is recorded even where the system refuses it.
    if (id != 0) ApplySystemPriority(id, ValidStep(priority_.load()));
}

void TThread::Synchronize(const std::function<void()>& step) {
    RunOnMainThread(step, &token_);
}

void TThread::Run() {
    systemId_.store(CurrentSystemThreadId());
    ApplyPriority();
    try {
        Execute();
    } catch (...) {
        // The body's own error handling decides what it keeps; nothing may escape a thread.
    }
    finished_.store(true);
    std::size_t counted = 0;  // what this thread added to `leaving`
    if (!killed_.load() && (OnTerminate || FreeOnTerminate)) {
        try {
            Synchronize([this, &counted] {
                if (killed_.load()) return;
                if (FreeOnTerminate) {
                    leaving.fetch_add(1);
                    ++counted;
                }
                if (OnTerminate) OnTerminate(this);
            });
        } catch (...) {
            // Cancelled by a kill, or the step failed: the thread ends either way.
        }
    }
    bool freeSelf = false;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        freeSelf = (FreeOnTerminate && !killed_.load()) || orphaned_;
        if (orphaned_) ++counted;  // Kill counted it
        if (freeSelf) {
            selfFreeing_ = true;
            std::lock_guard<std::mutex> yardLock(Yard().Mutex);
            Yard().Threads.push_back(std::move(thread_));
        }
    }
    leaving.fetch_sub(counted);
    if (freeSelf) delete this;
}

bool TThread::Kill() {
    bool orphan = false;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (selfFreeing_) return false;
        killed_.store(true);
        terminated_.store(true);
        if (!started_) return true;
        if (token_.Running.load()) {
            // We are inside one of its steps, so it cannot end before we return: let it
            // free itself once it gets there.
            orphaned_ = true;
            orphan = true;
            leaving.fetch_add(1);
        }
    }
    CancelHandOver(token_);
    WakeForKill();
    if (orphan) return false;
    Join(thread_);
    return true;
}

void JoinFinishedThreads() {
    Yard().JoinAll();
}

std::size_t UnjoinedThreads() {
    return unjoined.load();
}

std::size_t StartedThreads() {
    return startedCount.load();
}
