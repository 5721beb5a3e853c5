// The doors for screen readers, through Microsoft Active Accessibility: the window's
// client object has one child per door, named "Türchen N", described as closed or open,
// whose default action presses the door and returns at once.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/win32/CalendarView.h"

struct TDoorAccessible;

// One reference, held by the window. scale: device pixels per form pixel, now.
TDoorAccessible* CreateDoorAccessible(HWND window, ICalendarView& view, std::function<double()> scale);
void ReleaseAccessible(TDoorAccessible* accessible);
// The window is going: clients still holding the object get "disconnected" from now on.
void DisconnectAccessible(TDoorAccessible& accessible);
// The answer to WM_GETOBJECT for the client object.
LRESULT AnswerAccessibleQuery(TDoorAccessible& accessible, WPARAM wParam);
