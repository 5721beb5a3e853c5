#include "ui/qt/DisplayCheck.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

const char* ValueOf(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The variables that name a display, as "WAYLAND_DISPLAY=wayland-0, DISPLAY=:0"; empty
// when neither is set.
std::string DisplayVariables() {
    std::string named;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = ValueOf(name);
        if (value == nullptr) continue;
        if (!named.empty()) named += ", ";
        named += std::string(name) + "=" + value;
    }
    return named;
}

// Written once before the platform starts: the fatal handler only prints it.
std::string failureLine;

// Qt's messages while the platform plugin starts. A plugin that cannot connect ends
// with a fatal message and an abort; we print our one line and leave instead. The
// other messages are kept and passed on once the application object exists.
QtMessageHandler previousHandler = nullptr;
QStringList heldMessages;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(failureLine.c_str(), stderr);
        std::_Exit(1);
    }
    (void)context;
    heldMessages.append(message);
}

}  // namespace

std::unique_ptr<QApplication> CreateApplicationOrExplain(int& argc, char** argv, const TNoDisplayLines& lines) {
    const std::string named = DisplayVariables();
    // An explicitly chosen platform (offscreen, wayland, ...) decides for itself.
    if (ValueOf("QT_QPA_PLATFORM") == nullptr && named.empty()) {
        std::fprintf(stderr, "%s\n", lines.NotSet.c_str());
        return nullptr;
    }
    if (named.empty()) {
        failureLine = lines.NotSet + "\n";
    } else {
        failureLine = lines.Unreachable;
        failureLine.replace(failureLine.find("%s"), 2, named);
        failureLine += "\n";
    }
    previousHandler = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const QString& message : heldMessages) std::fprintf(stderr, "%s\n", qPrintable(message));
    heldMessages.clear();
    return app;
}
