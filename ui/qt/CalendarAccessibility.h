// The calendar's doors for accessibility tools: the window holds one button per tab
// stop of its form ("Türchen N"), whose description says whether the door is open and
// whose press action opens it as a click does.
#pragma once

#include <QWidget>

class TControl;

// Teaches Qt's accessibility how to see a CalendarWindow; safe to call more than once.
void InstallCalendarAccessibility();
// Tells accessibility tools that the focus moved to this control of the window's form.
void NotifyDoorFocus(QWidget* window, TControl* control);
