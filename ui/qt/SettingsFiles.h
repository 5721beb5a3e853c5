// Small files of the user's configuration written safely: folders made as needed, and
// a file's content replaced whole, never left half written.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>

// An open file descriptor, closed when it goes.
class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFd(TFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd& operator=(TFd&&) = delete;
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

std::string FolderOf(const std::string& file);
std::string BaseNameOf(const std::string& file);

// The folder, made with its parents where missing, private to the user as the
// freedesktop rules ask of the configuration folder. False with errno set.
bool MakeFolder(const std::string& folder);

// Writes all of text to fd. False with errno set.
bool WriteAll(int fd, const std::string& text);

// Replaces the file's content at once: a new file beside it (FILE.new), written,
// flushed to the disk and renamed over the old one. In a folder the user may not
// write to, a file of theirs that they may write is rewritten in place instead. A
// symbolic link stays one: the file it points to is replaced. False with errno set.
bool ReplaceFile(const std::string& file, const std::string& text);
