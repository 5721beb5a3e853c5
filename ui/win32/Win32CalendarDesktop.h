// The calendar's run on a Win32 desktop: the message loop and its wake-up for the
// main-thread hand-over, the window, the display's refresh rate, the user's display
// language and the command line's answers (RunCalendar does the rest).
#pragma once

#include <memory>

#include "ui/shared/CalendarRun.h"
#include "ui/win32/FormView.h"
#include "ui/win32/NativeUi.h"
#include "ui/win32/Win32Desktop.h"

class Win32CalendarDesktop : public ICalendarDesktop {
public:
    Win32CalendarDesktop();
    ~Win32CalendarDesktop() override;

    bool Open() override;
    IDesktop& Desktop() override;
    std::optional<double> RefreshRate() override;
    void Post(std::function<void()> step) override;
    void ShowWindow(TForm1& form, const std::string& title, std::function<void()> afterFirstPaint) override;
    int RunEventLoop() override;
    void RequestEnd() override;
    void CloseWindow() override;
    void Close() override;
    TLanguage UserLanguage() override;
    void Report(const std::string& text, bool error) override;

private:
    Win32Desktop desktop_;
    TForm1* form_ = nullptr;
    std::unique_ptr<FormView> view_;
    std::unique_ptr<TNativeWindow> window_;
};
