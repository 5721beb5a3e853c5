// The opened doors kept in the user's configuration, in the freedesktop location
// ($XDG_CONFIG_HOME/wintrelor/wintrelor.conf, ~/.config by default), one line of doors
// per year. The file is written whole into a new file that then replaces the old one,
// so a crash never leaves half a file; the writing happens on a thread of its own, so
// a click never waits for the disk. Two calendars running side by side take turns by
// a lock on the folder and keep each other's doors.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "app/DoorMemory.h"

class QtDoorMemory : public IDoorMemory {
public:
    QtDoorMemory();
    // A file of the caller's choosing (tests, benchmarks).
    explicit QtDoorMemory(std::string file);
    // Finishes the last write asked for: a door opened just before closing is kept.
    ~QtDoorMemory() override;
    QtDoorMemory(const QtDoorMemory&) = delete;
    QtDoorMemory& operator=(const QtDoorMemory&) = delete;

    TRememberedDoors Load(int year, TMemoryOutcome& outcome) override;
    void Store(const TRememberedDoors& doors) override;
    // Removes the file, and the folder when that leaves it empty: with remembering off,
    // nothing of ours stays behind.
    void Clear() override;

    // Waits until every write asked for so far is done. Outcomes still travel through
    // Qt's event queue to OnOutcome.
    void Flush();
    const std::string& FileName() const { return file_; }

    struct TShared;

private:
    std::string file_;
    std::shared_ptr<TShared> shared_;
    std::thread writer_;
};

// The largest settings file taken for ours; anything larger is set aside unread.
constexpr long kMaxSettingsFileSize = 64 * 1024;
