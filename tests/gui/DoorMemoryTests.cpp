// The opened doors kept through Qt's settings, in a configuration folder of the test's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/qt/QtDoorMemory.h"

namespace {

// Qt's settings take the configuration folder once per process: one folder serves all.
QString ConfigFolder() {
    static QTemporaryDir* folder = [] {
        auto* dir = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        return dir;
    }();
    return folder->path();
}

class QtDoorMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = ConfigFolder() + "/wintrelor/wintrelor.conf";
        QFile::remove(file_);
    }
    void TearDown() override { QFile::remove(file_); }
    QString file_;
};

TEST_F(QtDoorMemoryTest, KeepsTheDoorsInTheFreedesktopConfigFileAndRemovesItWhenCleared) {
    QtDoorMemory memory;
    EXPECT_FALSE(memory.Load().Enabled);
    EXPECT_FALSE(QFile::exists(file_)) << "reading stores nothing";

    memory.Store(TRememberedDoors{true, 2026, {3, 14, 24}});
    ASSERT_TRUE(QFile::exists(file_));
    const TRememberedDoors loaded = QtDoorMemory().Load();
    EXPECT_TRUE(loaded.Enabled);
    EXPECT_EQ(loaded.Year, 2026);
    EXPECT_EQ(loaded.Doors, (std::vector<int>{3, 14, 24}));

    memory.Clear();
    EXPECT_FALSE(QFile::exists(file_));
    EXPECT_FALSE(memory.Load().Enabled);
}

TEST_F(QtDoorMemoryTest, AHandEditedFileGivesOnlyDoorNumbers) {
    ASSERT_TRUE(QDir(ConfigFolder()).mkpath("wintrelor"));
    for (const char* value : {"7, 0,25,x,-3,7,2", "\"7,2,99\""}) {
        QFile file(file_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[General]\nRememberOpenedDoors=true\nYear=2026\nOpenedDoors=") + value + "\n");
        file.close();
        EXPECT_EQ(QtDoorMemory().Load().Doors, (std::vector<int>{2, 7})) << value;
    }
}

}  // namespace
