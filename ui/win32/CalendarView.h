// The seam between the Win32 window and the calendar. Windows' headers and the calendar's
// graphics stand-in name the same things (HDC, BitBlt, COLORREF ...), so no file includes
// both: the files that call Windows see the calendar only through these plain types, and
// the calendar's side (FormView, Win32Desktop) sees Windows only through NativeUi.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TViewRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

// 0x00BBGGRR pixels, Width x Height, top row first.
struct TViewPixels {
    const std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
};

enum class TViewKey { Tab, BackTab, Left, Right, Up, Down, Enter, Space };

// A door as assistive tools see it.
struct TViewDoor {
    std::string Name;
    std::string Description;
    std::string Action;  // the name of what pressing it does; empty once it is open
    bool Visible = false;
    bool Focused = false;
    TViewRect Bounds;  // form coordinates
};

// What the window asks of the calendar; coordinates are the form's own pixels.
class ICalendarView {
public:
    virtual ~ICalendarView() = default;

    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual std::string Caption() const = 0;
    // Repaints the area through the form (an uncovered part of the window).
    virtual void Repaint(const TViewRect& area) = 0;
    virtual TViewPixels Store() = 0;
    // Composition at the screen's own density: the form then leaves the labels' text and
    // the focus frame to the window.
    virtual bool Layered() const = 0;
    virtual void SetLayered(bool layered) = 0;
    // The window's device pixels covering formArea, composed into target: the whole
    // window at device resolution, 0x00BBGGRR like the store.
    virtual void ComposeDense(const TViewRect& formArea, std::uint32_t* target, int width, int height) = 0;

    virtual void LeftPress(int x, int y) = 0;
    virtual void LeftRelease(int x, int y) = 0;
    virtual void RightPress(int x, int y) = 0;
    virtual void MenuKey() = 0;
    virtual bool Key(TViewKey key) = 0;
    virtual bool HandAt(int x, int y) const = 0;

    virtual std::vector<TViewDoor> Doors() const = 0;
    // Clicks door index (of Doors()) as the mouse would, if it is still there to click.
    virtual void PressDoor(std::size_t index) = 0;
};
