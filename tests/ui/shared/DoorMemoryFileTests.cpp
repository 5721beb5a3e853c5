// The opened doors kept in a real file, on every system.
#include <cerrno>
#include <random>

#include "platform/os/Files.h"
#include "tests/ui/shared/DoorMemoryFixture.h"

namespace {

TEST_F(DoorMemoryFileTest, EachYearKeepsItsOwnDoorsAndRemovingLeavesNothingBehind) {
    {
        TMemoryOutcome outcome;
        EXPECT_FALSE(TDoorMemoryFile(file_, Post()).Load(2026, outcome).Enabled);
        EXPECT_FALSE(Exists(folder_)) << "reading stores nothing";
    }
    TDoorMemoryFile memory(file_, Post());
    EXPECT_TRUE(StoreNow(memory, 2026, {3, 5, 7, 9}).Ok);
    // A preview of next December, and a later store of this one's, which adds.
    EXPECT_TRUE(StoreNow(memory, 2027, {1}).Ok);
    EXPECT_TRUE(StoreNow(memory, 2026, {10}).Ok);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{3, 5, 7, 9, 10}));
    EXPECT_EQ(LoadNow(2027).Doors, (std::vector<int>{1}));
    EXPECT_TRUE(LoadNow(2028).Enabled);
    EXPECT_TRUE(LoadNow(2028).Doors.empty());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"wintrelor.conf"}) << "no lock file, no half-written file";

    EXPECT_TRUE(ClearNow(memory).Ok);
    EXPECT_FALSE(Exists(folder_)) << "the emptied folder goes too";
    EXPECT_FALSE(LoadNow(2026).Enabled);
}

// A calendar that never remembers has no writer thread idling beside it.
TEST_F(DoorMemoryFileTest, TheWriterStartsWithTheFirstWrite) {
    TDoorMemoryFile memory(file_, Post());
    TMemoryOutcome outcome;
    memory.Load(2026, outcome);
    memory.Flush();
    EXPECT_FALSE(memory.WriterStarted());
    EXPECT_TRUE(StoreNow(memory, 2026, {1}).Ok);
    EXPECT_TRUE(memory.WriterStarted());
    TDoorMemoryFile clearing(file_, Post());
    EXPECT_TRUE(ClearNow(clearing).Ok);
    EXPECT_TRUE(clearing.WriterStarted());
}

TEST_F(DoorMemoryFileTest, AFileOfTheEarlierFormLoadsAndKeepsItsDoorsWhenRewritten) {
    Write(file_, "[General]\nRememberOpenedDoors=true\nYear=2026\nOpenedDoors=\"3,14\"\n");
    EXPECT_TRUE(LoadNow(2026).Enabled);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{3, 14}));
    TDoorMemoryFile memory(file_, Post());
    EXPECT_TRUE(StoreNow(memory, 2027, {2}).Ok);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{3, 14}));
    EXPECT_EQ(LoadNow(2027).Doors, (std::vector<int>{2}));
}

TEST_F(DoorMemoryFileTest, AHandEditedFileGivesOnlyDoorNumbers) {
    for (const char* value : {"7, 0,25,x,-3,7,2", "\"7,2,99\""}) {
        Write(file_, std::string("[General]\nRememberOpenedDoors=true\n\n[OpenedDoors]\n2026=") + value + "\n");
        EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{2, 7})) << value;
    }
}

// Two calendars open at once, each opening its own doors in turn: every door stays.
TEST_F(DoorMemoryFileTest, TwoCalendarsSideBySideKeepEachOthersDoors) {
    TDoorMemoryFile first(file_, Post());
    TDoorMemoryFile second(file_, Post());
    std::vector<int> mine, theirs;
    for (int door = 1; door <= 12; ++door) {
        mine.push_back(door);
        theirs.push_back(door + 12);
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
TEST_F(DoorMemoryFileTest, AFileThatIsNotOursIsSetAsideOnce) {
    std::mt19937 random(7);
    std::string junk(10 * 1024, '\0');
    for (char& byte : junk) byte = static_cast<char>(random());
    struct Case {
        std::string bytes;
        bool tooLarge;
        const char* asideAs;
    };
    const Case cases[] = {
        {std::string(11 * 1024 * 1024, 'a'), true, ".set-aside"},
        {junk, false, ".set-aside-2"},
    };
    for (const Case& c : cases) {
        Write(file_, c.bytes);
        TMemoryOutcome outcome;
        EXPECT_FALSE(TDoorMemoryFile(file_, Post()).Load(2026, outcome).Enabled);
        EXPECT_TRUE(outcome.Ok);
        EXPECT_EQ(outcome.SetAsideTo, file_ + c.asideAs);
        EXPECT_EQ(outcome.SetAsideTooLarge, c.tooLarge);
        EXPECT_EQ(Read(outcome.SetAsideTo).size(), c.bytes.size());
        EXPECT_FALSE(Exists(file_));
    }
    // Found at a store instead: set aside there, and a fresh file of a few bytes.
    Write(file_, junk);
    TDoorMemoryFile memory(file_, Post());
    const TMemoryOutcome stored = StoreNow(memory, 2026, {4});
    EXPECT_TRUE(stored.Ok);
    EXPECT_EQ(stored.SetAsideTo, file_ + ".set-aside-3");
    EXPECT_LT(Read(file_).size(), 100u);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{4}));
}

// Where the file cannot be written, the outcome names it and says why, and nothing is
// half done. (A read-only folder and an unreadable file are tried on the real program
// by the GUI tests, which can drop root's rights.)
TEST_F(DoorMemoryFileTest, AFailedStoreNamesTheFileAndWhy) {
    struct Case {
        const char* what;
        std::string file;
        std::function<void()> prepare;
        int error;
    };
    const std::string underFile =
        InFolder(InFolder(InFolder(InFolder(home_.string(), "plain"), "config"), "wintrelor"), "wintrelor.conf");
    const Case cases[] = {
        {"configuration folder under a regular file", underFile, [this] { Write((home_ / "plain").string(), "x"); },
         ENOTDIR},
        {"a folder in the file's place", file_,
         [this] { std::filesystem::create_directories(std::filesystem::path(file_) / "inside"); }, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        TMemoryOutcome loaded;
        EXPECT_FALSE(TDoorMemoryFile(c.file, Post()).Load(2026, loaded).Enabled);
        EXPECT_TRUE(loaded.Ok) << "nothing of ours there: reading is not the failure";
        TDoorMemoryFile memory(c.file, Post());
        const TMemoryOutcome outcome = StoreNow(memory, 2026, {1});
        EXPECT_FALSE(outcome.Ok);
        EXPECT_EQ(outcome.Failure.File, c.file);
        EXPECT_EQ(outcome.Failure.Error, c.error);
        // Turning remembering off there has nothing to remove.
        EXPECT_TRUE(ClearNow(memory).Ok);
    }
}

// An outcome that arrives after its memory has gone reaches no one.
TEST_F(DoorMemoryFileTest, AnOutcomeAfterTheMemoryIsGoneIsDropped) {
    int outcomes = 0;
    {
        TDoorMemoryFile memory(file_, Post());
        memory.OnOutcome = [&](const TMemoryOutcome&) { ++outcomes; };
        memory.Store(TRememberedDoors{true, 2026, {5}});
    }
    Serve();
    EXPECT_EQ(outcomes, 0);
    EXPECT_EQ(LoadNow(2026).Doors, (std::vector<int>{5})) << "the last write asked for is finished";
}

}  // namespace
