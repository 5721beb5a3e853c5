/*
 * Keeps the login entry as a string value in the current user's part of the registry. A place is
 * one piece of text, and Split cuts it into key and value name before each registry call. The
 * registry functions return their error code directly, so it goes straight to FailWithWin32Error
 * without GetLastError.
 */
#ifndef _WIN32
#error "LoginEntryWin32.cpp is the Windows implementation"
#endif

#include <windows.h>

#include <cerrno>

#include "platform/os/LoginEntry.h"
#include "platform/os/Win32Text.h"

namespace {

constexpr const char* kUserRoot = "HKEY_CURRENT_USER\\";

// The place as key and value: "HKEY_CURRENT_USER\<key>\<value>".
bool Split(const std::string& place, std::wstring& key, std::wstring& value) {
    const std::string root(kUserRoot);
    const auto last = place.rfind('\\');
    // The root with its backslash is 18 characters long. "HKEY_CURRENT_USER\X" has its last
    // backslash at 17, inside the root, so it names no key and is refused with EINVAL.
    if (place.compare(0, root.size(), root) != 0 || last == std::string::npos || last < root.size()) {
        errno = EINVAL;
        return false;
    }
    key = Widened(place.substr(root.size(), last - root.size()));
    value = Widened(place.substr(last + 1));
    return true;
}

}  // namespace

std::string LoginEntryPlace() {
    return std::string(kUserRoot) + "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Wintrelor";
}

bool LoginEntryPresent(const std::string& place) {
    std::wstring key, value;
    if (!Split(place, key, value)) return false;
    DWORD type = 0;
    // Asks without a buffer, so only existence and type count: a value that is not REG_SZ is not
    // an entry, and the command in it is not compared.
    return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_REG_SZ | RRF_NOEXPAND, &type, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

bool WriteLoginEntry(const std::string& place, const std::string& program) {
    std::wstring key, value;
    if (!Split(place, key, value)) return false;
    // The command line as the shell runs it: the path in quotes (paths have spaces).
    const std::wstring command = L"\"" + Widened(program) + L"\" --autostart";
    HKEY handle = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS) return FailWithWin32Error(static_cast<unsigned long>(status));
    // The size is in bytes and includes the terminator, as REG_SZ data requires: a command of 22
    // characters takes 23 * 2 = 46 bytes.
    const auto bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(handle, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS || FailWithWin32Error(static_cast<unsigned long>(status));
}

bool RemoveLoginEntry(const std::string& place) {
    std::wstring key, value;
    if (!Split(place, key, value)) return false;
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str());
    // Reported when the key or the value is absent; either way there is no entry left to remove.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ||
           FailWithWin32Error(static_cast<unsigned long>(status));
}
