// The message loop, its wake-up for the calendar's hand-overs, and the command line's answers.
// clang-format off
#include <windows.h>
#include <ole2.h>
// clang-format on

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/core/MainThread.h"
#include "platform/os/Win32Text.h"
#include "ui/win32/NativeUi.h"

namespace {

constexpr UINT kServeMessage = WM_APP + 2;
constexpr UINT kPostedMessage = WM_APP + 4;
constexpr wchar_t kWakeupClass[] = L"WintrelorWakeup";

HWND wakeupWindow = nullptr;
// A wake-up has been posted and has not yet begun to serve: steps queued meanwhile ride
// on it. Two dozen painters hand over their frames; one message per wake-up, not per step.
std::atomic<bool> wakePosted{false};

void PostWakeup() {
    if (wakePosted.exchange(true)) return;
    // Posted to a window, not to the thread: the loops of a message box or a menu drop
    // thread messages but dispatch window messages.
    if (wakeupWindow == nullptr || !PostMessageW(wakeupWindow, kServeMessage, 0, 0)) wakePosted.store(false);
}

void Serve() {
    // Cleared before the queue is served: a step queued from here on is either served
    // below or posts a wake-up of its own.
    wakePosted.store(false);
    ServeMainThreadQueue();
    // A quit request that got this far was not taken by a wait: it ends the program.
    int exitCode = 0;
    if (TakeQuitRequest(&exitCode)) PostQuitMessage(exitCode);
    // Serving stops at a quit request; what was queued behind it needs a wake-up of its own.
    if (HandOverPending()) PostWakeup();
}

// Steps posted without waiting, in order; each message runs all that are there.
std::mutex postedLock;
std::deque<std::function<void()>> posted;

void RunPosted() {
    for (;;) {
        std::function<void()> step;
        {
            std::lock_guard<std::mutex> hold(postedLock);
            if (posted.empty()) return;
            step = std::move(posted.front());
            posted.pop_front();
        }
        step();
    }
}

LRESULT CALLBACK WakeupProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kServeMessage) {
        Serve();
        return 0;
    }
    if (message == kPostedMessage) {
        RunPosted();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool IsUsable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void Write(HANDLE handle, const std::string& text) {
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // A console takes the text as characters, whatever its code page.
        const std::wstring wide = Widened(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void InstallNativeWakeup() {
    OleInitialize(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &WakeupProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWakeupClass;
    RegisterClassExW(&wc);
    wakeupWindow = CreateWindowExW(0, kWakeupClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetMainThreadWakeup(&PostWakeup);
}

void RemoveNativeWakeup() {
    SetMainThreadWakeup({});
    if (wakeupWindow != nullptr) DestroyWindow(wakeupWindow);
    wakeupWindow = nullptr;
    wakePosted.store(false);
    {
        std::lock_guard<std::mutex> hold(postedLock);
        posted.clear();
    }
    OleUninitialize();
}

int RunNativeEventLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void NativePost(std::function<void()> step) {
    {
        std::lock_guard<std::mutex> hold(postedLock);
        posted.push_back(std::move(step));
    }
    if (wakeupWindow != nullptr) PostMessageW(wakeupWindow, kPostedMessage, 0, 0);
}

std::optional<double> NativeRefreshRate() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return std::nullopt;
    // 0 and 1 stand for the hardware's default.
    if (mode.dmDisplayFrequency <= 1) return std::nullopt;
    return static_cast<double>(mode.dmDisplayFrequency);
}

void NativeReport(const std::string& title, const std::string& text, bool error) {
    // Redirected to a file or a pipe, the handle came with the program.
    HANDLE own = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (IsUsable(own)) {
        Write(own, text);
        return;
    }
    // Started from a console: a program of the window subsystem has none of its own, but
    // may write to its parent's. The prompt is already back, so the text starts a line.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        if (IsUsable(console)) {
            Write(console, "\n" + text);
            CloseHandle(console);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    // Started from Explorer or a shortcut: a box.
    NativeShowBox(nullptr, title, text, error);
}
