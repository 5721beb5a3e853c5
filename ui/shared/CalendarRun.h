// The program's run, the same on every desktop: the command line, the chosen day, the
// start at login outside Advent, the engine, the calendar's form with its remembered
// doors and login entry, the window and its event loop, and the end. A desktop binding
// gives it the parts that are its own (ICalendarDesktop); its main is a few lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Texts.h"

class IDesktop;
class TForm1;

class ICalendarDesktop {
public:
    virtual ~ICalendarDesktop() = default;
    // The desktop's own start (its application object and settings, the wake-up of its
    // event loop for the main-thread hand-over): false when there is nothing to show the
    // calendar on, having said so on stderr.
    virtual bool Open() = 0;
    virtual IDesktop& Desktop() = 0;
    // The display's refresh rate in Hz, when there is a screen to ask.
    virtual std::optional<double> RefreshRate() = 0;
    // Hands a step to the window's thread without waiting for it; safe from any thread.
    virtual void Post(std::function<void()> step) = 0;
    // Names the program and shows the form's window centred; afterFirstPaint runs once,
    // from the event loop, after the window has painted for the first time.
    virtual void ShowWindow(TForm1& form, const std::string& title, std::function<void()> afterFirstPaint) = 0;
    // Runs the event loop until the window closes; answers the exit status.
    virtual int RunEventLoop() = 0;
    // Closes the window as its close button does, and ends every event loop (a message
    // box may have one of its own); safe from any thread.
    virtual void RequestEnd() = 0;
    // The window goes, before the form does.
    virtual void CloseWindow() = 0;
    // After everything else: the event loop's wake-up removed.
    virtual void Close() = 0;

    // The language the user reads; by default the locale's (LanguageFromEnvironment).
    virtual TLanguage UserLanguage();
    // The answer to --help or --version, or why a command line was refused (error); by
    // default on stdout or stderr.
    virtual void Report(const std::string& text, bool error);
};

// The whole run; arguments without the program's name. Answers the exit status.
int RunCalendar(const std::vector<std::string>& arguments, ICalendarDesktop& desktop);
