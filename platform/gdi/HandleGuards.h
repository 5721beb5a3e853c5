// Scope guards for graphics handles: whatever a function creates, selects or changes
// in a DC is undone when the guard goes, on every path, newest first.
#pragma once

#include <utility>

#include "platform/gdi/Gdi.h"

namespace gdi {

// A DC made by CreateCompatibleDC, deleted when the guard goes.
class TOwnedDC {
public:
    explicit TOwnedDC(HDC dc) : dc_(dc) {}
    ~TOwnedDC() {
        if (dc_ != 0) DeleteDC(dc_);
    }
    TOwnedDC(const TOwnedDC&) = delete;
    TOwnedDC& operator=(const TOwnedDC&) = delete;
    HDC Handle() const { return dc_; }

private:
    HDC dc_;
};

// A bitmap, palette or brush, deleted when the guard goes unless released first.
class TOwnedObject {
public:
    explicit TOwnedObject(HGDIOBJ object) : object_(object) {}
    ~TOwnedObject() {
        if (object_ != 0) DeleteObject(object_);
    }
    TOwnedObject(const TOwnedObject&) = delete;
    TOwnedObject& operator=(const TOwnedObject&) = delete;
    HGDIOBJ Handle() const { return object_; }
    // Hands the object over to the caller, who then deletes it.
    HGDIOBJ Release() { return std::exchange(object_, 0); }

private:
    HGDIOBJ object_;
};

// The screen's DC, borrowed for the guard's life.
class TScreenDC {
public:
    TScreenDC() : dc_(GetDC(0)) {}
    ~TScreenDC() { ReleaseDC(0, dc_); }
    TScreenDC(const TScreenDC&) = delete;
    TScreenDC& operator=(const TScreenDC&) = delete;
    HDC Handle() const { return dc_; }

private:
    HDC dc_;
};

// Selects an object into a DC and puts the replaced one back when it goes.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : dc_(dc), replaced_(SelectObject(dc, object)) {}
    ~TSelection() { SelectObject(dc_, replaced_); }
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;
    HGDIOBJ Replaced() const { return replaced_; }

private:
    HDC dc_;
    HGDIOBJ replaced_;
};

// Selects a palette into a DC as a background palette and puts the replaced one back.
class TPaletteSelection {
public:
    TPaletteSelection(HDC dc, HPALETTE palette) : dc_(dc), replaced_(SelectPalette(dc, palette, true)) {}
    ~TPaletteSelection() { SelectPalette(dc_, replaced_, false); }
    TPaletteSelection(const TPaletteSelection&) = delete;
    TPaletteSelection& operator=(const TPaletteSelection&) = delete;

private:
    HDC dc_;
    HPALETTE replaced_;
};

// Sets a DC's text and background colours and gives the old ones back when it goes.
class TColorGuard {
public:
    TColorGuard(HDC dc, COLORREF text, COLORREF background)
        : dc_(dc), oldText_(SetTextColor(dc, text)), oldBackground_(SetBkColor(dc, background)) {}
    ~TColorGuard() {
        SetTextColor(dc_, oldText_);
        SetBkColor(dc_, oldBackground_);
    }
    TColorGuard(const TColorGuard&) = delete;
    TColorGuard& operator=(const TColorGuard&) = delete;

private:
    HDC dc_;
    COLORREF oldText_;
    COLORREF oldBackground_;
};

}  // namespace gdi
