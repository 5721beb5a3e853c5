#include "ui/qt/DisplayCheck.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kNoDisplay = "wintrelor: no display available (set DISPLAY)\n";

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt's messages while the platform plugin starts. A plugin that cannot connect ends
// with a fatal message and an abort; we print our one line and leave instead. The
// other messages are kept and passed on once the application object exists.
QtMessageHandler previousHandler = nullptr;
QStringList heldMessages;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stderr);
        std::_Exit(1);
    }
    (void)context;
    heldMessages.append(message);
}

}  // namespace

std::unique_ptr<QApplication> CreateApplicationOrExplain(int& argc, char** argv) {
    // An explicitly chosen platform (offscreen, wayland, ...) decides for itself.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        std::fputs(kNoDisplay, stderr);
        return nullptr;
    }
    previousHandler = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const QString& message : heldMessages) std::fprintf(stderr, "%s\n", qPrintable(message));
    heldMessages.clear();
    return app;
}
