// The hand-over to the main thread. A worker hands a step over and blocks until
// the main thread has run it; an error the step raises is raised again in the
// worker. The main thread serves the queue from its event loop (woken through the
// wake-up hook) and from every wait of the draw entry.
#pragma once

#include <functional>

// Call once on the main thread before any hand-over (main does, tests do).
void BindMainThread();
bool IsMainThread();

// Runs step on the main thread and waits for it. On the main thread it runs directly.
// cancelToken: a hand-over still queued whose token has been cancelled is dropped
// without running (ThreadCancelled is then thrown in the waiting worker).
struct THandOverToken;
void RunOnMainThread(const std::function<void()>& step, THandOverToken* token = nullptr);

// Main thread: runs every queued step; answers whether any ran.
bool ServeMainThreadQueue();
// Main thread: runs one queued step if there is one; answers whether one ran.
bool ServeOneHandOver();
bool HandOverPending();

// The desktop binding installs a hook that wakes its event loop when a step is queued
// (called from the worker's thread).
void SetMainThreadWakeup(std::function<void()> wake);

// A quit request travels through the same queue, so that the waits can see it.
void PostQuitRequest(int exitCode);
// Main thread: true once a quit request has been taken from the queue (exit code in *code).
bool TakeQuitRequest(int* code);
