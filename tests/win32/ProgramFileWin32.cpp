/*
 * Reads a program file's version record, icon images and manifest through the Windows resource
 * functions, without running the program. The version goes through the version-information calls
 * and a buffer of its own; icons and manifest go through ResourceBytes on a module loaded as data.
 * Those spans point into the module, so each caller finishes with them or copies them before
 * FreeLibrary. What cannot be read comes back as an empty or partly filled result, not as an
 * error.
 */
#include "tests/win32/ProgramFileWin32.h"

// clang-format off
#include <windows.h>
// clang-format on

#include <cstdint>
#include <cstdio>
#include <span>

#include "platform/os/Win32Text.h"

std::string ProgramBesideThisOne(const std::string& name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // The separator stays, so a name can be appended directly. Without a separator, npos + 1 wraps
    // to 0 and the whole text is erased, leaving the bare name.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return Narrowed(folder) + name;
}

TNativeVersion ReadNativeVersion(const std::string& file, const std::vector<std::string>& keys) {
    TNativeVersion version;
    const std::wstring path = Widened(file);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return version;
    // The pointers VerQueryValueW hands out below point into this buffer, so it has to live until
    // everything is copied into version.
    std::vector<std::uint8_t> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return version;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr)
        return version;
    auto dotted = [](DWORD high, DWORD low) {
        char text[64];
        std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF);
        return std::string(text);
    };
    version.FileVersion = dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    version.ProductVersion = dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    version.FileType = fixed->dwFileType;
    WORD* translation = nullptr;
    // For this binary value length counts bytes, and one translation takes 4: the language word,
    // then the code page word. The words 0x0407 and 0x04E4 become "040704E4", the name of the
    // string table queried below.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 4)
        return version;
    char id[16];
    std::snprintf(id, sizeof id, "%04X%04X", translation[0], translation[1]);
    version.Translation = id;
    for (const std::string& key : keys) {
        const std::wstring query = Widened("\\StringFileInfo\\" + version.Translation + "\\" + key);
        wchar_t* value = nullptr;
        if (VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) && value != nullptr)
            version.Strings[key] = Narrowed(std::wstring(value, length > 0 ? length - 1 : 0));
    }
    // Set only at the end: a file without a translation returns its fixed versions with Found
    // still false.
    version.Found = true;
    return version;
}

namespace {

// The bytes of a resource of the file, or an empty span.
std::span<const std::uint8_t> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return {};
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

}  // namespace

std::vector<int> IconSidesOf(const std::string& file, const std::string& group) {
    std::vector<int> sides;
    HMODULE module = LoadLibraryExW(Widened(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return sides;
    // The group: reserved, type, count (2 bytes each), then 14 bytes an image: width,
    // height, colours, reserved (1 byte each), planes, bits (2 each), size (4), id (2).
    const std::span<const std::uint8_t> directory = ResourceBytes(module, Widened(group).c_str(), MAKEINTRESOURCEW(14));
    const std::size_t count = directory.size() >= 6 ? directory[4] | (directory[5] << 8) : 0;
    // The size check stops at a directory shorter than its count claims; 7 images need 6 + 14 * 7
    // = 104 bytes.
    for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= directory.size(); ++i) {
        const std::uint8_t* entry = directory.data() + 6 + 14 * i;
        const int side = entry[0] == 0 ? 256 : entry[0];
        const WORD id = static_cast<WORD>(entry[12] | (entry[13] << 8));
        const std::span<const std::uint8_t> image = ResourceBytes(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
        HICON icon = image.empty()
                         ? nullptr
                         : CreateIconFromResourceEx(const_cast<PBYTE>(image.data()), static_cast<DWORD>(image.size()),
                                                    TRUE, 0x00030000, side, side, 0);
        // An image that is absent or that Windows refuses is left out, so a shorter list tells the
        // caller that one failed.
        if (icon == nullptr) continue;
        sides.push_back(side);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
    return sides;
}

std::string ManifestOf(const std::string& file) {
    HMODULE module = LoadLibraryExW(Widened(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return {};
    const std::span<const std::uint8_t> bytes = ResourceBytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    // Copied before the module is freed; an absent manifest gives an empty string.
    std::string text(bytes.begin(), bytes.end());
    FreeLibrary(module);
    return text;
}
