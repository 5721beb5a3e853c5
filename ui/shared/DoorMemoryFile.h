// The opened doors kept in the user's configuration folder (ConfigurationFolder():
// ~/.config/wintrelor/wintrelor.conf on a freedesktop system), one line of doors per
// year. The file is replaced whole, so a crash never leaves half a file; the writing
// happens on a thread of its own, started by the first write, so a click never waits for
// the disk. Two calendars running side by side take turns by a lock on the folder and
// keep each other's doors.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/DoorMemory.h"

class TDoorMemoryFile : public IDoorMemory {
public:
    // Hands a step to the window's thread without waiting for it (the desktop's event
    // queue): outcomes reach OnOutcome there.
    using TPost = std::function<void(std::function<void()>)>;

    // The file of a calendar's own configuration folder.
    explicit TDoorMemoryFile(TPost post);
    // A file of the caller's choosing (tests, benchmarks).
    TDoorMemoryFile(std::string file, TPost post);
    // Finishes the last write asked for: a door opened just before closing is kept.
    ~TDoorMemoryFile() override;
    TDoorMemoryFile(const TDoorMemoryFile&) = delete;
    TDoorMemoryFile& operator=(const TDoorMemoryFile&) = delete;

    TRememberedDoors Load(int year, TMemoryOutcome& outcome) override;
    void Store(const TRememberedDoors& doors) override;
    // Removes the file, and the folder when that leaves it empty: with remembering off,
    // nothing of ours stays behind.
    void Clear() override;

    // Waits until every write asked for so far is done. Outcomes still travel through
    // the posted steps to OnOutcome.
    void Flush();
    const std::string& FileName() const { return file_; }
    // Whether the writer thread runs: only once something was to be written.
    bool WriterStarted() const { return writer_.joinable(); }

    static std::string DefaultFile();

    struct TShared;

private:
    void Ask(TMemoryTask task, const TRememberedDoors& doors);

    std::string file_;
    TPost post_;
    std::shared_ptr<TShared> shared_;
    std::thread writer_;
};

// The largest settings file taken for ours; anything larger is set aside unread.
constexpr long kMaxSettingsFileSize = 64 * 1024;
