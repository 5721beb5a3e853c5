// The window's state, shared by the files that call Windows (never included by the
// calendar's side: it includes windows.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/win32/NativeUi.h"

struct TDoorAccessible;

// Bitmap header of a top-down 32-bit picture: in the form's order (0x00BBGGRR, which bit
// fields describe directly, so the store goes to the screen unconverted) or in Windows' own
// (0x00RRGGBB).
struct TBitFieldsInfo {
    BITMAPINFOHEADER Header;
    DWORD Masks[3];
};

inline TBitFieldsInfo InfoFor(int width, int height, bool formOrder) {
    TBitFieldsInfo info{};
    info.Header.biSize = sizeof(BITMAPINFOHEADER);
    info.Header.biWidth = width;
    info.Header.biHeight = -height;
    info.Header.biPlanes = 1;
    info.Header.biBitCount = 32;
    info.Header.biCompression = formOrder ? BI_BITFIELDS : BI_RGB;
    info.Masks[0] = 0x000000FF;
    info.Masks[1] = 0x0000FF00;
    info.Masks[2] = 0x00FF0000;
    return info;
}

// A popup item's glyph while its menu is up: drawn with its background colour left out.
struct TMenuGlyph {
    HBITMAP Bitmap = nullptr;
    COLORREF Key = 0;
    int Side = 0;
};

// Posted by an assistive tool's Press: the door answers from the message loop, so that the
// tool's call returns at once even when the answer is a modal box.
constexpr UINT kPressDoorMessage = WM_APP + 1;
// Posted after the first paint, for the step that waits for it.
constexpr UINT kAfterFirstPaintMessage = WM_APP + 3;

struct TNativeWindow::Impl {
    Impl(TNativeWindow& owner, ICalendarView& view);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Create();
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    RECT Place(UINT newDpi, const RECT& work);
    SIZE DeviceClientSize() const;
    TViewRect FormRectOf(const RECT& device) const;
    POINT FormPointOf(LPARAM lParam) const;
    void UpdateIcons();

    void Invalidate(const TViewRect& formArea);
    void Paint();
    void PaintDirect(HDC dc, const RECT& r);
    void PaintDense(HDC dc, const RECT& r);
    bool KeyDown(WPARAM key, LPARAM flags);
    bool SetCursorAt();
    void DpiChanged(UINT newDpi, const RECT& suggested);
    bool MeasureGlyph(MEASUREITEMSTRUCT& item) const;
    bool DrawGlyph(const DRAWITEMSTRUCT& item) const;

    ICalendarView& view;
    HWND hwnd = nullptr;
    UINT dpi = 96;
    double scale = 1.0;  // device pixels per form pixel
    SIZE client{0, 0};   // the client area's device pixels
    // Areas the form changed and has not yet seen shown; the rest of an update was uncovered.
    HRGN pending;
    std::vector<std::uint32_t> dense;  // the window at device resolution, when layered
    TDoorAccessible* accessible = nullptr;
    std::function<void()> afterFirstPaint;
    bool painted = false;
    std::vector<TMenuGlyph> menuGlyphs;  // by item id - 1, while the popup menu is up
};
