// The operating system's part of a platform thread: who the calling thread is, and a
// priority step applied to a thread known by that id. One implementation per system
// (ThreadPosix.cpp, ThreadWin32.cpp).
#pragma once

#include <cstdint>

// The calling thread's id with the system; never 0.
int CurrentSystemThreadId();
// Failures (no privilege to raise it) leave the thread as it was. `step` is a valid
// TThreadPriority.
void ApplySystemPriority(int systemId, std::uint8_t step);
