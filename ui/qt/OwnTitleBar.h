// A title bar of the program's own where Qt would draw the frame (GNOME on Wayland).
#pragma once

class QWidget;

// Qt's own frame offers minimise and maximise to every window, whatever its flags and
// size. Where Qt would draw it, the window goes without it and gets a bar of ours
// instead, just above it: its icon, its title and a close button, and dragging the bar
// moves the window. Call before the window's native window is created; elsewhere it does
// nothing.
void UseOwnTitleBar(QWidget* window);
