// Creating the application object without a usable display.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

// What to say when there is no display, in the user's language: none is set, or the one
// set cannot be reached ("%s" stands for the variables that name it, "DISPLAY=:5").
struct TNoDisplayLines {
    std::string NotSet;
    std::string Unreachable;
};

// The application object, or nullptr after printing one of the lines to stderr when
// there is no display to show the calendar on.
std::unique_ptr<QApplication> CreateApplicationOrExplain(int& argc, char** argv, const TNoDisplayLines& lines);
