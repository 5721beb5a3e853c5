/*
 * Splits paths as plain text, creates folders, and replaces a file's content through a sibling
 * file renamed over it. ReplaceFile resolves a link first, writes and flushes the sibling next,
 * and renames last. Failures reach the caller through errno, so it is saved before any fallback or
 * cleanup call that could change it.
 */
#include "ui/qt/SettingsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// "a.conf" gives ".", "/a.conf" gives "/" and "/x/a.conf" gives "/x".
std::string FolderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

std::string BaseNameOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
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
    // "/" and "." are their own parents, which ends the recursion.
    if (parent != folder && !MakeFolder(parent)) return false;
    // Another process may make the folder after the stat above; EEXIST then counts as success.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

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

namespace {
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
}  // namespace

bool ReplaceFile(const std::string& link, const std::string& text) {
    // Resolved before the sibling is named, so that both share the target's folder: rename cannot
    // cross file systems.
    const std::string file = LinkTarget(link);
    const std::string fresh = file + ".new";
    const TFd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd) {
        const int why = errno;
        if (why == EACCES || why == EPERM) {
            const TFd inPlace(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
            if (inPlace && WriteAll(inPlace.Get(), text) && ::fsync(inPlace.Get()) == 0) return true;
        }
        errno = why;
        return false;
    }
    // The flush comes before the rename, so the name is not moved to content still waiting to be
    // written.
    if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 || ::rename(fresh.c_str(), file.c_str()) != 0) {
        const int why = errno;
        ::unlink(fresh.c_str());
        errno = why;
        return false;
    }
    return true;
}
