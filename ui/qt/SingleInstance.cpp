#include "ui/qt/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

namespace {

// How long a start waits for the running calendar: it is busy only between its lock and
// its first listen, or while its window thread serves a long paint.
constexpr int kAnswerMs = 5000;
// The one request and its answer, a line each: "show <token>", "shown".
constexpr char kShow[] = "show";
constexpr char kShown[] = "shown\n";

QString FileNamePart(QString text) {
    for (QChar& c : text)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.')) c = QLatin1Char('_');
    return text;
}

}  // namespace

SingleInstance::SingleInstance(const QString& session) : server_(std::make_unique<QLocalServer>()) {
    // The user's own folder (XDG_RUNTIME_DIR, or one Qt makes private to the user).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(QStringLiteral("wintrelor-") + FileNamePart(session));
    socketPath_ = base + QStringLiteral(".socket");
    lock_ = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // A calendar may run for weeks: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] { Answer(); });
}

SingleInstance::~SingleInstance() {
    server_->close();
}

QString SingleInstance::CurrentSession() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland")) {
        const QString display =
            QFileInfo(qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"))).fileName();
        return display.startsWith(QLatin1String("wayland")) ? display : QStringLiteral("wayland-") + display;
    }
    if (platform == QLatin1String("xcb")) {
        // ":0" and ":0.0" are the same session.
        QString display = qEnvironmentVariable("DISPLAY");
        if (const qsizetype dot = display.lastIndexOf(QLatin1Char('.')); dot > display.lastIndexOf(QLatin1Char(':')))
            display.truncate(dot);
        return QStringLiteral("x11-") + display.remove(QLatin1Char(':'));
    }
    return platform;
}

SingleInstance::TStart SingleInstance::Claim(const QByteArray& token) {
    QElapsedTimer waited;
    waited.start();
    do {
        if (lock_->tryLock(0)) {
            // Ours now: a socket left there by a calendar that crashed goes first.
            QLocalServer::removeServer(socketPath_);
            server_->setSocketOptions(QLocalServer::UserAccessOption);
            return server_->listen(socketPath_) ? TStart::First : TStart::Alone;
        }
        if (AskRunningToShow(token)) return TStart::HandedOver;
        QThread::msleep(50);
    } while (waited.elapsed() < kAnswerMs);
    return TStart::Alone;
}

bool SingleInstance::AskRunningToShow(const QByteArray& token) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kAnswerMs / 5)) return false;
    socket.write(QByteArray(kShow) + ' ' + token + '\n');
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerMs)) return false;
    }
    return socket.readLine() == kShown;
}

void SingleInstance::OnShowRequest(std::function<void(const QByteArray& token)> show) {
    show_ = std::move(show);
}

void SingleInstance::Answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine().trimmed();
            if (line.startsWith(kShow)) {
                if (show_) show_(line.mid(static_cast<qsizetype>(sizeof kShow) - 1).trimmed());
                socket->write(kShown);
            }
            socket->disconnectFromServer();
        });
    }
}

void RaiseAndFocus(QWidget* window, const QByteArray& token) {
    if (window == nullptr) return;
    // Wayland lets a window take the focus only with a token from the compositor: the
    // asking start's, handed on, as Qt takes it from the environment.
    if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token);
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    // An open box keeps the focus: it is the one to come forward.
    QWidget* target = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : window;
    target->raise();
    target->activateWindow();
}
