// The calendar's login entry (LoginEntryPlace(): a freedesktop autostart file, or the
// Windows Run value): present, the session starts the calendar at login with
// --autostart, and the calendar ends at once outside Advent (RunCalendar).
#pragma once

#include <string>

#include "app/DoorMemory.h"

class TLoginAutostart : public IAutostart {
public:
    // This system's entry, starting this very program.
    TLoginAutostart();
    TLoginAutostart(std::string place, std::string program);

    bool IsOn() override;
    bool SetOn(bool on, TStorageFailure& failure) override;

    const std::string& Place() const { return place_; }

private:
    std::string place_;
    std::string program_;
};
