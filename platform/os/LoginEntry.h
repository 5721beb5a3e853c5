// The entry that starts a program when the user logs in: a desktop file in the
// freedesktop autostart folder, or the current user's Run value in the Windows
// registry. It starts the program with --autostart. False answers set errno.
#pragma once

#include <string>

// Where this system keeps the calendar's entry: the file
// $XDG_CONFIG_HOME/autostart/wintrelor.desktop, or the registry value
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run\Wintrelor.
std::string LoginEntryPlace();

bool LoginEntryPresent(const std::string& place);
// An entry that starts program (its full path) with --autostart.
bool WriteLoginEntry(const std::string& place, const std::string& program);
// Removing an entry that is not there succeeds.
bool RemoveLoginEntry(const std::string& place);
