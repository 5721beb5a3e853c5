// The 24 doors: which label, slot and picture each has, its dates and its message,
// and the date gate that decides what a click on a door does.
#pragma once

#include <array>
#include <string>

struct TMonthDay {
    int Month;
    int Day;
};

struct TDoorInfo {
    int Number;
    const char* Label;
    const char* Slot;
    const char* PictureResource;
    TMonthDay EveDate;
    TMonthDay OpeningDate;
    const char* TooEarlyText;
    const char* Handler;
};

extern const std::array<TDoorInfo, 24> DoorTable;

// Door 1..24; std::out_of_range otherwise.
const TDoorInfo& DoorByNumber(int number);
// The door whose label has this name, or nullptr.
const TDoorInfo* DoorByLabel(const std::string& labelName);

enum TDoorGateResult { dgTooEarly, dgOpen, dgNoAction };

// Reads the local year and date twice each (DateSource()); see the table's rules in
// DoorTable.cpp.
TDoorGateResult CheckDoorGate(int number);
