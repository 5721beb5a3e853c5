// The settings files where POSIX has its own say: symbolic links, permissions and
// immutable folders, the flushed folder, the freedesktop places and the login entry.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "platform/os/Files.h"
#include "platform/os/LoginEntry.h"
#include "tests/ui/shared/DoorMemoryFixture.h"
#include "ui/shared/Autostart.h"

namespace {

// The folders flushed so far, by path: fsync is taken over for this test program.
std::mutex syncedMutex;
std::set<std::string> syncedFolders;

}  // namespace

extern "C" int fsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        char path[PATH_MAX] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), path, sizeof path - 1) > 0) {
            const std::lock_guard lock(syncedMutex);
            syncedFolders.insert(path);
        }
    }
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

TEST_F(DoorMemoryFileTest, ALinkedFileStaysALink) {
    const std::string target = (home_ / "dotfiles" / "wintrelor.conf").string();
    Write(target, "[General]\nRememberOpenedDoors=true\n");
    std::filesystem::create_directories(folder_);
    std::filesystem::create_symlink(target, file_);
    TDoorMemoryFile memory(file_, Post());
    EXPECT_TRUE(StoreNow(memory, 2026, {12}).Ok);
    EXPECT_TRUE(std::filesystem::is_symlink(file_));
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{12}));
    EXPECT_NE(Read(target).find("2026=12"), std::string::npos);
}

// The rename is in the folder's entries: flushed with them, a power cut cannot undo it.
TEST_F(DoorMemoryFileTest, TheFolderIsFlushedAfterTheRename) {
    TDoorMemoryFile memory(file_, Post());
    EXPECT_TRUE(StoreNow(memory, 2026, {1}).Ok);
    const std::lock_guard lock(syncedMutex);
    EXPECT_EQ(syncedFolders.count(std::filesystem::canonical(folder_).string()), 1u);
}

// A folder that refuses new files: as root, one made immutable (chattr +i); else one
// without write permission.
class TUnwritableFolder {
public:
    explicit TUnwritableFolder(std::string folder) : folder_(std::move(folder)) {}
    ~TUnwritableFolder() { Release(); }
    bool Lock() {
        if (::geteuid() != 0) return ::chmod(folder_.c_str(), 0500) == 0;
        return std::system(("chattr +i '" + folder_ + "' 2>/dev/null").c_str()) == 0;
    }
    void Release() {
        if (::geteuid() != 0) {
            ::chmod(folder_.c_str(), 0700);
        } else {
            (void)std::system(("chattr -i '" + folder_ + "' 2>/dev/null").c_str());
        }
    }

private:
    std::string folder_;
};

// With no file yet, the store fails and says why. A file of ours inside, writable
// itself, is never rewritten in place (a kill between emptying and writing it would
// forget every door): the store and the clearing fail, saying it cannot be saved
// safely, and the old file stays whole.
TEST_F(DoorMemoryFileTest, AnUnwritableFolderKeepsTheOldFileWhole) {
    std::filesystem::create_directories(folder_);
    TUnwritableFolder folder(folder_);
    if (!folder.Lock()) GTEST_SKIP() << "the folder cannot be made unwritable here";
    TDoorMemoryFile memory(file_, Post());
    TMemoryOutcome outcome = StoreNow(memory, 2026, {1});
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Failure.Error, ::geteuid() == 0 ? EPERM : EACCES);

    folder.Release();
    EXPECT_TRUE(StoreNow(memory, 2026, {1}).Ok);
    const std::string before = Read(file_);
    ASSERT_TRUE(folder.Lock());
    outcome = StoreNow(memory, 2026, {2});
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Failure.File, file_);
    EXPECT_EQ(outcome.Failure.Error, kNoSafeReplace);
    EXPECT_EQ(Read(file_), before);
    outcome = ClearNow(memory);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Failure.Error, kNoSafeReplace);
    EXPECT_EQ(Read(file_), before);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{1}));
}

class TEnvironment {
public:
    TEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~TEnvironment() {
        if (old_.empty()) {
            ::unsetenv(name_);
        } else {
            ::setenv(name_, old_.c_str(), 1);
        }
    }

private:
    const char* name_;
    std::string old_;
};

TEST_F(DoorMemoryFileTest, TheDefaultFilesAreInTheFreedesktopConfigFolder) {
    {
        const TEnvironment config("XDG_CONFIG_HOME", home_.string());
        EXPECT_EQ(TDoorMemoryFile::DefaultFile(), file_);
        EXPECT_EQ(TLoginAutostart().Place(), (home_ / "autostart" / "wintrelor.desktop").string());
    }
    // Unset, it is ~/.config.
    const TEnvironment xdg("XDG_CONFIG_HOME", "");
    const TEnvironment home("HOME", home_.string() + "/");
    EXPECT_EQ(TDoorMemoryFile::DefaultFile(), (home_ / ".config" / "wintrelor" / "wintrelor.conf").string());
}

TEST_F(DoorMemoryFileTest, TheLoginEntryStartsThisProgramWithItsMark) {
    const std::string file = (home_ / "config" / "autostart" / "wintrelor.desktop").string();
    TLoginAutostart autostart(file, "/opt/my apps/100%/wintrelor");
    EXPECT_FALSE(autostart.IsOn());
    TStorageFailure failure;
    ASSERT_TRUE(autostart.SetOn(true, failure));
    EXPECT_TRUE(autostart.IsOn());
    const std::string text = Read(file);
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
    EXPECT_NE(text.find("\nExec=\"/opt/my apps/100%%/wintrelor\" --autostart\n"), std::string::npos) << text;
    ASSERT_TRUE(autostart.SetOn(false, failure));
    EXPECT_FALSE(autostart.IsOn());
    EXPECT_TRUE(autostart.SetOn(false, failure)) << "already off";

    // A folder in the entry's place: the failure says so.
    std::filesystem::create_directories(std::filesystem::path(file) / "x");
    EXPECT_FALSE(autostart.SetOn(true, failure));
    EXPECT_EQ(failure.File, file);
    EXPECT_EQ(failure.Error, EISDIR);
}

}  // namespace
