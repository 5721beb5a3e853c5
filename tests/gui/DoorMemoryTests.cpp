// The opened doors and the login entry kept in real files, in a configuration folder
// of each test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/gui/QtTestApplication.h"
#include "ui/qt/QtAutostart.h"
#include "ui/qt/QtDoorMemory.h"

namespace {

class QtDoorMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        ASSERT_TRUE(home_.isValid());
        // Only the path is made up here; the folder itself does not exist until a test or a store
        // creates it, which lets tests see who made it and who removed it.
        folder_ = home_.path().toStdString() + "/wintrelor";
        file_ = folder_ + "/wintrelor.conf";
    }

    // Stores, waits for the write and answers its outcome.
    TMemoryOutcome StoreNow(QtDoorMemory& memory, int year, std::vector<int> doors) {
        return Finish(memory, [&] { memory.Store(TRememberedDoors{true, year, std::move(doors)}); });
    }
    TMemoryOutcome ClearNow(QtDoorMemory& memory) {
        return Finish(memory, [&] { memory.Clear(); });
    }
    // Listens for the outcome, makes the request and then waits for it. Each request must report
    // exactly once, whether it succeeds or fails, so a missing or doubled report fails the test.
    template <class F>
    TMemoryOutcome Finish(QtDoorMemory& memory, F ask) {
        TMemoryOutcome last;
        int outcomes = 0;
        memory.OnOutcome = [&](const TMemoryOutcome& outcome) {
            last = outcome;
            ++outcomes;
        };
        ask();
        memory.Flush();
        // The outcome comes back as an event posted to this thread; no event loop runs here, so it
        // has to be delivered by hand.
        QCoreApplication::sendPostedEvents();
        // The handler refers to local variables of this function and must not outlive them.
        memory.OnOutcome = nullptr;
        EXPECT_EQ(outcomes, 1);
        return last;
    }
    // A new object for every load, so the answer comes from the file and not from anything the
    // storing object remembers.
    TRememberedDoors LoadNow(int year) {
        TMemoryOutcome outcome;
        const TRememberedDoors doors = QtDoorMemory(file_).Load(year, outcome);
        EXPECT_TRUE(outcome.Ok) << outcome.Failure.Error;
        return doors;
    }
    // Creates missing parent folders and replaces any earlier content. The file is closed on
    // return, so the bytes are on hand for whoever opens it next.
    void Write(const std::string& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(FolderOfPath(path))));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static std::string FolderOfPath(const std::string& path) { return path.substr(0, path.rfind('/')); }
    QStringList FolderEntries() const {
        // Hidden entries are listed too, so that a leftover lock or temporary file with a leading
        // dot would show.
        return QDir(QString::fromStdString(folder_)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Deletes the folder and all it holds when the test ends.
    QTemporaryDir home_;
    std::string folder_;
    std::string file_;
};

TEST_F(QtDoorMemoryTest, EachYearKeepsItsOwnDoorsAndRemovingLeavesNothingBehind) {
    {
        TMemoryOutcome outcome;
        // With no file there, remembering counts as off.
        EXPECT_FALSE(QtDoorMemory(file_).Load(2026, outcome).Enabled);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_))) << "reading stores nothing";
    }
    QtDoorMemory memory(file_);
    EXPECT_TRUE(StoreNow(memory, 2026, {3, 5, 7, 9}).Ok);
    // A preview of next December, and a later store of this one's, which adds.
    EXPECT_TRUE(StoreNow(memory, 2027, {1}).Ok);
    // Only door 10 is passed, yet 3, 5, 7 and 9 must stay: a store merges its doors into those of
    // its year and leaves the other years alone.
    EXPECT_TRUE(StoreNow(memory, 2026, {10}).Ok);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{3, 5, 7, 9, 10}));
    EXPECT_EQ(LoadNow(2027).Doors, (std::vector<int>{1}));
    // Remembering is one switch for all years, while the doors belong to a year: 2028 was not
    // stored, so it is on but has no doors.
    EXPECT_TRUE(LoadNow(2028).Enabled);
    EXPECT_TRUE(LoadNow(2028).Doors.empty());
    EXPECT_EQ(FolderEntries(), QStringList{"wintrelor.conf"}) << "no lock file, no half-written file";

    EXPECT_TRUE(ClearNow(memory).Ok);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_))) << "the emptied folder goes too";
    EXPECT_FALSE(LoadNow(2026).Enabled);
}

// The earlier form holds a single year, with its doors next to the switch. The store for 2027
// rewrites the file, and that must carry the doors of 2026 over and not drop them with the old
// layout.
TEST_F(QtDoorMemoryTest, AFileOfTheEarlierFormLoadsAndKeepsItsDoorsWhenRewritten) {
    Write(file_, "[General]\nRememberOpenedDoors=true\nYear=2026\nOpenedDoors=\"3,14\"\n");
    EXPECT_TRUE(LoadNow(2026).Enabled);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{3, 14}));
    QtDoorMemory memory(file_);
    EXPECT_TRUE(StoreNow(memory, 2027, {2}).Ok);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{3, 14}));
    EXPECT_EQ(LoadNow(2027).Doors, (std::vector<int>{2}));
}

// Replacing the file by renaming a new one over it would turn the link into a regular file and
// leave the target stale. So both are checked: the link is still a link, and the doors arrived in
// the file it points to.
TEST_F(QtDoorMemoryTest, ALinkedFileStaysALink) {
    const std::string target = home_.path().toStdString() + "/dotfiles/wintrelor.conf";
    Write(target, "[General]\nRememberOpenedDoors=true\n");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_)));
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(file_)));
    QtDoorMemory memory(file_);
    EXPECT_TRUE(StoreNow(memory, 2026, {12}).Ok);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(file_)).isSymLink());
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{12}));
    QFile stored(QString::fromStdString(target));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("2026=12"));
}

TEST_F(QtDoorMemoryTest, AHandEditedFileGivesOnlyDoorNumbers) {
    // Doors run from 1 to 24: 0, 25, -3 and 99 are dropped, x is no number, the second 7 is a
    // duplicate, and the rest comes back sorted. The list may be bare, with spaces, or in quotes.
    for (const char* value : {"7, 0,25,x,-3,7,2", "\"7,2,99\""}) {
        Write(file_, QByteArray("[General]\nRememberOpenedDoors=true\n\n[OpenedDoors]\n2026=") + value + "\n");
        EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{2, 7})) << value;
    }
}

// Two calendars open at once, each opening its own doors in turn: every door stays.
TEST_F(QtDoorMemoryTest, TwoCalendarsSideBySideKeepEachOthersDoors) {
    QtDoorMemory first(file_);
    QtDoorMemory second(file_);
    std::vector<int> mine, theirs;
    for (int door = 1; door <= 12; ++door) {
        mine.push_back(door);
        theirs.push_back(door + 12);
        // Each calendar passes only its own doors, 1 to 12 or 13 to 24, and nobody waits between
        // stores. A write that did not first take in what the file holds would lose the other
        // one's doors.
        first.Store(TRememberedDoors{true, 2026, mine});
        second.Store(TRememberedDoors{true, 2026, theirs});
    }
    first.Flush();
    second.Flush();
    std::vector<int> all(24);
    for (int i = 0; i < 24; ++i) all[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(LoadNow(2026).Doors, all);
}

// A file that is not ours is moved aside once, under a name that says so; the next
// store starts a fresh, small file.
TEST_F(QtDoorMemoryTest, AFileThatIsNotOursIsSetAsideOnce) {
    // A fixed seed, so every run tries the same bytes.
    std::mt19937 random(7);
    QByteArray junk(10 * 1024, '\0');
    for (char& byte : junk) byte = static_cast<char>(random());
    struct Case {
        QByteArray bytes;
        bool tooLarge;
        const char* asideAs;
    };
    const Case cases[] = {
        {QByteArray(11 * 1024 * 1024, 'a'), true, "wintrelor.conf.set-aside"},
        {junk, false, "wintrelor.conf.set-aside-2"},
    };
    // The cases share one folder and their order matters: the first takes the plain set-aside
    // name, so the second gets -2 and the store further down -3. No earlier file is overwritten.
    for (const Case& c : cases) {
        Write(file_, c.bytes);
        TMemoryOutcome outcome;
        EXPECT_FALSE(QtDoorMemory(file_).Load(2026, outcome).Enabled);
        // Setting a file aside is reported, but it is not a failure.
        EXPECT_TRUE(outcome.Ok);
        EXPECT_EQ(outcome.SetAsideTo, folder_ + "/" + c.asideAs);
        EXPECT_EQ(outcome.SetAsideTooLarge, c.tooLarge);
        // The same size as before: the file was moved whole, not cut short.
        EXPECT_EQ(QFile(QString::fromStdString(outcome.SetAsideTo)).size(), c.bytes.size());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file_)));
    }
    // Found at a store instead: set aside there, and a fresh file of a few bytes.
    Write(file_, junk);
    QtDoorMemory memory(file_);
    const TMemoryOutcome stored = StoreNow(memory, 2026, {4});
    EXPECT_TRUE(stored.Ok);
    EXPECT_EQ(stored.SetAsideTo, folder_ + "/wintrelor.conf.set-aside-3");
    EXPECT_LT(QFile(QString::fromStdString(file_)).size(), 100);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{4}));
}

// Where the file cannot be written, the outcome names it and says why, and nothing is
// half done. (A read-only folder and an unreadable file are tried on the real program
// by the GUI tests, which can drop root's rights.)
TEST_F(QtDoorMemoryTest, AFailedStoreNamesTheFileAndWhy) {
    struct Case {
        const char* what;
        std::string file;
        std::function<void()> prepare;
        int error;
    };
    // The folders below "plain" cannot be created, because the first case makes "plain" a regular
    // file.
    const std::string underFile = home_.path().toStdString() + "/plain/config/wintrelor/wintrelor.conf";
    const Case cases[] = {
        {"configuration folder under a regular file", underFile,
         [this] { Write(home_.path().toStdString() + "/plain", "x"); }, ENOTDIR},
        {"a folder in the file's place", file_,
         [this] { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file_ + "/inside"))); }, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run here and not when the table is built, so that each obstacle appears just before its
        // own case.
        c.prepare();
        TMemoryOutcome loaded;
        EXPECT_FALSE(QtDoorMemory(c.file).Load(2026, loaded).Enabled);
        EXPECT_TRUE(loaded.Ok) << "nothing of ours there: reading is not the failure";
        QtDoorMemory memory(c.file);
        const TMemoryOutcome outcome = StoreNow(memory, 2026, {1});
        EXPECT_FALSE(outcome.Ok);
        // The path as it was given, even where the obstacle is a folder further up.
        EXPECT_EQ(outcome.Failure.File, c.file);
        EXPECT_EQ(outcome.Failure.Error, c.error);
        // Turning remembering off there has nothing to remove.
        EXPECT_TRUE(ClearNow(memory).Ok);
    }
}

// An immutable folder (chattr +i) refuses new files even to root: with no file yet, the
// store fails; a writable file of ours inside is rewritten in place, and turning
// remembering off writes "off" into it when it cannot be removed.
TEST_F(QtDoorMemoryTest, AnUnwritableFolderFailsOrRewritesTheFileInPlace) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_)));
    const std::string chattr = "chattr +i '" + folder_ + "' 2>/dev/null";
    // Setting the flag needs special rights and a file system that knows it; where either is
    // lacking there is nothing to test.
    if (std::system(chattr.c_str()) != 0) GTEST_SKIP() << "chattr +i does not work here";
    // Lifts the flag on every way out, a failed ASSERT included. It runs before home_ is
    // destroyed, which could not delete an immutable folder.
    struct Undo {
        std::string folder;
        ~Undo() { (void)std::system(("chattr -i '" + folder + "'").c_str()); }
    } undo{folder_};
    QtDoorMemory memory(file_);
    TMemoryOutcome outcome = StoreNow(memory, 2026, {1});
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.Failure.Error, EPERM);

    // The first file can only be created while the folder is open to changes. Once the flag is
    // back, files can be neither added nor removed, but the content of an existing one can still
    // be written.
    ASSERT_EQ(std::system(("chattr -i '" + folder_ + "'").c_str()), 0);
    EXPECT_TRUE(StoreNow(memory, 2026, {1}).Ok);
    ASSERT_EQ(std::system(chattr.c_str()), 0);
    EXPECT_TRUE(StoreNow(memory, 2026, {2}).Ok);
    // Rewriting in place merges just as an ordinary store does: door 2 joins door 1.
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{1, 2}));
    EXPECT_TRUE(ClearNow(memory).Ok);
    EXPECT_FALSE(LoadNow(2026).Enabled);
    EXPECT_TRUE(LoadNow(2026).Doors.empty());
}

TEST_F(QtDoorMemoryTest, TheDefaultFileIsInTheFreedesktopConfigFolder) {
    // The objects below are built without a path and have to work it out from this variable.
    qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
    EXPECT_EQ(QtDoorMemory().FileName(), file_);
    EXPECT_EQ(QtAutostart().FileName(), home_.path().toStdString() + "/autostart/wintrelor.desktop");
    // The environment belongs to the whole process, so the folder of this test must not reach
    // later ones. The checks above are EXPECTs, so this line is reached even when they fail.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(QtDoorMemoryTest, TheLoginEntryStartsThisProgramWithItsMark) {
    const std::string file = home_.path().toStdString() + "/config/autostart/wintrelor.desktop";
    // The path has a space and a percent sign on purpose. In an Exec line the space calls for
    // quotes, and % starts a field code, so a literal one is doubled: 100% becomes 100%%. The
    // folders of the entry do not exist yet either, so switching on has to create them.
    QtAutostart autostart(file, "/opt/my apps/100%/wintrelor");
    EXPECT_FALSE(autostart.IsOn());
    TStorageFailure failure;
    ASSERT_TRUE(autostart.SetOn(true, failure));
    EXPECT_TRUE(autostart.IsOn());
    QFile entry(QString::fromStdString(file));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my apps/100%%/wintrelor\" --autostart\n")) << text.toStdString();
    ASSERT_TRUE(autostart.SetOn(false, failure));
    EXPECT_FALSE(autostart.IsOn());
    // Switching off what is off succeeds, so callers need not ask first.
    EXPECT_TRUE(autostart.SetOn(false, failure)) << "already off";

    // A folder in the entry's place: the failure says so.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file + "/x")));
    // The failure must name the entry and the reason, in the same form as a failed store of the
    // doors.
    EXPECT_FALSE(autostart.SetOn(true, failure));
    EXPECT_EQ(failure.File, file);
    EXPECT_EQ(failure.Error, EISDIR);
}

}  // namespace
