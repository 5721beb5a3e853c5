// wintrelor: the advent calendar on a Qt desktop.
#include <malloc.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Texts.h"
#include "app/Unit1.h"
#include "platform/core/DateSource.h"
#include "platform/core/MainThread.h"
#include "render/Painter.h"
#include "render/Render.h"
#include "ui/qt/AfterFirstPaint.h"
#include "ui/qt/CalendarWindow.h"
#include "ui/qt/Diagnostics.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/EventLoopWakeup.h"
#include "ui/qt/QtAutostart.h"
#include "ui/qt/QtDesktop.h"
#include "ui/qt/QtDoorMemory.h"
#include "ui/qt/SingleInstance.h"
#include "ui/qt/TerminationSignal.h"

int main(int argc, char** argv) {
    SetLanguage(LanguageFromEnvironment());
    const TCommandLine options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.Action) {
        case TCommandLine::TAction::Help:
        case TCommandLine::TAction::Version:
            std::fputs(options.Output.c_str(), stdout);
            return 0;
        case TCommandLine::TAction::Refuse:
            std::fputs(options.Output.c_str(), stderr);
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
    // Two dozen painter threads each render a frame now and then: without a cap each
    // would get a malloc arena of its own, most of it idle resident memory.
    mallopt(M_ARENA_MAX, 2);
    // Qt's own event dispatcher: the program needs nothing of GLib's main loop, whose
    // bookkeeping on every wake-up costs more than serving a painter's frame.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    // Qt sees no arguments: the ones it would take are refused above.
    int qtArgc = 1;
    std::unique_ptr<QApplication> app =
        CreateApplicationOrExplain(qtArgc, argv,
                                   {Tr("wintrelor: keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt"),
                                    Tr("wintrelor: die Anzeige ist nicht erreichbar (%s)")});
    if (!app) return 1;
    // One calendar per user session: a second start brings the first forward and ends.
    std::optional<SingleInstance> session;
    if (options.OnePerSession()) {
        session.emplace(SingleInstance::CurrentSession());
        if (session->Claim(qgetenv("XDG_ACTIVATION_TOKEN")) == SingleInstance::TStart::HandedOver) return 0;
    }
    QtDesktop desktop;
    SetDesktop(&desktop);
    BindMainThread();
    InstallEventLoopWakeup();
    InitializeGIFEngine();
    // Painters wake on the display's frame grid: the frames that fall due within one
    // refresh are handed over, served and shown together (fewer wake-ups; see Painter.h).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        PainterWakeGridMs = WakeGridForRefreshRate(screen->refreshRate());
    // For measurements: another grid, or 0 for none.
    bool gridSet = false;
    const int grid = qEnvironmentVariableIntValue("WINTRELOR_WAKE_GRID_MS", &gridSet);
    if (gridSet && grid >= 0 && grid <= 1000) PainterWakeGridMs = grid;

    Application.Initialize();
    Application.Title = "Wintrelor";
    QApplication::setApplicationName(QString::fromStdString(Application.Title));
    // Under Wayland the window names its desktop entry, which gives it its icon in the shell.
    QGuiApplication::setDesktopFileName(QStringLiteral(WINTRELOR_APP_ID));
    QtDoorMemory memory;
    QtAutostart autostart;
    std::unique_ptr<TForm1> form = CreateForm1(&memory, &autostart);
    auto window =
        std::make_unique<CalendarWindow>(*form, [](const std::exception& e) { Application.HandleException(e); });
    desktop.SetWindow(window.get());
    if (session) session->OnShowRequest([w = window.get()](const QByteArray& token) { RaiseAndFocus(w, token); });
    CloseOnTerminationSignal(window.get());
    window->ShowCentred();
    // The window first, the remembered doors after: decoding two dozen pictures must not
    // keep an empty frame on the screen.
    RunAfterFirstPaint(window.get(), [&form] { Application.Guard([&] { form->ReopenRememberedDoors(); }); });
    StartGdiStatsReport(window.get());
    const int exitCode = QApplication::exec();

    desktop.SetWindow(nullptr);
    window.reset();
    form.reset();
    FinalizeGIFEngine();
    ReportGdiStatsAtExit();
    RemoveEventLoopWakeup();
    SetDesktop(nullptr);
    SetDateSource(nullptr);
    return exitCode;
}
