// Where the calendar remembers its opened doors between runs, when the user asks it
// to (the popup menu's "Geöffnete Türchen merken"), and with them whether the chime is
// on ("Ton"). Off by default: then nothing is stored at all. Each year keeps its own doors, so a look at another year
// never touches this December's.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TRememberedDoors {
    bool Enabled = false;
    int Year = 0;            // the year the doors were opened in
    std::vector<int> Doors;  // door numbers, ascending
    bool Sound = true;       // the chime, kept with the doors (not per year)
};

// A settings file that could not be read, written or removed: its path, and why (an
// errno value; the calendar words it in the user's language).
struct TStorageFailure {
    std::string File;
    int Error = 0;
};

enum class TMemoryTask { Load, Store, Clear };

struct TMemoryOutcome {
    TMemoryTask Task = TMemoryTask::Store;
    bool Ok = true;
    TStorageFailure Failure;  // when not Ok
    // A file that was not ours (too large, or not settings at all), moved out of the way
    // before a fresh one was started: where it went, empty if nothing was.
    std::string SetAsideFrom;
    std::string SetAsideTo;
    bool SetAsideTooLarge = false;
};

inline TMemoryOutcome OutcomeOf(TMemoryTask task) {
    TMemoryOutcome outcome;
    outcome.Task = task;
    return outcome;
}

class IDoorMemory {
public:
    virtual ~IDoorMemory() = default;
    // Whether remembering is on, and the doors of that year. A file that cannot be read
    // answers off, with the failure in outcome.
    virtual TRememberedDoors Load(int year, TMemoryOutcome& outcome) = 0;
    // Remembering on, these doors of doors.Year added to those stored, and the chime's
    // setting replacing the stored one. The write may
    // happen later; its outcome reaches OnOutcome on the window's thread.
    virtual void Store(const TRememberedDoors& doors) = 0;
    // Remembering off: removes everything stored; the outcome as for Store.
    virtual void Clear() = 0;

    std::function<void(const TMemoryOutcome&)> OnOutcome;
};

// The start at login that the popup menu's "Im Advent beim Anmelden öffnen" turns on
// and off. Off by default.
class IAutostart {
public:
    virtual ~IAutostart() = default;
    virtual bool IsOn() = 0;
    // Answers whether it worked; failure says why.
    virtual bool SetOn(bool on, TStorageFailure& failure) = 0;
};
