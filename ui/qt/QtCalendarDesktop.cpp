#include "ui/qt/QtCalendarDesktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <atomic>
#include <utility>

#include "app/Application.h"
#include "app/Texts.h"
#include "app/Unit1.h"
#include "platform/core/MainThread.h"
#include "ui/qt/AfterFirstPaint.h"
#include "ui/qt/DisplayCheck.h"
#include "ui/qt/GdiStatsTimer.h"
#include "ui/qt/SingleInstance.h"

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

namespace {

// Mixers name a sound after the client that plays it. Qt's PulseAudio backend calls its
// client "QtPulseAudio:<pid>", with no icon. The sound server's library takes a client's
// properties from the environment too, and PULSE_PROP_OVERRIDE_* wins over the name Qt
// gives. Set here, before any thread of ours or Qt's runs, since changing the environment
// races with threads that read it. What the user set there stays.
void NameTheSoundClient() {
    const auto setIfUnset = [](const QByteArray& key, const char* value) {
        if (qEnvironmentVariableIsSet("PULSE_PROP_" + key) || qEnvironmentVariableIsSet("PULSE_PROP_OVERRIDE_" + key))
            return;
        qputenv("PULSE_PROP_OVERRIDE_" + key, value);
    };
    setIfUnset("application.name", kApplicationTitle);
    setIfUnset("application.icon_name", WINTRELOR_APP_ID);
    setIfUnset("application.id", WINTRELOR_APP_ID);
}

}  // namespace

bool QtCalendarDesktop::Open() {
    // Qt's own event dispatcher: the program needs nothing of GLib's main loop, whose
    // bookkeeping on every wake-up costs more than serving a painter's frame.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    NameTheSoundClient();
    app_ = CreateApplicationOrExplain(argc_, argv_,
                                      {Tr("wintrelor: keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt"),
                                       Tr("wintrelor: die Anzeige ist nicht erreichbar (%s)")});
    if (!app_) return false;
    desktop_ = std::make_unique<QtDesktop>();
    InstallEventLoopWakeup();
    return true;
}

bool QtCalendarDesktop::HandOverToRunning() {
    auto session = std::make_unique<SingleInstance>(SingleInstance::CurrentSession());
    if (session->Claim(qgetenv("XDG_ACTIVATION_TOKEN")) == SingleInstance::TStart::HandedOver) return true;
    session_ = std::move(session);
    return false;
}

IDesktop& QtCalendarDesktop::Desktop() {
    return *desktop_;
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
    if (session_) session_->OnShowRequest([this](const QByteArray& token) { RaiseAndFocus(window_.get(), token); });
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
    // No later start is answered with a window that is going.
    if (session_) session_->OnShowRequest({});
    desktop_->SetWindow(nullptr);
    window_.reset();
}

void QtCalendarDesktop::Close() {
    SetMainThreadWakeup({});
    wakePosted.store(false);
}
