// Serving the main thread's hand-over queue in a test until a condition holds, with a
// real-time limit that turns a hang into a failure instead of a stuck test run.
#pragma once

#include <chrono>
#include <thread>

#include "platform/core/MainThread.h"

template <class Pred>
bool ServeUntil(Pred pred, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!ServeOneHandOver()) std::this_thread::yield();
    }
    return true;
}
