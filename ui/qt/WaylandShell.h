// What the program asks of a Wayland compositor beyond Qt: boxes as dialogs of their
// window, and whether the compositor draws the windows' frames.
#pragma once

#include <QWidget>

// Tells the compositor that the box, a transient of its parent window, is that window's
// modal dialog, so that it is placed over the window as a dialog is (the Wayland core
// protocol only knows a parent, and mutter places a window with a parent and nothing
// more like any other). Call before the box is shown. Does nothing off Wayland or where
// the compositor does not offer GNOME's shell protocol.
void MarkModalDialog(QWidget* box);

// Whether Qt draws the window's frame itself: on Wayland, where the compositor offers no
// server-side frames (GNOME's does not) and Qt's own frames are not switched off.
bool QtDrawsTheFrame();
