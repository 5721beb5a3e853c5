// The calendar's run on a Qt desktop: the application object, Qt's own settings, the
// event loop's wake-up for the main-thread hand-over, the window and the screen's
// refresh rate (RunCalendar does the rest).
#pragma once

#include <QApplication>
#include <memory>

#include "ui/qt/CalendarWindow.h"
#include "ui/qt/QtDesktop.h"
#include "ui/shared/CalendarRun.h"

class QtCalendarDesktop : public ICalendarDesktop {
public:
    // argv[0], the program's name, is all Qt gets: the arguments it would take itself are
    // refused by RunCalendar.
    explicit QtCalendarDesktop(char* program);
    ~QtCalendarDesktop() override;

    bool Open() override;
    IDesktop& Desktop() override;
    std::optional<double> RefreshRate() override;
    void Post(std::function<void()> step) override;
    void ShowWindow(TForm1& form, const std::string& title, std::function<void()> afterFirstPaint) override;
    int RunEventLoop() override;
    void RequestEnd() override;
    void CloseWindow() override;
    void Close() override;

private:
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QtDesktop> desktop_;
    std::unique_ptr<CalendarWindow> window_;
};
