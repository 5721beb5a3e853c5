// Work that must not hold up the window's first appearance.
#pragma once

#include <QWidget>
#include <functional>

// Runs step once, from the event loop, after the window has painted for the first time.
void RunAfterFirstPaint(QWidget* window, std::function<void()> step);
