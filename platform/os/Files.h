// The few file operations the calendar's settings need, one implementation per system
// (FilesPosix.cpp, FilesWin32.cpp). Paths are UTF-8. A function that answers false sets
// errno to say why, on Windows too (its own codes mapped to the nearest errno), so that
// one table of texts names the reason on every system.
#pragma once

#include <string>

// The reason a file could not be replaced whole: the folder forbids a new file beside
// it, and writing the old one in place could leave it half written.
constexpr int kNoSafeReplace = 0x5700;

// A path's folder and last part, and a name in a folder, with the system's separator
// (Windows takes either of its two).
std::string FolderOf(const std::string& file);
std::string BaseNameOf(const std::string& file);
std::string InFolder(const std::string& folder, const std::string& name);

// The program's own configuration folder: $XDG_CONFIG_HOME/wintrelor (~/.config by
// default) on a freedesktop system, %APPDATA%\Wintrelor on Windows. Not made here.
std::string ConfigurationFolder();

// The folder, made with its parents where missing, private to the user.
bool MakeFolder(const std::string& folder);

enum class TReadResult { Ok, Missing, NotRegular, TooLarge, Failed };
// Reads a file of at most maxSize bytes whole. A folder in its place fails with EISDIR;
// anything else that is no regular file (a FIFO, a device) is NotRegular, never waited on.
TReadResult ReadSmallFile(const std::string& file, long maxSize, std::string& text);

// Anything at all under that name, a dangling link included.
bool PathExists(const std::string& path);
bool IsRegularFile(const std::string& path);
// Renames without replacing an existing file is the caller's affair: it looks first.
bool RenameFile(const std::string& from, const std::string& to);
// Removing a file that is not there succeeds.
bool RemoveFile(const std::string& file);
// Fails, as it should, while anything is in the folder.
bool RemoveEmptyFolder(const std::string& folder);

// Replaces the file's content at once (not named ReplaceFile: windows.h takes that name): a new file beside it
// (FILE.new), written, flushed to the disk and renamed over the old one, and the folder flushed so the rename survives
// a power cut. The result is the old file or the whole new one, never less: where the folder forbids the new file, it
// fails (kNoSafeReplace when the old file is there to keep). A symbolic link stays one: the file it points to is
// replaced.
bool ReplaceFileContent(const std::string& file, const std::string& text);

// The folder, locked against every other process that locks it, for as long as this
// lives. No lock file is left behind, and the system lets go when the process dies.
class TFolderLock {
public:
    explicit TFolderLock(const std::string& folder);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;
    // False when the folder could not be opened (errno says why).
    explicit operator bool() const { return held_; }

private:
    bool held_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};
