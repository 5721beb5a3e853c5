#include "ui/qt/QtCalendarDesktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <atomic>
#include <utility>

#include "app/Application.h"
#include "app/Unit1.h"
#include "platform/core/MainThread.h"
#include "ui/qt/AfterFirstPaint.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/GdiStatsTimer.h"

namespace {

// A wake-up has been posted and has not yet begun to serve: steps queued meanwhile ride
// on it. Two dozen painters hand over their frames; one event per wake-up, not per step.
std::atomic<bool> wakePosted{false};

void ServeOnMainThread() {
    // Cleared before the queue is served: a step queued from here on is either served
    // below or posts a wake-up of its own.
    wakePosted.store(false);
    ServeMainThreadQueue();
    // A quit request that got this far was not taken by a wait: it ends the program.
    int exitCode = 0;
    if (TakeQuitRequest(&exitCode)) QCoreApplication::exit(exitCode);
    // Serving stops at a quit request; what was queued behind it needs a wake-up of its own.
    if (HandOverPending() && !wakePosted.exchange(true)) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &ServeOnMainThread, Qt::QueuedConnection);
    }
}

// Makes a hand-over from any thread wake the Qt event loop, which then serves the queue
// on the main thread; works inside the nested loops of boxes and menus too.
void InstallEventLoopWakeup() {
    SetMainThreadWakeup([] {
        if (wakePosted.exchange(true)) return;
        // invokeMethod with a queued connection is safe from any thread: it posts an event.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(app, &ServeOnMainThread, Qt::QueuedConnection);
        } else {
            wakePosted.store(false);
        }
    });
}

}  // namespace

QtCalendarDesktop::QtCalendarDesktop(char* program) : argv_{program, nullptr} {}

QtCalendarDesktop::~QtCalendarDesktop() = default;

bool QtCalendarDesktop::Open() {
    // Qt's own event dispatcher: the program needs nothing of GLib's main loop, whose
    // bookkeeping on every wake-up costs more than serving a painter's frame.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    app_ = CreateApplicationOrExplain(argc_, argv_);
    if (!app_) return false;
    desktop_ = std::make_unique<QtDesktop>();
    InstallEventLoopWakeup();
    return true;
}

IDesktop& QtCalendarDesktop::Desktop() {
    return *desktop_;
}

std::optional<double> QtCalendarDesktop::RefreshRate() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->refreshRate();
    return std::nullopt;
}

void QtCalendarDesktop::Post(std::function<void()> step) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(step), Qt::QueuedConnection);
}

void QtCalendarDesktop::ShowWindow(TForm1& form, const std::string& title, std::function<void()> afterFirstPaint) {
    QApplication::setApplicationName(QString::fromStdString(title));
    // Under Wayland the window names its desktop entry, which gives it its icon in the shell.
    QGuiApplication::setDesktopFileName(QStringLiteral(WINTRELOR_APP_ID));
    window_ = std::make_unique<CalendarWindow>(form, [](const std::exception& e) { Application.HandleException(e); });
    desktop_->SetWindow(window_.get());
    window_->ShowCentred();
    RunAfterFirstPaint(window_.get(), std::move(afterFirstPaint));
    StartGdiStatsReport(window_.get());
}

int QtCalendarDesktop::RunEventLoop() {
    return QApplication::exec();
}

void QtCalendarDesktop::RequestEnd() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app,
        [this] {
            if (window_) window_->close();
            // A message box may be up, whose own loop would keep the program going: every
            // loop ends.
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void QtCalendarDesktop::CloseWindow() {
    desktop_->SetWindow(nullptr);
    window_.reset();
}

void QtCalendarDesktop::Close() {
    SetMainThreadWakeup({});
    wakePosted.store(false);
}
