// A title bar of the program's own where Qt would draw the frame (GNOME on Wayland).
#pragma once

#include <QMargins>

class QWidget;

// Qt's own frame offers minimise and maximise to every window, whatever its flags and
// size. Where Qt would draw it, the window goes without it and gets a bar of ours
// instead, just above it: its icon, its title and a close button, and dragging the bar
// moves the window. Call before the window's native window is created; elsewhere it does
// nothing.
void UseOwnTitleBar(QWidget* window);

// The room to leave around the window for our bar, where it has one: the compositor
// places the window alone, without the bar above it, and GNOME's leaves a third of the
// room above the window and two thirds below, so the room below is twice the bar's
// height. None where the window has no bar of ours.
QMargins OwnTitleBarMargins(const QWidget* window);
