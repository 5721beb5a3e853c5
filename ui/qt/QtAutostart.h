// The calendar's entry in the freedesktop autostart folder
// ($XDG_CONFIG_HOME/autostart/wintrelor.desktop): present, the session starts the
// calendar at login with --autostart, and the calendar ends at once outside Advent.
#pragma once

#include <string>

#include "app/DoorMemory.h"

class QtAutostart : public IAutostart {
public:
    // The entry in the user's autostart folder, starting this very program.
    QtAutostart();
    QtAutostart(std::string file, std::string program);

    bool IsOn() override;
    bool SetOn(bool on, TStorageFailure& failure) override;

    const std::string& FileName() const { return file_; }

private:
    std::string file_;
    std::string program_;
};

// The entry's text for the program at that path.
std::string AutostartEntry(const std::string& program);
