// One calendar per user session. The first calendar of a session listens on a local
// socket in the user's runtime folder; a later start finds it there, asks it to raise and
// focus its window, and ends. A lock file beside the socket decides who is first when
// two start at once; the lock of a calendar that crashed is taken over.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

class SingleInstance {
public:
    enum class TStart {
        First,       // this is the session's calendar: it answers later starts
        HandedOver,  // a running calendar was asked to show itself: end now
        Alone,       // a running calendar did not answer: run without answering others
    };

    // session names the session within the user's runtime folder (the display).
    explicit SingleInstance(const QString& session);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides, and hands over when another calendar runs. token is what lets the running
    // calendar take the focus (the launcher's XDG_ACTIVATION_TOKEN on Wayland).
    TStart Claim(const QByteArray& token);
    // For the first calendar: called with the asking start's token whenever one asks.
    void OnShowRequest(std::function<void(const QByteArray& token)> show);

    // The session of this program's display: its Wayland or X display, as a file name.
    static QString CurrentSession();

private:
    bool AskRunningToShow(const QByteArray& token) const;
    void Answer();

    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const QByteArray&)> show_;
};

// Raises and focuses the window, or the box it shows, as a second start asks.
void RaiseAndFocus(QWidget* window, const QByteArray& token);
