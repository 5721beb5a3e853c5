/*
 * Answers where the program's file is, how long it has run and when the console asks it to end.
 * WatchTermination stores the request and installs one console handler, which runs the request on
 * a system thread; terminationMutex guards what the two share.
 */
#ifndef _WIN32
#error "ProcessWin32.cpp is the Windows implementation"
#endif

#include <windows.h>

#include <mutex>
#include <utility>

#include "platform/os/Process.h"
#include "platform/os/Win32Text.h"

namespace {

std::mutex terminationMutex;
std::function<void()> terminationRequest;
bool handlerInstalled = false;

// Called on a thread the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    const std::lock_guard lock(terminationMutex);
    if (!terminationRequest) return FALSE;
    // Runs with the mutex held, so WatchTermination waits for it to finish. The request must not
    // call WatchTermination itself, which would lock the same mutex twice.
    terminationRequest();
    return TRUE;
}

double FileTimeMilliseconds(const FILETIME& time) {
    ULARGE_INTEGER value{};
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 1e4;  // 100 ns units
}

}  // namespace

std::string ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that does not fit returns the full buffer size, so only a smaller length proves
        // it complete. Otherwise the buffer doubles: 260, 520, 1040.
        if (length < path.size()) {
            path.resize(length);
            return Narrowed(path);
        }
        path.resize(path.size() * 2);
    }
}

void WatchTermination(std::function<void()> request) {
    const std::lock_guard lock(terminationMutex);
    terminationRequest = std::move(request);
    // Installed once and kept; if that fails, the flag stays false and the next call tries again.
    if (!handlerInstalled) handlerInstalled = SetConsoleCtrlHandler(&OnConsoleEvent, TRUE) != 0;
}

double MonotonicMilliseconds() {
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

double MillisecondsSinceProcessStart() {
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    GetSystemTimeAsFileTime(&now);
    // Both are readings of the system's wall clock, so setting the clock in between shifts the
    // result.
    return FileTimeMilliseconds(now) - FileTimeMilliseconds(created);
}

// The Windows heap needs no cap: its threads share it.
void LimitMallocArenas() {}
