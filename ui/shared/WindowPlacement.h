// Where the calendar window goes on a screen: centred with its frame, and wholly on
// the screen. A screen too small for the frame and the whole client area (a high
// scale factor on a small screen) gets the window shrunk, its aspect kept; form pixels
// and the shrunk window's pixels then map onto each other by the scale.
#pragma once

#include "platform/core/Types.h"

// The window frame's widths on each side.
struct TFrameMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

struct TWindowPlacement {
    TRect Client;        // the client area, in screen coordinates, frame excluded
    double Scale = 1.0;  // client pixels per form pixel: 1, or less when shrunk
};

TWindowPlacement PlaceWindow(const TRect& available, const TFrameMargins& frame, int formWidth, int formHeight);

// The window's pixels that show a form area, with a pixel's margin for the smoothing.
TRect WindowRectOf(const TRect& formRect, double scale);
// The form's pixels a window area shows, with a pixel's margin, within the client.
TRect FormRectOf(const TRect& windowRect, double scale, const TRect& client);
TPoint FormPointOf(double windowX, double windowY, double scale);
TPoint WindowPointOf(const TPoint& formPoint, double scale);
