#include "ui/shared/CalendarRun.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Texts.h"
#include "app/Unit1.h"
#include "platform/core/DateSource.h"
#include "platform/core/MainThread.h"
#include "platform/os/Process.h"
#include "platform/vcl/Desktop.h"
#include "render/Render.h"
#include "ui/shared/Autostart.h"
#include "ui/shared/Diagnostics.h"
#include "ui/shared/DoorMemoryFile.h"

namespace {

// The window first, the remembered doors after: decoding two dozen pictures must not
// keep an empty frame on the screen.
int RunWindow(ICalendarDesktop& desktop) {
    Application.Initialize();
    Application.Title = kApplicationTitle;
    TDoorMemoryFile memory([&desktop](std::function<void()> step) { desktop.Post(std::move(step)); });
    TLoginAutostart autostart;
    std::unique_ptr<TForm1> form = CreateForm1(&memory, &autostart);
    TForm1& shown = *form;
    desktop.ShowWindow(shown, Application.Title,
                       [&shown] { Application.Guard([&] { shown.ReopenRememberedDoors(); }); });
    WatchTermination([&desktop] { desktop.RequestEnd(); });
    const int exitCode = desktop.RunEventLoop();
    // The desktop goes soon after: a late signal must not reach it.
    WatchTermination({});
    desktop.CloseWindow();
    form.reset();
    FinalizeGIFEngine();
    ReportGdiStats("exit");
    return exitCode;
}

}  // namespace

TLanguage ICalendarDesktop::UserLanguage() {
    return LanguageFromEnvironment();
}

void ICalendarDesktop::Report(const std::string& text, bool error) {
    std::fputs(text.c_str(), error ? stderr : stdout);
}

int RunCalendar(const std::vector<std::string>& arguments, ICalendarDesktop& desktop) {
    SetLanguage(desktop.UserLanguage());
    const TCommandLine options = ParseCommandLine(arguments);
    switch (options.Action) {
        case TCommandLine::TAction::Help:
        case TCommandLine::TAction::Version:
            desktop.Report(options.Output, false);
            return 0;
        case TCommandLine::TAction::Refuse:
            desktop.Report(options.Output, true);
            return kUsageExitStatus;
        case TCommandLine::TAction::Run:
            break;
    }
    // The chosen day replaces the clock for the whole run.
    std::optional<TFixedDateSource> previewDate;
    if (options.Date) {
        previewDate.emplace(*options.Date);
        SetDateSource(&*previewDate);
    }
    // Started by the login entry: the calendar belongs to Advent, not to every login.
    if (options.Autostart) {
        const TLocalDate today = DateSource().Today();
        if (today.Month != 12 || today.Day > 24) return 0;
    }
    LimitMallocArenas();
    if (!desktop.Open()) return 1;
    // A second start brings the first forward and ends.
    if (options.OnePerSession() && desktop.HandOverToRunning()) {
        desktop.Close();
        return 0;
    }
    SetDesktop(&desktop.Desktop());
    BindMainThread();
    InitializeGIFEngine();
    const int exitCode = RunWindow(desktop);
    desktop.Close();
    SetDesktop(nullptr);
    SetDateSource(nullptr);
    return exitCode;
}
