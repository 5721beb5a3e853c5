// The live graphics objects reported every 10 seconds while the program runs, when
// WINTRELOR_GDI_STATS=1 asks for it (ui/shared/Diagnostics).
#pragma once

#include <QObject>

// Starts the periodic report, if asked for; the timer belongs to parent.
void StartGdiStatsReport(QObject* parent);
