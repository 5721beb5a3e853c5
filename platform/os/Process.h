// The running program as the system sees it: its file, the ends it is asked for, its
// clocks and its allocator.
#pragma once

#include <functional>
#include <string>

// The program's own file, its full path in UTF-8.
std::string ProgramFile();

// Calls request (on a thread of its own, never inside a signal handler) whenever the
// system asks the program to end: SIGTERM and SIGINT (a session that logs out, a
// terminal's Ctrl+C), or on Windows a console's Ctrl+C, Ctrl+Break or close. Another call
// replaces the request; an empty one ends the calls (a request under way finishes first),
// and the signals are then ignored.
void WatchTermination(std::function<void()> request);

// A monotonic clock in milliseconds, and how long ago the system started this process
// (good to a clock tick; negative when unknown).
double MonotonicMilliseconds();
double MillisecondsSinceProcessStart();

// Two dozen painter threads each render a frame now and then: without a cap the C
// library would give each a malloc arena of its own, most of it idle resident memory.
void LimitMallocArenas();
