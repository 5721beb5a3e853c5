#include "ui/qt/Diagnostics.h"

#include <unistd.h>

#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdi/Gdi.h"

namespace {

bool Enabled(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

double Milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// When the kernel started this process, in milliseconds of CLOCK_BOOTTIME: field 22 of
// /proc/self/stat, in clock ticks (usually 10 ms each). Negative when unreadable.
double ProcessStartMilliseconds() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The command name may hold spaces; the fields after it are counted from its ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return std::stod(field) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return -1;
}

void PrintGdiStats(const char* when) {
    std::fprintf(stderr, "wintrelor: gdi %s: palettes %zu, bitmaps %zu, dcs %zu, brushes %zu, total %zu\n", when,
                 LiveGdiObjects(TGdiKind::Palette), LiveGdiObjects(TGdiKind::Bitmap), LiveGdiObjects(TGdiKind::DC),
                 LiveGdiObjects(TGdiKind::Brush), LiveGdiObjects());
}

}  // namespace

void NoteWindowPaint() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    if (!Enabled("WINTRELOR_REPORT_FIRST_PAINT")) return;
    // Both clocks: the monotonic instant lets a launcher measure from its own start with
    // sub-millisecond precision; the kernel's start time is good to a clock tick.
    const double monotonic = Milliseconds(CLOCK_MONOTONIC);
    const double start = ProcessStartMilliseconds();
    const double sinceStart = start < 0 ? -1 : Milliseconds(CLOCK_BOOTTIME) - start;
    std::fprintf(stderr, "wintrelor: first paint at monotonic %.3f ms, %.0f ms after process start\n", monotonic,
                 sinceStart);
}

void StartGdiStatsReport(QObject* parent) {
    if (!Enabled("WINTRELOR_GDI_STATS")) return;
    PrintGdiStats("start");
    auto* timer = new QTimer(parent);
    QObject::connect(timer, &QTimer::timeout, [] { PrintGdiStats("live"); });
    timer->start(10000);
}

void ReportGdiStatsAtExit() {
    if (Enabled("WINTRELOR_GDI_STATS")) PrintGdiStats("exit");
}
