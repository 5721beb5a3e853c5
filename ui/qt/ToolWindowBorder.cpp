/*
 * Asks an X11 window manager, through a property on the window, for a border, title and menu, with
 * moving and closing as the functions. Without an X11 connection it does nothing.
 */
#include "ui/qt/ToolWindowBorder.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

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

}  // namespace

void RequestToolWindowBorder(QWidget* window) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return;
    // winId() creates the native window if there is none yet.
    SetMotifHints(x11->connection(), static_cast<xcb_window_t>(window->winId()));
}
