#include "ui/qt/WaylandShell.h"

#include <QWidget>
#include <QWindow>

#ifdef WINTRELOR_WAYLAND_DIALOGS
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QEvent>
#include <QGuiApplication>
#include <cstring>

namespace {

// The part of gtk_shell1, the protocol mutter shares with GTK, that the boxes use: a
// surface's gtk_surface1 and its set_modal request. Requests and events are listed up
// to the last one used or possibly received at version 1, in the protocol's order.
extern const wl_interface kGtkSurface;
const wl_interface* kNone[6] = {};
const wl_interface* kGetSurface[] = {&kGtkSurface, &wl_surface_interface};
const wl_interface* kBell[] = {&wl_surface_interface};
const wl_message kShellRequests[] = {
    {"get_gtk_surface", "no", kGetSurface}, {"set_startup_id", "?s", kNone}, {"system_bell", "?o", kBell}};
const wl_message kShellEvents[] = {{"capabilities", "u", kNone}};
const wl_interface kGtkShell = {"gtk_shell1", 1, 3, kShellRequests, 1, kShellEvents};
const wl_message kSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", kNone}, {"set_modal", "", kNone}, {"unset_modal", "", kNone}};
const wl_message kSurfaceEvents[] = {{"configure", "a", kNone}};
const wl_interface kGtkSurface = {"gtk_surface1", 1, 3, kSurfaceRequests, 1, kSurfaceEvents};
constexpr std::uint32_t kGetGtkSurface = 0;
constexpr std::uint32_t kSetModal = 1;

QPlatformNativeInterface* Native() {
    return QGuiApplication::platformName() == QLatin1String("wayland") ? QGuiApplication::platformNativeInterface()
                                                                       : nullptr;
}

struct Globals {
    wl_event_queue* queue = nullptr;  // ours: the shell's events arrive there
    wl_proxy* gtkShell = nullptr;     // null where there is none
    bool serverFrames = false;        // xdg-decoration: the compositor may draw frames
};

// What the compositor offers, asked once on a queue of our own so that Qt's dispatch
// never sees the answers; gtk_shell1 is bound there.
const Globals& CompositorGlobals(wl_display* display) {
    static const Globals globals = [display] {
        wl_event_queue* queue = wl_display_create_queue(display);
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
        wl_registry* registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        struct Found {
            wl_registry* registry;
            Globals globals;
        } found{registry, {queue}};
        static const wl_registry_listener listener = {
            [](void* data, wl_registry* /*registry*/, std::uint32_t name, const char* interface,
               std::uint32_t /*version*/) {
                auto* f = static_cast<Found*>(data);
                if (f->globals.gtkShell == nullptr && std::strcmp(interface, kGtkShell.name) == 0)
                    f->globals.gtkShell = static_cast<wl_proxy*>(wl_registry_bind(f->registry, name, &kGtkShell, 1));
                if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) f->globals.serverFrames = true;
            },
            [](void*, wl_registry*, std::uint32_t) {}};
        wl_registry_add_listener(registry, &listener, &found);
        wl_display_roundtrip_queue(display, queue);
        wl_registry_destroy(registry);
        return found.globals;
    }();
    return globals;
}

wl_display* DisplayOf(QPlatformNativeInterface* native) {
    return native != nullptr ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// Marks the box once the compositor knows it as a window (its first configure, which
// Qt answers with an expose) and before its first picture, which is when mutter places
// it; a mark that comes earlier is ignored.
class ModalMark : public QObject {
public:
    explicit ModalMark(QWindow* window) : QObject(window), window_(window) {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    // Found by its name: without a meta-object of its own, findChild would take any object.
    static constexpr char kName[] = "wintrelor-modal-mark";
    ~ModalMark() override {
        if (gtkSurface_ != nullptr) wl_proxy_destroy(gtkSurface_);
    }
    ModalMark(const ModalMark&) = delete;
    ModalMark& operator=(const ModalMark&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose) Mark();
        return QObject::eventFilter(watched, event);
    }

private:
    void Mark() {
        QPlatformNativeInterface* native = Native();
        if (marked_ || native == nullptr) return;
        wl_display* display = DisplayOf(native);
        auto* surface = static_cast<wl_proxy*>(native->nativeResourceForWindow("surface", window_));
        if (display == nullptr || surface == nullptr) return;
        marked_ = true;
        const Globals& globals = CompositorGlobals(display);
        if (globals.gtkShell == nullptr) return;
        // The events of earlier boxes' surfaces (none that matter) are let go of.
        wl_display_dispatch_queue_pending(display, globals.queue);
        wl_proxy* shell = globals.gtkShell;
        wl_proxy* gtkSurface = wl_proxy_marshal_constructor(shell, kGetGtkSurface, &kGtkSurface, nullptr, surface);
        if (gtkSurface == nullptr) return;
        wl_proxy_marshal(gtkSurface, kSetModal);
        wl_display_flush(display);
        gtkSurface_ = gtkSurface;
    }

    QWindow* window_;
    bool marked_ = false;
    wl_proxy* gtkSurface_ = nullptr;
};

}  // namespace

void MarkModalDialog(QWidget* box) {
    if (Native() == nullptr) return;
    box->winId();  // the native window
    if (QWindow* window = box->windowHandle();
        window != nullptr &&
        window->findChild<QObject*>(QLatin1String(ModalMark::kName), Qt::FindDirectChildrenOnly) == nullptr)
        new ModalMark(window);
}

bool QtDrawsTheFrame() {
    wl_display* display = DisplayOf(Native());
    return display != nullptr && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION") &&
           !CompositorGlobals(display).serverFrames;
}

#else

void MarkModalDialog(QWidget* /*box*/) {}

bool QtDrawsTheFrame() {
    return false;
}

#endif
