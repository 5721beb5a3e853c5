// The program's command line: --date, --autostart, --help and --version. Qt's own settings go
// through its environment variables, so every other option is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/DateSource.h"

struct TCommandLine {
    enum class TAction { Run, Help, Version, Refuse };
    TAction Action = TAction::Run;
    std::optional<TLocalDate> Date;  // --date
    bool Autostart = false;          // --autostart: started by the login entry
    std::string Output;              // what to print: help, version, or why it was refused

    // One calendar per user session: a start of today's calendar hands over to one that is
    // running. A --date preview is a look at another day beside it, and never takes the
    // place of the calendar of today, so it neither hands over nor answers later starts.
    bool OnePerSession() const { return !Date; }
};

// args without the program's name.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);
// "YYYY-MM-DD" as a real calendar date (years 1..9999), or nothing.
std::optional<TLocalDate> ParseIsoDate(const std::string& text);
// The exit status for a refused command line, as command-line programs use it.
constexpr int kUsageExitStatus = 2;
