#include "ui/qt/ToolWindowBorder.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The Motif window manager hints, as every X11 window manager reads them.
enum : std::uint32_t {
    kHintFunctions = 1u << 0,
    kHintDecorations = 1u << 1,
    kFunctionMove = 1u << 2,
    kFunctionClose = 1u << 5,
    kDecorationBorder = 1u << 1,
    kDecorationTitle = 1u << 3,
    kDecorationMenu = 1u << 4,
};

void SetMotifHints(xcb_connection_t* connection, xcb_window_t window) {
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr);
    if (reply == nullptr) return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    // The first word, 1 | 2 = 3, marks the next two as valid: functions 4 | 32 = 36 and
    // decorations 2 | 8 | 16 = 26. The last two stay unflagged.
    const std::array<std::uint32_t, 5> hints{kHintFunctions | kHintDecorations, kFunctionMove | kFunctionClose,
                                             kDecorationBorder | kDecorationTitle | kDecorationMenu, 0, 0};
    // With 32-bit units the length counts elements, 5 here, not bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, hints.size(), hints.data());
    // xcb buffers requests; the flush sends this one now.
    xcb_flush(connection);
}

// Where the frame is the program's own (Qt draws it on a compositor without server-side
// decorations, such as GNOME's) its maximise button and a double click on its title ask
// the compositor to maximise, which moves the window of fixed size to the screen's
// corner. The window takes its normal state back at once, and the compositor puts it
// back where it was.
class NormalState : public QObject {
public:
    explicit NormalState(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("wintrelor-normal-state"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        constexpr Qt::WindowStates kRefused = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (watched == window_ && event->type() == QEvent::WindowStateChange && (window_->windowState() & kRefused))
            window_->setWindowState(window_->windowState() & ~kRefused);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

}  // namespace

void RequestToolWindowBorder(QWidget* window) {
    // Found by its name: without a meta-object of its own, findChild would take any object.
    if (window->findChild<QObject*>(QStringLiteral("wintrelor-normal-state"), Qt::FindDirectChildrenOnly) == nullptr)
        new NormalState(window);
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return;
    SetMotifHints(x11->connection(), static_cast<xcb_window_t>(window->winId()));
}
