#include "ui/qt/EventLoopWakeup.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/core/MainThread.h"

namespace {

void ServeOnMainThread() {
    ServeMainThreadQueue();
    // A quit request that got this far was not taken by a wait: it ends the program.
    int exitCode = 0;
    if (TakeQuitRequest(&exitCode)) QCoreApplication::exit(exitCode);
}

}  // namespace

void InstallEventLoopWakeup() {
    SetMainThreadWakeup([] {
        // invokeMethod with a queued connection is safe from any thread: it posts an event.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, &ServeOnMainThread, Qt::QueuedConnection);
        }
    });
}

void RemoveEventLoopWakeup() {
    SetMainThreadWakeup({});
}
