// The calendar's border and its boxes': a title bar with only a close button, no
// resizing, no minimising or maximising.
#pragma once

#include <QWidget>

// Tells the window manager which parts of the frame and which actions the window wants
// (on X11; elsewhere the window manager decides). Qt's own hints keep resizing on even
// for a window of fixed size. The window's flags should ask for a title and a close
// button only, and its size should be fixed.
void RequestToolWindowBorder(QWidget* window);
