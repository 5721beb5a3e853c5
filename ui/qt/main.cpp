// wintrelor: the advent calendar on a Qt desktop.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "app/Application.h"
#include "app/Unit1.h"
#include "platform/core/MainThread.h"
#include "render/Painter.h"
#include "render/Render.h"
#include "ui/qt/CalendarWindow.h"
#include "ui/qt/Diagnostics.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/EventLoopWakeup.h"
#include "ui/qt/QtDesktop.h"

int main(int argc, char** argv) {
    std::unique_ptr<QApplication> app = CreateApplicationOrExplain(argc, argv);
    if (!app) return 1;
    QtDesktop desktop;
    SetDesktop(&desktop);
    BindMainThread();
    InstallEventLoopWakeup();
    InitializeGIFEngine();
    // Painters wake on the display's frame grid: the frames that fall due within one
    // refresh are handed over, served and shown together.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal hz = screen->refreshRate();
        PainterWakeGridMs = hz >= 20 && hz <= 250 ? static_cast<int>(1000.0 / hz + 0.5) : 16;
    }

    Application.Initialize();
    Application.Title = "Wintrelor";
    QApplication::setApplicationName(QString::fromStdString(Application.Title));
    std::unique_ptr<TForm1> form = CreateForm1();
    auto window =
        std::make_unique<CalendarWindow>(*form, [](const std::exception& e) { Application.HandleException(e); });
    desktop.SetWindow(window.get());
    window->ShowCentred();
    StartGdiStatsReport(window.get());
    const int exitCode = QApplication::exec();

    desktop.SetWindow(nullptr);
    window.reset();
    form.reset();
    FinalizeGIFEngine();
    ReportGdiStatsAtExit();
    RemoveEventLoopWakeup();
    SetDesktop(nullptr);
    return exitCode;
}
