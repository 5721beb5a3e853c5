/*
 * Carries the window's requests to the form and the form's answers back, converting between the
 * plain types of one side and the form's types. Painting, input and clicks go through Guarded,
 * while simple queries read the form directly. Doors, PressDoor and DoorIndexOf walk the controls
 * with the same filter, so an index means the same door in all three as long as the controls stay
 * as they are.
 */
#include "ui/win32/FormView.h"

#include "app/Texts.h"
#include "platform/vcl/Controls.h"
#include "ui/win32/DenseComposition.h"

namespace {

// The doors are the form's tab stops that assistive tools have a name for.
bool IsDoor(const TControl& control) {
    // Visible plays no part, so hiding a door does not renumber the ones after it.
    return control.TabStop && !control.AccessibleName.empty();
}

TKey KeyOf(TViewKey key) {
    switch (key) {
        case TViewKey::Tab:
            return TKey::Tab;
        case TViewKey::BackTab:
            return TKey::BackTab;
        case TViewKey::Left:
            return TKey::Left;
        case TViewKey::Right:
            return TKey::Right;
        case TViewKey::Up:
            return TKey::Up;
        case TViewKey::Down:
            return TKey::Down;
        case TViewKey::Enter:
            return TKey::Enter;
        case TViewKey::Space:
            break;
    }
    return TKey::Space;
}

TViewRect ViewRectOf(const TRect& r) {
    return TViewRect{r.Left, r.Top, r.Right, r.Bottom};
}

}  // namespace

FormView::FormView(TForm& form, ErrorHandler onError) : form_(form), onError_(std::move(onError)) {}

template <class F>
void FormView::Guarded(F&& f) {
    // A std::exception ends the request where it was thrown and goes to onError_, or is dropped if
    // no handler was given.
    try {
        f();
    } catch (const std::exception& e) {
        if (onError_) onError_(e);
    }
}

int FormView::ClientWidth() const {
    return form_.ClientWidth;
}

int FormView::ClientHeight() const {
    return form_.ClientHeight;
}

std::string FormView::Caption() const {
    return form_.Caption;
}

void FormView::Repaint(const TViewRect& area) {
    Guarded([&] { form_.PaintRect(TRect{area.Left, area.Top, area.Right, area.Bottom}); });
}

TViewPixels FormView::Store() {
    const TSurface store = form_.BackingStore();
    return TViewPixels{store.Pixels, store.Width, store.Height};
}

bool FormView::Layered() const {
    return form_.Layered();
}

void FormView::SetLayered(bool layered) {
    Guarded([&] { form_.SetLayered(layered); });
}

void FormView::ComposeDense(const TViewRect& formArea, std::uint32_t* target, int width, int height) {
    // The leading :: picks the free function; without it the name would find this method.
    Guarded([&] {
        ::ComposeDense(form_, TRect{formArea.Left, formArea.Top, formArea.Right, formArea.Bottom},
                       TSurface{target, width, height});
    });
}

void FormView::LeftPress(int x, int y) {
    Guarded([&] { form_.MousePress(TMouseButton::Left, TPoint{x, y}); });
}

void FormView::LeftRelease(int x, int y) {
    Guarded([&] { form_.MouseRelease(TMouseButton::Left, TPoint{x, y}); });
}

void FormView::RightPress(int x, int y) {
    Guarded([&] { form_.MousePress(TMouseButton::Right, TPoint{x, y}); });
}

void FormView::MenuKey() {
    Guarded([&] { form_.ContextMenuKey(); });
}

bool FormView::Key(TViewKey key) {
    // Stays false if the form throws, so the key is then reported as not used.
    bool used = false;
    Guarded([&] { used = form_.KeyDown(KeyOf(key)); });
    return used;
}

bool FormView::HandAt(int x, int y) const {
    return form_.CursorAt(TPoint{x, y}) == TCursor::HandPoint;
}

std::vector<TViewDoor> FormView::Doors() const {
    std::vector<TViewDoor> doors;
    const TControl* focused = form_.Focused();
    for (const auto& control : form_.Controls()) {
        if (!IsDoor(*control)) continue;
        TViewDoor door;
        door.Name = control->AccessibleName;
        door.Description = control->AccessibleDescription;
        door.Action = control->Visible ? Tr("Drücken") : std::string();
        door.Visible = control->Visible;
        door.Focused = control.get() == focused;
        door.Bounds = ViewRectOf(control->BoundsRect());
        doors.push_back(std::move(door));
    }
    return doors;
}

void FormView::PressDoor(std::size_t index) {
    std::size_t at = 0;
    for (const auto& control : form_.Controls()) {
        if (!IsDoor(*control)) continue;
        // Only doors are counted: index 2 passes over two of them and stops at the third.
        if (at++ != index) continue;
        // A press can arrive after its door was hidden, so the state is checked at this moment.
        if (!control->Visible || !control->OnClick) return;
        // Runs a copy, because the handler may replace OnClick or remove its control, and with it
        // the function being executed.
        const std::function<void()> action = control->OnClick;
        Guarded([&] { action(); });
        // Leaves at once, as the handler may have changed the list being walked.
        return;
    }
}

int FormView::DoorIndexOf(const void* control) const {
    int at = 0;
    for (const auto& c : form_.Controls()) {
        if (!IsDoor(*c)) continue;
        // The pointer is only compared, never followed, so null or a control that is no door ends
        // in -1.
        if (c.get() == control) return at;
        ++at;
    }
    return -1;
}
