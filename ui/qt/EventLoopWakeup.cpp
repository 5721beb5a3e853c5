#include "ui/qt/EventLoopWakeup.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

#include "platform/core/MainThread.h"

namespace {

// A wake-up has been posted and has not yet begun to serve: steps queued meanwhile ride
// on it. Two dozen painters hand over their frames; one event per wake-up, not per step.
std::atomic<bool> wakePosted{false};

void ServeOnMainThread() {
    // Cleared before the queue is served: a step queued from here on is either served
    // below or posts a wake-up of its own.
    wakePosted.store(false);
    ServeMainThreadQueue();
    // A quit request that got this far was not taken by a wait: it ends the program.
    int exitCode = 0;
    if (TakeQuitRequest(&exitCode)) QCoreApplication::exit(exitCode);
    // Serving stops at a quit request; what was queued behind it needs a wake-up of its own.
    if (HandOverPending() && !wakePosted.exchange(true)) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &ServeOnMainThread, Qt::QueuedConnection);
    }
}

}  // namespace

void InstallEventLoopWakeup() {
    SetMainThreadWakeup([] {
        if (wakePosted.exchange(true)) return;
        // invokeMethod with a queued connection is safe from any thread: it posts an event.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, &ServeOnMainThread, Qt::QueuedConnection);
        } else {
            wakePosted.store(false);
        }
    });
}

void RemoveEventLoopWakeup() {
    SetMainThreadWakeup({});
    wakePosted.store(false);
}
