#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/os/Files.h"

namespace {

// An open file descriptor, closed when it goes.
class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A file linked from elsewhere (a folder of dotfiles) stays a link: its target is replaced.
std::string LinkTarget(const std::string& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return file;
    char* real = ::realpath(file.c_str(), nullptr);
    if (real == nullptr) return file;
    std::string target(real);
    std::free(real);
    return target;
}

// The rename is an entry of the folder: flushed, it survives a power cut.
bool SyncFolder(const std::string& folder) {
    const TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && ::fsync(fd.Get()) == 0;
}

}  // namespace

std::string FolderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

std::string BaseNameOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

std::string ConfigurationFolder() {
    // As Qt has always read the freedesktop variables for this program: XDG_CONFIG_HOME
    // as it stands, else ~/.config.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0') return std::string(config) + "/wintrelor";
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && *home != '\0' ? home : "/";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/.config/wintrelor";
}

bool MakeFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolder(parent)) return false;
    // Private to the user, as the freedesktop rules ask of the configuration folder.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

TReadResult ReadSmallFile(const std::string& file, long maxSize, std::string& text) {
    // Non-blocking: a FIFO in the file's place must not hang the calendar.
    const TFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return errno == ENOENT ? TReadResult::Missing : TReadResult::Failed;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return TReadResult::Failed;
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return TReadResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) return TReadResult::NotRegular;
    if (info.st_size > maxSize) return TReadResult::TooLarge;
    text.assign(static_cast<std::size_t>(maxSize) + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = ::read(fd.Get(), text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return TReadResult::Failed;
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    if (size > static_cast<std::size_t>(maxSize)) return TReadResult::TooLarge;  // grew meanwhile
    text.resize(size);
    return TReadResult::Ok;
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool RenameFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& file) {
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

bool RemoveEmptyFolder(const std::string& folder) {
    return ::rmdir(folder.c_str()) == 0;
}

bool ReplaceFileContent(const std::string& link, const std::string& text) {
    const std::string file = LinkTarget(link);
    const std::string fresh = file + ".new";
    const TFd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd) {
        // A file we could rewrite in place would be empty between the truncation and the
        // write: a kill there loses all of it. The old file stays as it is.
        const int why = errno;
        const bool keepable = (why == EACCES || why == EPERM) && ::access(file.c_str(), W_OK) == 0;
        errno = keepable ? kNoSafeReplace : why;
        return false;
    }
    if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 || ::rename(fresh.c_str(), file.c_str()) != 0) {
        const int why = errno;
        ::unlink(fresh.c_str());
        errno = why;
        return false;
    }
    // Only a failing disk makes the flush fail where it matters; some file systems do
    // not flush folders at all.
    return SyncFolder(FolderOf(file)) || errno != EIO;
}

TFolderLock::TFolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    // The lock is on the folder itself: the kernel lets go of it when the process dies.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    held_ = true;
}

TFolderLock::~TFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}
