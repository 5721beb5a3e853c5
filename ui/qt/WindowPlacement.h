// Where the calendar window goes on a screen: centred with its frame, and wholly on
// the screen. A screen too small for the frame and the whole client area (a high
// scale factor on a small screen) gets the window shrunk, its aspect kept.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

struct WindowPlacement {
    QRect Client;        // the client area, in screen coordinates, frame excluded
    double Scale = 1.0;  // client pixels per form pixel: 1, or less when shrunk
};

WindowPlacement PlaceWindow(const QRect& available, const QMargins& frame, const QSize& formSize);
