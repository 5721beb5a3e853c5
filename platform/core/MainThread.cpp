#include "platform/core/MainThread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/Thread.h"

namespace {

// One queued request: a step to run for a waiting worker, or a quit request.
struct HandOver {
    const std::function<void()>* Step = nullptr;  // nullptr: a quit request
    int ExitCode = 0;
    THandOverToken* Token = nullptr;
    std::exception_ptr Error;
    bool Done = false;
    bool Cancelled = false;
    // Each worker waits on its own: a step that finishes wakes its worker alone, not
    // every painter that has a step queued.
    std::condition_variable Finished;
};

struct Queue {
    std::mutex Mutex;
    std::deque<HandOver*> Items;
    std::mutex WakeMutex;
    std::function<void()> Wake;

    // Quit requests are owned by the queue; steps belong to their waiting workers.
    ~Queue() {
        for (HandOver* item : Items) {
            if (!item->Step) delete item;
        }
    }
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

std::atomic<std::thread::id> mainThreadId{};
// Main thread only: a quit request taken from the queue and not yet collected.
bool quitTaken = false;
int quitCode = 0;

void WakeMainThread() {
    Queue& q = TheQueue();
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(q.WakeMutex);
        wake = q.Wake;
    }
    if (wake) wake();
}

// Runs one taken item on the main thread and tells its worker.
void Serve(HandOver* item) {
    Queue& q = TheQueue();
    if (!item->Step) {
        quitTaken = true;
        quitCode = item->ExitCode;
        delete item;
        return;
    }
    if (item->Token) item->Token->Running.store(true);
    std::exception_ptr error;
    try {
        (*item->Step)();
    } catch (...) {
        error = std::current_exception();
    }
    if (item->Token) item->Token->Running.store(false);
    // Notified under the lock: once it is released the worker may return and take
    // the item, with its condition, away.
    std::lock_guard<std::mutex> lock(q.Mutex);
    item->Error = std::move(error);  // the worker alone owns it from here
    item->Done = true;
    item->Finished.notify_one();
}

HandOver* TakeFront() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.Mutex);
    if (q.Items.empty()) return nullptr;
    HandOver* item = q.Items.front();
    q.Items.pop_front();
    return item;
}

}  // namespace

void BindMainThread() {
    mainThreadId.store(std::this_thread::get_id());
}

bool IsMainThread() {
    return mainThreadId.load() == std::this_thread::get_id();
}

void RunOnMainThread(const std::function<void()>& step, THandOverToken* token) {
    if (IsMainThread()) {
        step();
        return;
    }
    Queue& q = TheQueue();
    HandOver item;
    item.Step = &step;
    item.Token = token;
    {
        std::lock_guard<std::mutex> lock(q.Mutex);
        if (token && token->Cancelled.load()) throw ThreadCancelled();
        q.Items.push_back(&item);
    }
    WakeMainThread();
    std::unique_lock<std::mutex> lock(q.Mutex);
    item.Finished.wait(lock, [&] { return item.Done || item.Cancelled; });
    if (item.Cancelled) throw ThreadCancelled();
    if (item.Error) std::rethrow_exception(item.Error);
}

void CancelHandOver(THandOverToken& token) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.Mutex);
    token.Cancelled.store(true);
    for (auto it = q.Items.begin(); it != q.Items.end();) {
        if ((*it)->Token == &token) {
            (*it)->Cancelled = true;
            (*it)->Finished.notify_one();
            it = q.Items.erase(it);
        } else {
            ++it;
        }
    }
}

bool ServeOneHandOver() {
    HandOver* item = TakeFront();
    if (!item) return false;
    Serve(item);
    return true;
}

bool ServeMainThreadQueue() {
    bool any = false;
    // Stop at a quit request so that the caller sees it before anything queued after it.
    while (HandOver* item = TakeFront()) {
        any = true;
        const bool quit = item->Step == nullptr;
        Serve(item);
        if (quit) break;
    }
    return any;
}

bool HandOverPending() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.Mutex);
    return !q.Items.empty();
}

void SetMainThreadWakeup(std::function<void()> wake) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.WakeMutex);
    q.Wake = std::move(wake);
}

void PostQuitRequest(int exitCode) {
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> lock(q.Mutex);
        auto* item = new HandOver;
        item->ExitCode = exitCode;
        q.Items.push_back(item);
    }
    WakeMainThread();
}

bool TakeQuitRequest(int* code) {
    if (!quitTaken) return false;
    quitTaken = false;
    if (code) *code = quitCode;
    return true;
}
