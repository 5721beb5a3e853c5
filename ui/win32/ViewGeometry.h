// The shared rules of where the window goes and how its device pixels map onto the form's
// (ui/shared: WindowPlacement, DenseArt), in the plain types of CalendarView.h for the files
// that call Windows.
#pragma once

#include "ui/win32/CalendarView.h"

struct TViewPlacement {
    TViewRect Client;    // screen coordinates, frame excluded
    double Scale = 1.0;  // device pixels per form pixel
};

// The window centred on a work area with its frame (margins: the frame's width on each
// side), at the density's size, or shrunk to fit.
TViewPlacement PlaceView(const TViewRect& work, const TViewRect& margins, int formWidth, int formHeight,
                         double density);
// The device pixels covering a form area, whole pixels outward.
TViewRect ViewDeviceRectOf(const TViewRect& formRect, double scale);
// The same with a pixel's margin where the scale smooths (what to repaint).
TViewRect ViewWindowRectOf(const TViewRect& formRect, double scale);
// The form pixels a device area shows, with a pixel's margin, within the form.
TViewRect ViewFormRectOf(const TViewRect& deviceRect, double scale, int formWidth, int formHeight);
void ViewFormPointOf(int x, int y, double scale, int& formX, int& formY);
void ViewDevicePointOf(int formX, int formY, double scale, int& x, int& y);
