// Figures for benchmarks and long runs, switched on by environment variables and
// written to stderr; without them the program says nothing.
//   WINTRELOR_REPORT_FIRST_PAINT=1  the time of the window's first paint
//   WINTRELOR_GDI_STATS=1           the live graphics objects (every 10 seconds, by the
//                                   desktop binding's timer)
#pragma once

// Call at each paint of the window; only the first one reports.
void NoteWindowPaint();

bool GdiStatsWanted();
// One line of the live graphics objects, if asked for; when says at which moment.
void ReportGdiStats(const char* when);
