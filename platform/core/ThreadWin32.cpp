/*
 * Win32 side of a platform thread: reports its system id and sets its priority through a briefly
 * opened handle.
 */
#include <windows.h>

#include "platform/core/ThreadSystem.h"

int CurrentSystemThreadId() {
    // Windows thread ids are small multiples of four, never 0.
    return static_cast<int>(GetCurrentThreadId());
}

void ApplySystemPriority(int systemId, std::uint8_t step) {
    // Indexed by step unchecked, so the order must match TThreadPriority: step 3 gives
    // THREAD_PRIORITY_NORMAL.
    static constexpr int levels[] = {
        THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,  THREAD_PRIORITY_NORMAL,
        THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
    };
    HANDLE thread = OpenThread(THREAD_SET_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(systemId));
    if (thread == nullptr) return;  // already gone
    (void)SetThreadPriority(thread, levels[step]);
    // Releases only this handle; the thread itself runs on.
    CloseHandle(thread);
}
