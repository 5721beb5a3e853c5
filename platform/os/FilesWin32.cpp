/*
 * Gives the program its file and folder operations on Windows. Paths arrive as UTF-8 and are
 * widened for each system call, and Win32 errors are turned into errno so that callers see the
 * same codes as on POSIX. AttributesOf is the shared probe that tells absent, folder and file
 * apart before the costlier calls. New content goes to a neighbouring file first and is then
 * renamed over the old one. TFolderLock holds a named mutex from its construction to its
 * destruction, so the work it guards belongs within its lifetime.
 */
#ifndef _WIN32
#error "FilesWin32.cpp is the Windows implementation"
#endif

#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwctype>

#include "platform/os/Files.h"
#include "platform/os/Win32Text.h"

namespace {

// A kernel handle, closed when it goes.
class THandle {
public:
    explicit THandle(HANDLE handle) : handle_(handle) {}
    ~THandle() {
        if (*this) CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }
    // Both values must count as no handle: CreateFileW reports failure with INVALID_HANDLE_VALUE,
    // while other Win32 calls use null.
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Reads the thread's last error, so it has to run before another system call can overwrite it. Its
// answer is false, which lets callers write "call || Fail()".
bool Fail() {
    return FailWithWin32Error(GetLastError());
}

DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(Widened(path).c_str());
}

// The first test matters: INVALID_FILE_ATTRIBUTES has every bit set, so an absent path would
// otherwise pass for a folder.
bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::size_t LastSeparator(const std::string& file) {
    return file.find_last_of("/\\");
}

// A drive's root keeps its separator: "C:" alone would mean the drive's current folder.
std::string Rooted(std::string folder) {
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return folder;
}

std::string FromEnvironment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? Narrowed(value) : std::string();
}

// Whether the nearest part of the path that exists is something other than a folder.
bool PathThroughFile(const std::string& path) {
    // Climbs until something exists. For C:\a.txt\b\c it tries C:\a.txt\b, which is absent, then
    // C:\a.txt, which is a file, and answers true. FolderOf returns a root or "." unchanged, which
    // ends the climb.
    for (std::string folder = FolderOf(path);; folder = FolderOf(folder)) {
        const DWORD attributes = AttributesOf(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES) return !IsFolder(attributes);
        if (FolderOf(folder) == folder) return false;
    }
}

bool WriteAll(HANDLE file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count; pieces of at most 1 MiB keep the cast from cutting off a
        // large size. A text of 2.5 MiB takes at least three rounds.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Only a probe: OPEN_EXISTING neither creates nor truncates, so the file's content is untouched.
bool OpensForWriting(const std::string& file) {
    const THandle handle(CreateFileW(Widened(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(handle);
}

// The lock's name: one per folder, whichever way its path is spelt.
std::wstring LockName(const std::string& folder) {
    const std::wstring path = Widened(folder);
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the buffer is too small the result is the size needed, terminator included; on success
    // it is the length without it. The second call therefore gives the final length, and the
    // resize below drops the spare characters.
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length);
    while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (wchar_t c : full) {
        // Case and slash direction are evened out before hashing, and trailing separators are
        // already gone, so C:/Data/ and c:\data give the same name. Changing this changes the
        // name, and programs using the two forms would no longer exclude each other.
        hash ^= static_cast<std::uint64_t>(std::towlower(c == L'/' ? L'\\' : c));
        hash *= 1099511628211ull;
    }
    wchar_t name[64];
    swprintf(name, 64, L"Global\\Wintrelor-settings-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

std::string FolderOf(const std::string& file) {
    const auto slash = LastSeparator(file);
    // "a.txt" gives ".", "\a.txt" gives "\", and "C:\a.txt" is cut to "C:" and gets its separator
    // back as "C:\". The loops that climb a path rely on a root being its own folder.
    return slash == std::string::npos ? "." : slash == 0 ? file.substr(0, 1) : Rooted(file.substr(0, slash));
}

std::string BaseNameOf(const std::string& file) {
    const auto slash = LastSeparator(file);
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    // A root such as "C:\" already ends in a separator, so none is added.
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    return folder + "\\" + name;
}

std::string ConfigurationFolder() {
    // The variable first, as a session sets it (and a test may); the known folder behind it.
    std::string roaming = FromEnvironment(L"APPDATA");
    if (roaming.empty()) {
        PWSTR path = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) roaming = Narrowed(path);
        // Freed on failure too; CoTaskMemFree accepts null.
        CoTaskMemFree(path);
    }
    return InFolder(roaming, "Wintrelor");
}

bool MakeFolder(const std::string& folder) {
    const DWORD attributes = AttributesOf(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (IsFolder(attributes)) return true;
        errno = ENOTDIR;
        return false;
    }
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) return FailWithWin32Error(why);
    const std::string parent = FolderOf(folder);
    // Parents are made first, from the outermost absent one inwards. The comparison stops the
    // recursion at a root or ".", which FolderOf returns unchanged.
    if (parent != folder && !MakeFolder(parent)) return false;
    // ERROR_ALREADY_EXISTS counts as success because another process may create the folder after
    // the check above.
    return CreateDirectoryW(Widened(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS || Fail();
}

// The text is meaningful only with Ok: TooLarge or Failed can leave it filled with a partial read.
TReadResult ReadSmallFile(const std::string& file, long maxSize, std::string& text) {
    const DWORD attributes = AttributesOf(file);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD why = GetLastError();
        if (why == ERROR_FILE_NOT_FOUND) return TReadResult::Missing;
        FailWithWin32Error(why);
        // A path through a file fails as on POSIX; a missing folder holds nothing.
        if (why == ERROR_PATH_NOT_FOUND) errno = PathThroughFile(file) ? ENOTDIR : ENOENT;
        return errno == ENOENT ? TReadResult::Missing : TReadResult::Failed;
    }
    if (IsFolder(attributes)) {
        errno = EISDIR;
        return TReadResult::Failed;
    }
    // Sharing all three kinds of access lets other programs write, rename or delete the file while
    // it is being read.
    const THandle handle(CreateFileW(Widened(file).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        Fail();
        return errno == ENOENT ? TReadResult::Missing : TReadResult::Failed;
    }
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) return TReadResult::NotRegular;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.Get(), &size)) {
        Fail();
        return TReadResult::Failed;
    }
    if (size.QuadPart > maxSize) return TReadResult::TooLarge;
    // One byte more than allowed, to notice growth after the size check. With maxSize 100, a file
    // that has grown to 150 bytes fills all 101 and is refused below.
    text.assign(static_cast<std::size_t>(maxSize) + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD read = 0;
        if (!ReadFile(handle.Get(), text.data() + done, static_cast<DWORD>(text.size() - done), &read, nullptr)) {
            Fail();
            return TReadResult::Failed;
        }
        if (read == 0) break;
        done += read;
    }
    if (done > static_cast<std::size_t>(maxSize)) return TReadResult::TooLarge;  // grew meanwhile
    text.resize(done);
    return TReadResult::Ok;
}

bool PathExists(const std::string& path) {
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsRegularFile(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !IsFolder(attributes);
}

bool RenameFile(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the call fail, unlike rename() on
    // POSIX, which replaces a file.
    return MoveFileExW(Widened(from).c_str(), Widened(to).c_str(), MOVEFILE_WRITE_THROUGH) || Fail();
}

bool RemoveFile(const std::string& file) {
    // DeleteFileW would report a folder as access denied; checking first gives the clearer EISDIR.
    if (IsFolder(AttributesOf(file))) {
        errno = EISDIR;
        return false;
    }
    if (DeleteFileW(Widened(file).c_str())) return true;
    const DWORD why = GetLastError();
    // An absent file is already the wanted outcome, so it counts as removed.
    return why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND || FailWithWin32Error(why);
}

bool RemoveEmptyFolder(const std::string& folder) {
    return RemoveDirectoryW(Widened(folder).c_str()) || Fail();
}

// The old content stays in place until the final rename, so a reader finds either the old text or
// the new one. The ".new" file lies in the same folder, which keeps the rename within one volume.
bool ReplaceFileContent(const std::string& file, const std::string& text) {
    if (IsFolder(AttributesOf(file))) {
        errno = EISDIR;
        return false;
    }
    const std::wstring fresh = Widened(file + ".new");
    {
        // Share mode 0 keeps others out while the text is written, but also blocks the rename; the
        // enclosing block closes the handle before that.
        const THandle handle(
            CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle) {
            // A file we could rewrite in place would be empty between the truncation and
            // the write: a kill there loses all of it. The old file stays as it is.
            const DWORD why = GetLastError();
            FailWithWin32Error(why);
            // Compares the Win32 code, not errno: a sharing violation on the ".new" file also
            // becomes EACCES, but does not mean that the folder refuses new files.
            if (why == ERROR_ACCESS_DENIED && OpensForWriting(file)) errno = kNoSafeReplace;
            return false;
        }
        // Flushed before the rename, so that the file's name never moves to data that is not yet
        // on the disk.
        if (!WriteAll(handle.Get(), text) || !FlushFileBuffers(handle.Get())) {
            Fail();
            const int why = errno;
            DeleteFileW(fresh.c_str());
            errno = why;
            return false;
        }
    }
    // Write-through: the rename is on the disk when this returns.
    if (!MoveFileExW(fresh.c_str(), Widened(file).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail();
        const int why = errno;
        DeleteFileW(fresh.c_str());
        errno = why;
        return false;
    }
    return true;
}

// Windows has no lock on a folder, and a lock file would stay behind: a named mutex of
// the folder's path does it, and the system lets go when the process dies (the next
// owner sees it abandoned, which still hands it over).
TFolderLock::TFolderLock(const std::string& folder) {
    const DWORD attributes = AttributesOf(folder);
    if (!IsFolder(attributes)) {
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            errno = ENOTDIR;
        } else {
            Fail();
        }
        return;
    }
    // Created without ownership, since the mutex may already exist; the wait below takes it in
    // both cases.
    handle_ = CreateMutexW(nullptr, FALSE, LockName(folder).c_str());
    if (handle_ == nullptr) {
        Fail();
        return;
    }
    const DWORD waited = WaitForSingleObject(handle_, INFINITE);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (!held_) Fail();
}

TFolderLock::~TFolderLock() {
    // A mutex belongs to the thread that took it, so the lock must be destroyed on the thread that
    // constructed it.
    if (held_) ReleaseMutex(handle_);
    if (handle_ != nullptr) CloseHandle(handle_);
}
