/*
 * Presents the calendar window to Qt's accessibility layer as a client area with one button child
 * per named tab stop of the form. Qt calls the installed factory for a window; the resulting
 * interface builds its children once, in the form's control order, and owns their registrations.
 * The children keep no state of their own: text, visibility, focus and position are read from the
 * form at each query. Presses travel back through the event loop to the control's click handler,
 * while focus changes are announced from the form's side.
 */
#include "ui/qt/CalendarAccessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "platform/vcl/Controls.h"
#include "ui/qt/CalendarWindow.h"

namespace {

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Borrows both the window and the control, so it must not be queried after either is gone.
class DoorAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DoorAccessible(CalendarWindow* window, TControl* control) : window_(window), control_(control) {}

    bool isValid() const override { return window_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_->windowHandle(); }
    // Qt caches one interface per object, so this gives the same parent that lists this door among
    // its children.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return FromUtf8(control_->AccessibleName);
            case QAccessible::Description:
                return FromUtf8(control_->AccessibleDescription);
            default:
                return QString();
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = control_->Visible;
        s.focused = window_->Form().Focused() == control_;
        // An opened door's number is gone: nothing is left to press.
        s.disabled = !control_->Visible;
        return s;
    }

    // Screen coordinates, by way of the window's scale. At scale 0.5 a control at left 101, width
    // 20 spans 50 to 61, and the one-pixel margin makes that left 49, width 13.
    QRect rect() const override {
        const QRegion area =
            window_->WidgetAreaOf(QRegion(control_->Left, control_->Top, control_->Width, control_->Height));
        return QRect(window_->mapToGlobal(area.boundingRect().topLeft()), area.boundingRect().size());
    }

    // The result is a void pointer, so the cast must pick the action base here: it lies at another
    // address than the first base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return control_->Visible ? QStringList{pressAction()} : QStringList{}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !control_->Visible || !control_->OnClick) return;
        // The assistive client waits for this call to return: the door answers from the
        // event loop, as a click's does, since its answer may be a modal box.
        QTimer::singleShot(0, window_, [control = control_] {
            // Checked again because the door may have opened since the press was queued, for
            // instance by an earlier press. The window is the timer's context, so its destruction
            // drops the call.
            if (!control->Visible || !control->OnClick) return;
            // A copy keeps the running function alive even if the handler replaces or clears
            // OnClick.
            const std::function<void()> action = control->OnClick;
            RunGuarded(action);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    TControl* Control() const { return control_; }

private:
    CalendarWindow* window_;
    TControl* control_;
};

class CalendarAccessible : public QAccessibleWidget {
public:
    explicit CalendarAccessible(CalendarWindow* window) : QAccessibleWidget(window, QAccessible::Client) {
        for (const auto& control : window->Form().Controls()) {
            // Visibility is not tested: a hidden control still gets its child, so indexes stay
            // stable as doors open.
            if (!control->TabStop || control->AccessibleName.empty()) continue;
            auto* door = new DoorAccessible(window, control.get());
            ids_.push_back(QAccessible::registerAccessibleInterface(door));
            doors_.push_back(door);
        }
    }
    // Registration handed the doors to Qt, which frees them here by id; deleting them through
    // doors_ as well would free them twice.
    ~CalendarAccessible() override {
        for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(doors_.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? doors_[static_cast<std::size_t>(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < doors_.size(); ++i) {
            if (doors_[i] == child) return static_cast<int>(i);
        }
        return -1;
    }
    // The rectangles of a shrunk window are widened and may overlap; the first door in form order
    // then wins.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (DoorAccessible* door : doors_) {
            if (door->Control()->Visible && door->rect().contains(x, y)) return door;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        for (DoorAccessible* door : doors_) {
            if (door->state().focused) return door;
        }
        return nullptr;
    }

    // Null for a control without a door, and for a null control.
    DoorAccessible* DoorOf(const TControl* control) const {
        for (DoorAccessible* door : doors_) {
            if (door->Control() == control) return door;
        }
        return nullptr;
    }

private:
    std::vector<DoorAccessible*> doors_;
    std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
    // Tested by cast, not class name: CalendarWindow declares no Q_OBJECT, so its meta-object
    // reports QWidget.
    if (auto* window = dynamic_cast<CalendarWindow*>(object)) return new CalendarAccessible(window);
    return nullptr;
}

}  // namespace

void InstallCalendarAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void NotifyDoorFocus(QWidget* window, TControl* control) {
    // With no assistive client listening, this avoids building the interfaces at all.
    if (!QAccessible::isActive()) return;
    auto* calendar = dynamic_cast<CalendarAccessible*>(QAccessible::queryAccessibleInterface(window));
    DoorAccessible* door = calendar != nullptr ? calendar->DoorOf(control) : nullptr;
    if (door == nullptr) return;
    // A door has no QObject, so the event is addressed through its interface.
    QAccessibleEvent event(door, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}
