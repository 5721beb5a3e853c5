// Figures for benchmarks and long runs, switched on by environment variables and
// written to stderr; without them the program says nothing.
//   WINTRELOR_REPORT_FIRST_PAINT=1  the time of the window's first paint
//   WINTRELOR_GDI_STATS=1           the live graphics objects, every 10 seconds
#pragma once

class QObject;

// Call at each paint of the window; only the first one reports.
void NoteWindowPaint();

// Starts the periodic report of live graphics objects, if asked for; the timer
// belongs to parent.
void StartGdiStatsReport(QObject* parent);
// The same figures once more, as the program ends (after the window and its pictures
// are gone), if asked for.
void ReportGdiStatsAtExit();
