#include "ui/shared/Diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/os/Process.h"

namespace {

bool Enabled(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

void NoteWindowPaint() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    if (!Enabled("WINTRELOR_REPORT_FIRST_PAINT")) return;
    // Both clocks: the monotonic instant lets a launcher measure from its own start with
    // sub-millisecond precision; the kernel's start time is good to a clock tick.
    const double monotonic = MonotonicMilliseconds();
    const double sinceStart = MillisecondsSinceProcessStart();
    std::fprintf(stderr, "wintrelor: first paint at monotonic %.3f ms, %.0f ms after process start\n", monotonic,
                 sinceStart);
}

bool GdiStatsWanted() {
    return Enabled("WINTRELOR_GDI_STATS");
}

void ReportGdiStats(const char* when) {
    if (!GdiStatsWanted()) return;
    std::fprintf(stderr, "wintrelor: gdi %s: palettes %zu, bitmaps %zu, dcs %zu, brushes %zu, total %zu\n", when,
                 LiveGdiObjects(TGdiKind::Palette), LiveGdiObjects(TGdiKind::Bitmap), LiveGdiObjects(TGdiKind::DC),
                 LiveGdiObjects(TGdiKind::Brush), LiveGdiObjects());
}
