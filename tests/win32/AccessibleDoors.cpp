// accessible-doors.exe: reads the calendar's doors as a screen reader does, through
// AccessibleObjectFromWindow on the running calendar's window, for the Windows scenarios of
// scripts/test.sh. Prints one line per door: number, name, description, role, state
// (hexadecimal) and default action, tab-separated, in UTF-8. With --press N it then asks
// door N's default action and says how long the call took to return (it must return at
// once: the door answers from the calendar's own message loop).
//
//   accessible-doors.exe [--press N]      exit status 0, or 1 when no calendar answered
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string Utf8(BSTR text) {
    if (text == nullptr) return {};
    const int length = static_cast<int>(SysStringLen(text));
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    SysFreeString(text);
    return out;
}

VARIANT Child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

HWND FindCalendar() {
    // The calendar may still be starting.
    for (int tries = 0; tries < 100; ++tries) {
        if (HWND window = FindWindowW(L"TForm1", nullptr)) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

void PrintDoor(IAccessible& client, LONG id) {
    const VARIANT child = Child(id);
    BSTR name = nullptr;
    BSTR description = nullptr;
    BSTR action = nullptr;
    VARIANT role;
    VARIANT state;
    VariantInit(&role);
    VariantInit(&state);
    client.get_accName(child, &name);
    client.get_accDescription(child, &description);
    client.get_accDefaultAction(child, &action);
    client.get_accRole(child, &role);
    client.get_accState(child, &state);
    std::printf("%ld\t%s\t%s\t%ld\t%lx\t%s\n", id, Utf8(name).c_str(), Utf8(description).c_str(),
                role.vt == VT_I4 ? role.lVal : -1L, state.vt == VT_I4 ? static_cast<unsigned long>(state.lVal) : 0UL,
                Utf8(action).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const long press = argc == 3 && std::string(argv[1]) == "--press" ? std::strtol(argv[2], nullptr, 10) : 0;
    CoInitialize(nullptr);
    HWND window = FindCalendar();
    if (window == nullptr) {
        std::fprintf(stderr, "accessible-doors: no calendar window\n");
        return 1;
    }
    IAccessible* client = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&client));
    if (FAILED(found) || client == nullptr) {
        std::fprintf(stderr, "accessible-doors: the calendar's window did not answer (0x%08lx)\n",
                     static_cast<unsigned long>(found));
        return 1;
    }
    LONG count = 0;
    client->get_accChildCount(&count);
    std::printf("children\t%ld\n", count);
    for (LONG id = 1; id <= count; ++id) PrintDoor(*client, id);
    if (press > 0) {
        const auto start = std::chrono::steady_clock::now();
        const HRESULT result = client->accDoDefaultAction(Child(press));
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("pressed\t%ld\t%s\t%lld ms\n", press, SUCCEEDED(result) ? "ok" : "refused",
                    static_cast<long long>(ms));
    }
    std::fflush(stdout);
    client->Release();
    CoUninitialize();
    return 0;
}
