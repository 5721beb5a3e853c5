// TEMPORARY: stand-ins for the main-thread hand-over until its real implementation
// is merged. They keep the program runnable: no worker thread exists yet to hand
// anything over, so there is nothing to serve. Delete this file on that merge.
#include "platform/MainThread.h"

void BindMainThread() {}
bool ServeMainThreadQueue() {
    return false;
}
void SetMainThreadWakeup(std::function<void()>) {}
bool TakeQuitRequest(int*) {
    return false;
}
