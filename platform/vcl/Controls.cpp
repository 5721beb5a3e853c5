/*
 * Paints a form's controls into one 32-bit pixel buffer and turns mouse and key input into their
 * click actions. Moving, hiding or relabelling a control on a form leads to PaintRect, which fills
 * the area with the form's colour, has the controls touching it paint from bottom to top, and then
 * reports the area to the desktop. paintClip_ holds the area of the running repaint, and the
 * controls keep their drawing inside it. ControlAt searches the same list from the end, so the
 * topmost control gets the click. Painting and click actions run under RunGuarded, which reports a
 * standard exception instead of passing it on.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {
// Shared by all forms; while it is empty, errors go to stderr.
TControlErrorHandler errorHandler;

void ReportError(const std::exception& error) {
    if (errorHandler) {
        errorHandler(error);
    } else {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

// Keeps the pixels of `extent` outside `clip` as they were, so that a picture that
// can only draw its whole slot still changes nothing outside the area repainted.
class TPixelsOutsideClip {
public:
    TPixelsOutsideClip(const TSurface& surface, const TRect& extent, const TRect& clip)
        : surface_(surface), extent_(extent), clip_(clip) {
        // With nothing outside the clip there is nothing to keep, and the empty buffer tells the
        // destructor so.
        if (clip_ == extent_) return;
        saved_.reserve(static_cast<std::size_t>(extent_.Width()) * extent_.Height());
        for (int y = extent_.Top; y < extent_.Bottom; ++y) {
            const std::uint32_t* row = surface_.Pixels + static_cast<std::size_t>(y) * surface_.Width;
            saved_.insert(saved_.end(), row + extent_.Left, row + extent_.Right);
        }
    }
    // Restoring in the destructor also covers a picture that throws halfway through its drawing.
    ~TPixelsOutsideClip() {
        if (saved_.empty()) return;
        const std::uint32_t* from = saved_.data();
        for (int y = extent_.Top; y < extent_.Bottom; ++y, from += extent_.Width()) {
            std::uint32_t* row = surface_.Pixels + static_cast<std::size_t>(y) * surface_.Width;
            for (int x = extent_.Left; x < extent_.Right; ++x) {
                // Pixels inside the clip keep what was just drawn; the others get their saved
                // values back.
                if (!clip_.Contains(x, y)) row[x] = from[x - extent_.Left];
            }
        }
    }
    TPixelsOutsideClip(const TPixelsOutsideClip&) = delete;
    TPixelsOutsideClip& operator=(const TPixelsOutsideClip&) = delete;

private:
    // Holds a pointer to the form's pixels, not a copy, so the store must stay in place while this
    // object lives.
    TSurface surface_;
    TRect extent_;
    TRect clip_;
    std::vector<std::uint32_t> saved_;
};
}  // namespace

TRect IntersectRects(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    // Areas that do not meet would give a right edge left of the left edge. They come back as the
    // zero rectangle, so callers get one uniform empty result.
    if (r.IsEmpty()) return TRect{};
    return r;
}

void SetControlErrorHandler(TControlErrorHandler handler) {
    errorHandler = std::move(handler);
}

// Only exceptions derived from std::exception are caught; others pass through to the caller.
void RunGuarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

// --- TControl ------------------------------------------------------------------

TControl::~TControl() = default;

void TControl::SetBounds(int left, int top, int width, int height) {
    const TRect old = BoundsRect();
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    if (parent_ != nullptr) {
        // The new bounds are already set, so repainting the old area shows what was beneath the
        // control and not the control itself.
        parent_->PaintRect(old);
        parent_->PaintRect(BoundsRect());
    }
}

void TControl::SetVisible(bool visible) {
    if (Visible == visible) return;
    Visible = visible;
    // One call serves both ways: PaintRect skips a hidden control, so the same repaint that shows
    // it also removes it.
    if (parent_ != nullptr) parent_->PaintRect(BoundsRect());
}

// --- TImage --------------------------------------------------------------------

TImage::TImage() {
    Picture.OnChange = [this] {
        if (Parent() != nullptr) Parent()->PaintRect(BoundsRect());
    };
}

TImage::~TImage() {
    // The picture may still draw through the canvas (an animation): let it go first,
    // without repainting a form that is going away.
    Picture.OnChange = nullptr;
    Picture.SetGraphicOwned(nullptr);
}

// Fits a picture of w x h into a slot of cw x ch. Proportional alone only shrinks, while stretch
// together with proportional also enlarges. A centred 200 x 100 picture in a 100 x 100 slot
// becomes 100 x 50 and lands at 0, 25, 100, 75.
TRect PlacePicture(int w, int h, int cw, int ch, bool center, bool proportional, bool stretch) {
    if (stretch || (proportional && (w > cw || h > ch))) {
        if (proportional && w > 0 && h > 0) {
            const double ratio = static_cast<double>(w) / h;
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / ratio);
                // Filling the longer side can still be too much for the other one. For 200 x 100
                // in 100 x 40 the height would be 50, so the height is set to 40 and the width
                // becomes 80.
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * ratio);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * ratio);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / ratio);
                }
            }
        } else {
            // Reached by plain stretching, and by a picture with a zero side, for which no ratio
            // can be kept.
            w = cw;
            h = ch;
        }
    }
    if (!center) return TRect{0, 0, w, h};
    // A picture larger than its slot gets a negative offset: 300 wide in 100 starts at -100, so
    // its middle is what shows.
    const int dx = (cw - w) / 2;
    const int dy = (ch - h) / 2;
    return TRect{dx, dy, dx + w, dy + h};
}

TRect TImage::DestRect() const {
    const TGraphic* graphic = Picture.Graphic();
    const int w = graphic != nullptr ? graphic->PictureWidth() : 0;
    const int h = graphic != nullptr ? graphic->PictureHeight() : 0;
    return PlacePicture(w, h, Width, Height, Center, Proportional, Stretch);
}

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        // The canvas draws into the form's store, so an image without a form cannot have one.
        if (Parent() == nullptr) throw std::logic_error("picture slot " + Name + " is not on a form");
        const TRect clip = IntersectRects(BoundsRect(), Parent()->ClientRect());
        canvas_ = std::make_unique<TWindowCanvas>(Parent()->BackingStore(), TPoint{Left, Top}, clip);
        canvas_->OnChange = [this] { CanvasChanged(); };
    }
    return *canvas_;
}

void TImage::CanvasChanged() {
    // A repaint shows its area when it ends; only drawing between repaints (an
    // animation's frames) needs showing here.
    TForm* form = Parent();
    if (form == nullptr || form->IsPainting()) return;
    const TRect area = IntersectRects(BoundsRect(), form->ClientRect());
    if (!area.IsEmpty()) Desktop().Invalidate(area);
}

void TImage::Paint(TForm& form) {
    TGraphic* graphic = Picture.Graphic();
    if (graphic == nullptr || graphic->IsEmptyPicture()) return;
    const TRect extent = IntersectRects(BoundsRect(), form.ClientRect());
    // The extent is the visible part of the slot, and the clip is the share of it being repainted
    // now.
    const TRect clip = IntersectRects(extent, form.PaintClip());
    if (clip.IsEmpty()) return;
    TCanvas& canvas = Canvas();
    // Must exist before the drawing starts and live until it ends: DrawPicture gets the full
    // target rectangle, and the pixels outside the clip are put back when this goes out of scope.
    TPixelsOutsideClip keep(form.BackingStore(), extent, clip);
    graphic->DrawPicture(canvas, DestRect());
}

// --- TLabel --------------------------------------------------------------------

void TLabel::SetCaption(const std::string& caption) {
    Caption = caption;
    if (AutoSize) {
        // No separate repaint is needed here, since SetBounds repaints the old and the new area.
        AdjustSize();
    } else if (Parent() != nullptr) {
        Parent()->PaintRect(BoundsRect());
    }
}

void TLabel::AdjustSize() {
    const TPoint size = Desktop().MeasureText(Font, Caption);
    SetBounds(Left, Top, size.X, size.Y);
}

void TLabel::Paint(TForm& form) {
    const TRect clip = IntersectRects(IntersectRects(BoundsRect(), form.ClientRect()), form.PaintClip());
    if (clip.IsEmpty()) return;
    const TSurface store = form.BackingStore();
    if (!Transparent) {
        for (int y = clip.Top; y < clip.Bottom; ++y) {
            std::fill_n(store.Pixels + static_cast<std::size_t>(y) * store.Width + clip.Left, clip.Width(),
                        BackgroundColor);
        }
    }
    // On a layered form the store gets the label's background but not its text.
    if (form.Layered()) return;
    // The text starts at the label's corner and not at the clip's, so a partial repaint puts the
    // letters in the same place as a full one.
    Desktop().DrawText(store, clip, TPoint{Left, Top}, Font, Color, Caption);
}

// --- TForm ---------------------------------------------------------------------

TForm::TForm(int clientWidth, int clientHeight)
    : store_(static_cast<std::size_t>(clientWidth) * clientHeight, clBtnFace),
      ClientWidth(clientWidth),
      ClientHeight(clientHeight) {}

TForm::~TForm() {
    // Top to bottom, each control's picture before the store it draws into.
    while (!controls_.empty()) controls_.pop_back();
}

// The form owns the control from here on. A control adopted later paints over earlier ones and is
// hit before them.
void TForm::Adopt(std::unique_ptr<TControl> control) {
    control->parent_ = this;
    controls_.push_back(std::move(control));
}

TControl* TForm::FindControl(const std::string& name) const {
    for (const auto& control : controls_) {
        if (control->Name == name) return control.get();
    }
    return nullptr;
}

// Goes by bounds alone, so a control also catches clicks on parts where it draws nothing. Null
// when no visible control is there.
TControl* TForm::ControlAt(TPoint clientPos) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        const TControl& control = **it;
        if (control.Visible && control.BoundsRect().Contains(clientPos.X, clientPos.Y)) return it->get();
    }
    return nullptr;
}

// The surface borrows the form's own pixels; it is not a copy.
TSurface TForm::BackingStore() {
    return TSurface{store_.data(), ClientWidth, ClientHeight};
}

void TForm::SetLayered(bool layered) {
    if (layered == layered_) return;
    layered_ = layered;
    if (layered_) {
        // The underlay has the size of the store, so one row offset serves both when PaintRect
        // copies between them.
        underlay_.assign(store_.size(), Color);
    } else {
        underlay_ = {};
    }
    PaintAll();
}

TSurface TForm::Underlay() {
    // An empty surface, without pixels, tells the caller that the form is not layered.
    if (!layered_) return TSurface{};
    return TSurface{underlay_.data(), ClientWidth, ClientHeight};
}

void TForm::PaintAll() {
    PaintRect(ClientRect());
}

void TForm::PaintRect(const TRect& r) {
    const TRect area = IntersectRects(r, ClientRect());
    if (area.IsEmpty()) return;
    // A repaint started while one runs (a picture that changes as it is drawn)
    // is covered by the running one.
    if (IsPainting()) return;
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::fill_n(store_.data() + static_cast<std::size_t>(y) * ClientWidth + area.Left, area.Width(), Color);
    }
    // Set before any control paints, as their Paint methods limit themselves to it.
    paintClip_ = area;
    // The smooth pictures come first; the underlay takes the area as they leave it.
    bool underlayTaken = !layered_;
    // Copies the area as it stands at the moment of the call, so whatever is painted afterwards is
    // missing from the underlay.
    auto takeUnderlay = [&] {
        underlayTaken = true;
        for (int y = area.Top; y < area.Bottom; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * ClientWidth;
            std::copy_n(store_.data() + row + area.Left, area.Width(), underlay_.data() + row + area.Left);
        }
    };
    for (const auto& control : controls_) {
        const auto* image = dynamic_cast<const TImage*>(control.get());
        // Tested before visibility, so the first control that is not a smooth image ends the
        // underlay even when hidden. A smooth image above it is painted into the store only.
        if (!underlayTaken && (image == nullptr || !image->Smooth)) takeUnderlay();
        if (!control->Visible || IntersectRects(control->BoundsRect(), area).IsEmpty()) continue;
        // Guarded one by one, so a control that fails does not keep the rest from painting or
        // leave paintClip_ set.
        RunGuarded([&] { control->Paint(*this); });
    }
    // Covers a layered form with no controls or with smooth images only.
    if (!underlayTaken) takeUnderlay();
    if (!layered_) PaintFocus();
    paintClip_ = TRect{};
    Desktop().Invalidate(area);
}

void TForm::MousePress(TMouseButton button, TPoint clientPos) {
    if (button == TMouseButton::Right) {
        ShowPopupAt(clientPos);
        return;
    }
    TControl* target = ControlAt(clientPos);
    // Only a control with a click action is remembered, so pressing anywhere else clears an
    // earlier press.
    pressed_ = (target != nullptr && target->OnClick) ? target : nullptr;
}

void TForm::MouseRelease(TMouseButton button, TPoint clientPos) {
    if (button != TMouseButton::Left) return;
    // Cleared before the action runs, so the same press cannot trigger a second click.
    TControl* pressed = std::exchange(pressed_, nullptr);
    // A click counts only if the button comes up over the control it went down on; dragging off it
    // cancels the click.
    if (pressed == nullptr || ControlAt(clientPos) != pressed || !pressed->OnClick) return;
    // The handler may hide or change the control; hold on to the action only.
    const std::function<void()> action = pressed->OnClick;
    RunGuarded(action);
}

// A whole click in one call. For the right button only the popup opens, as MouseRelease ignores
// it.
void TForm::MouseDown(TMouseButton button, TPoint clientPos) {
    MousePress(button, clientPos);
    MouseRelease(button, clientPos);
}

TCursor TForm::CursorAt(TPoint clientPos) const {
    const TControl* control = ControlAt(clientPos);
    return control != nullptr ? control->Cursor : TCursor::Default;
}

// focused_ stays set while its control is hidden, so the focus returns when the control is shown
// again and MoveFocus still knows where to go on from.
TControl* TForm::Focused() const {
    return (focused_ != nullptr && focused_->Visible) ? focused_ : nullptr;
}

// Returns whether the key was used. Enter and Space are not used when the focused control has no
// action or nothing has the focus.
bool TForm::KeyDown(TKey key) {
    switch (key) {
        case TKey::Tab:
        case TKey::Right:
        case TKey::Down:
            MoveFocus(+1);
            return true;
        case TKey::BackTab:
        case TKey::Left:
        case TKey::Up:
            MoveFocus(-1);
            return true;
        case TKey::Enter:
        case TKey::Space: {
            TControl* target = Focused();
            if (target == nullptr || !target->OnClick) return false;
            const std::function<void()> action = target->OnClick;
            RunGuarded(action);
            return true;
        }
    }
    return false;
}

// From the focused control (hidden or not) to the next visible tab stop that way,
// round the end; with no focus yet, the first (or last) one.
void TForm::MoveFocus(int step) {
    std::vector<TControl*> stops;
    for (const auto& control : controls_) {
        if (control->TabStop) stops.push_back(control.get());
    }
    if (stops.empty()) return;
    const int count = static_cast<int>(stops.size());
    const auto at = std::find(stops.begin(), stops.end(), focused_);
    // Without a focus the search starts just outside the list: -1 steps forward to 0, and count
    // steps back to the last stop.
    int index = at == stops.end() ? (step > 0 ? -1 : count) : static_cast<int>(at - stops.begin());
    TControl* next = nullptr;
    // At most one full round, so the search ends even when every stop is hidden.
    for (int tried = 0; tried < count && next == nullptr; ++tried) {
        // In C++ the remainder of a negative number is not positive. With 3 stops, going back from
        // 0 gives -1 % 3 = -1, and adding 3 leads to stop 2.
        index = ((index + step) % count + count) % count;
        if (stops[static_cast<std::size_t>(index)]->Visible) next = stops[static_cast<std::size_t>(index)];
    }
    if (next == nullptr || next == Focused()) return;
    TControl* old = Focused();
    // Changed before the repaints, so the first one removes the old frame and the second draws the
    // new one.
    focused_ = next;
    if (old != nullptr) PaintRect(old->BoundsRect());
    PaintRect(next->BoundsRect());
    if (OnFocusChange) OnFocusChange(next);
}

// A dotted frame just inside the focused control, its dots alternating between the
// colours of a light and a dark pen so that it shows on any background.
void TForm::PaintFocus() {
    TControl* control = Focused();
    if (control == nullptr) return;
    const TRect r = IntersectRects(IntersectRects(control->BoundsRect(), ClientRect()), paintClip_);
    if (r.IsEmpty()) return;
    const TRect b = control->BoundsRect();
    auto dot = [&](int x, int y) {
        // Only dots in the area being repainted are set; the rest of the frame is still in the
        // store.
        if (!r.Contains(x, y)) return;
        // The colour depends on the position in the form, so a partly repainted frame joins the
        // older dots without a break.
        store_[static_cast<std::size_t>(y) * ClientWidth + x] = ((x + y) % 2 == 0) ? RGBColor(255, 255, 255) : 0;
    };
    for (int x = b.Left; x < b.Right; ++x) {
        dot(x, b.Top);
        dot(x, b.Bottom - 1);
    }
    for (int y = b.Top; y < b.Bottom; ++y) {
        dot(b.Left, y);
        dot(b.Right - 1, y);
    }
}

void TForm::ContextMenuKey() {
    // A key press has no mouse position, so the menu opens at the top left of the client area.
    ShowPopupAt(TPoint{0, 0});
}

void TForm::ShowPopupAt(TPoint clientPos) {
    if (PopupMenu == nullptr) return;
    // Guarded, so that a standard exception raised while the menu is shown is reported and does
    // not reach the input code.
    RunGuarded([&] { Desktop().ShowPopup(*this, *PopupMenu, clientPos); });
}
