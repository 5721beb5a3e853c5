// The window's controls: picture slots, text labels and the popup menu, held by a
// form in z-order and painted into the form's 32-bit backing store. The desktop
// binding only shows the store and passes input in.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SystemColors.h"
#include "platform/core/Types.h"
#include "platform/vcl/Desktop.h"
#include "platform/vcl/Graphics.h"

class TForm;

enum class TCursor { Default, HandPoint };
// Keys the form acts on; everything else is left to the desktop.
enum class TKey { Tab, BackTab, Left, Right, Up, Down, Enter, Space };

constexpr COLORREF clYellow = RGBColor(255, 255, 0);
constexpr COLORREF clBtnFace = PlainRGB(SystemButtonFaceColor);

// Where errors leaving an event handler go (the application's error box). Until one
// is installed they are written to stderr.
using TControlErrorHandler = std::function<void(const std::exception&)>;
void SetControlErrorHandler(TControlErrorHandler handler);
// Runs f and hands any error leaving it to the installed handler.
void RunGuarded(const std::function<void()>& f);

class TControl : public TPersistent {
public:
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    std::string Name;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = true;
    std::function<void()> OnClick;
    // Reached with Tab and the arrow keys, in the order the controls were put on the form.
    bool TabStop = false;
    // The pointer's shape over the control.
    TCursor Cursor = TCursor::Default;
    // What accessibility tools call the control and say of its state.
    std::string AccessibleName;
    std::string AccessibleDescription;

    TRect BoundsRect() const { return MakeRect(Left, Top, Width, Height); }
    void SetBounds(int left, int top, int width, int height);
    // Shows or hides the control and repaints its area of the form.
    void SetVisible(bool visible);
    TForm* Parent() const { return parent_; }

    // Paints into the form's backing store, within form.PaintClip().
    virtual void Paint(TForm& form) = 0;

private:
    friend class TForm;
    TForm* parent_ = nullptr;
};

// A picture slot. It keeps its own copy of the picture it is given and draws it on
// every repaint into DestRect(), through a canvas that lives as long as the slot,
// so that a picture may keep drawing into it (animation) between repaints.
class TImage : public TControl {
private:
    // Declared before Picture: the picture (and whatever draws for it) goes first.
    std::unique_ptr<TWindowCanvas> canvas_;

public:
    TImage();
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }
    // The picture is stored with the control as "Picture.Data".
    void DefineProperties(TFiler& filer) override { Picture.DefineProperties(filer, "Picture."); }

    bool Center = false;
    bool Proportional = false;
    bool Stretch = false;
    // A photograph rather than pixel art: on a denser screen it is scaled smoothly, where
    // pixel art keeps its pixels sharp. Only slots below every pixel-art slot may be smooth.
    bool Smooth = false;
    TPicture Picture;

    // The placement rule, in the slot's own coordinates (those of Canvas()).
    TRect DestRect() const;
    // Over the form's backing store with its origin at the slot's top-left corner,
    // clipped to the slot (and the client area). Needs the slot to be on a form.
    TCanvas& Canvas();

    void Paint(TForm& form) override;

private:
    void CanvasChanged();
};

// A line of text. Color is the text colour; a transparent label draws only its glyphs.
class TLabel : public TControl {
public:
    std::string Caption;
    TFontSpec Font;
    COLORREF Color = clYellow;
    COLORREF BackgroundColor = clBtnFace;  // used when not transparent
    bool Transparent = true;
    bool AutoSize = true;

    // Sets the caption; with AutoSize the label takes the size of its text.
    void SetCaption(const std::string& caption);
    void AdjustSize();

    void Paint(TForm& form) override;
};

class TMenuItem {
public:
    std::string Name;
    std::string Caption;
    std::vector<std::uint8_t> GlyphBmp;  // a BMP file's bytes, 16 x 16 at 4 bpp; empty for none
    bool Checkable = false;
    bool Checked = false;  // a checkable item's OnClick sees the new state
    std::function<void()> OnClick;
};

class TPopupMenu {
public:
    std::string Name;
    std::vector<std::unique_ptr<TMenuItem>> Items;
};

class TForm {
private:
    // Declared first: the controls' canvases point into it and must go before it.
    std::vector<std::uint32_t> store_;

public:
    // The client area is fixed when the form is made.
    explicit TForm(int clientWidth = 800, int clientHeight = 500);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    std::string Name;
    std::string Caption;
    const int ClientWidth;
    const int ClientHeight;
    COLORREF Color = clBtnFace;
    std::vector<std::uint8_t> IconIco;  // the window icon: an .ico file's bytes
    TPopupMenu* PopupMenu = nullptr;

    // Puts the control on top of the others; the form owns it.
    template <class T>
    T* InsertControl(std::unique_ptr<T> control) {
        T* raw = control.get();
        Adopt(std::move(control));
        return raw;
    }
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
    TControl* FindControl(const std::string& name) const;
    // The topmost visible control under the point, or nullptr.
    TControl* ControlAt(TPoint clientPos) const;

    TRect ClientRect() const { return TRect{0, 0, ClientWidth, ClientHeight}; }
    TSurface BackingStore();  // 0x00BBGGRR pixels, ClientWidth x ClientHeight

    // For a desktop that shows the form at its screen's own density. The store then
    // leaves out the labels' text and the focus frame, which the desktop draws itself at
    // its resolution, and Underlay() keeps what the smooth pictures at the bottom paint,
    // so that the desktop can tell them from the pixel art above: the store differs from
    // the underlay exactly where pixel art was drawn. Turning it on or off repaints all.
    void SetLayered(bool layered);
    bool Layered() const { return layered_; }
    TSurface Underlay();  // like BackingStore(); empty unless layered
    // Repaints every control bottom to top, then shows the whole client area.
    void PaintAll();
    // Repaints the controls meeting r, clipped to r, then shows r.
    void PaintRect(const TRect& r);
    // The area being repainted (empty outside PaintRect).
    TRect PaintClip() const { return paintClip_; }
    bool IsPainting() const { return !paintClip_.IsEmpty(); }

    // A left button acts like a button's: the click goes to the topmost visible control
    // under the point where it was pressed, and only if it is released over that same
    // control. The right button opens the popup menu at the point when pressed.
    void MousePress(TMouseButton button, TPoint clientPos);
    void MouseRelease(TMouseButton button, TPoint clientPos);
    // A press and a release at the same point.
    void MouseDown(TMouseButton button, TPoint clientPos);
    // The keyboard's context-menu key: the popup opens at the client area's top-left corner.
    void ContextMenuKey();

    // Tab, BackTab and the arrows move the focus among the visible tab stops (the first
    // press shows it); Enter and Space click the focused control. Answers whether the
    // key was used.
    bool KeyDown(TKey key);
    // The focused control, or nullptr while the focus is not shown.
    TControl* Focused() const;
    // Notified when the focus moves, for accessibility tools.
    std::function<void(TControl*)> OnFocusChange;
    // The pointer's shape at the point.
    TCursor CursorAt(TPoint clientPos) const;

private:
    void Adopt(std::unique_ptr<TControl> control);
    void ShowPopupAt(TPoint clientPos);

    void MoveFocus(int step);
    void PaintFocus();

    std::vector<std::unique_ptr<TControl>> controls_;
    bool layered_ = false;
    std::vector<std::uint32_t> underlay_;
    TRect paintClip_{};
    TControl* pressed_ = nullptr;
    TControl* focused_ = nullptr;
};

TRect IntersectRects(const TRect& a, const TRect& b);

// Where a picture of w x h goes in a slot of cw x ch, relative to the slot: scaled
// when Stretch is set, or when Proportional is set and the picture does not fit
// (keeping its aspect then, truncating), and centred when Center is set.
TRect PlacePicture(int w, int h, int cw, int ch, bool center, bool proportional, bool stretch);
