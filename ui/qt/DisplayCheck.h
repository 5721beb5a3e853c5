// Creating the application object without a usable display.
#pragma once

#include <QApplication>
#include <memory>

// The application object, or nullptr after printing one line to stderr when there is
// no display to show the calendar on.
std::unique_ptr<QApplication> CreateApplicationOrExplain(int& argc, char** argv);
