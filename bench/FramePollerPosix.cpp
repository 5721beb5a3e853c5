// Looks at a window over and over through X11 shared memory and reports, for each of a
// set of pixel areas, every moment its content changes (not a test: a benchmark's probe).
//
// usage: frame_poller WINDOW SECONDS < AREAS
// AREAS: one line per area: its number, its span count, then per span "y x0 x1" (x1
// excluded), in window coordinates. Prints "NANOSECONDS AREA HASH" to standard output
// at each change, the look's instant taken halfway through the grab, on the monotonic
// clock; then "looks N" to standard error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

struct Span {
    int Y, X0, X1;
};

struct Area {
    int Number;
    std::vector<Span> Spans;
    std::uint64_t Hash = 0;
    bool Seen = false;
};

std::int64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::uint64_t HashOf(const XImage& image, const Area& area) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the 32-bit pixels
    for (const Span& s : area.Spans) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.data + s.Y * image.bytes_per_line);
        for (int x = s.X0; x < s.X1; ++x) h = (h ^ (row[x] & 0xFFFFFF)) * 1099511628211ull;
    }
    return h;
}

std::vector<Area> ReadAreas(int width, int height) {
    std::vector<Area> areas;
    Area a;
    int count = 0;
    while (std::cin >> a.Number >> count) {
        a.Spans.clear();
        for (int i = 0; i < count; ++i) {
            Span s{};
            std::cin >> s.Y >> s.X0 >> s.X1;
            if (s.Y >= 0 && s.Y < height && s.X0 >= 0 && s.X1 <= width && s.X0 < s.X1) a.Spans.push_back(s);
        }
        areas.push_back(a);
    }
    return areas;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_poller WINDOW SECONDS < AREAS\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const std::int64_t end = Now() + static_cast<std::int64_t>(std::atof(argv[2]) * 1e9);
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "frame_poller: no display with the shared-memory extension\n");
        return 1;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr, &segment,
                                    attributes.width, attributes.height);
    if (!image || image->bits_per_pixel != 32) {
        std::fprintf(stderr, "frame_poller: only 32-bit pixels are handled\n");
        return 1;
    }
    segment.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);  // goes when both sides have detached

    std::vector<Area> areas = ReadAreas(attributes.width, attributes.height);
    long looks = 0;
    for (std::int64_t before = Now(); before < end; before = Now()) {
        if (!XShmGetImage(display, window, image, 0, 0, AllPlanes)) break;
        const std::int64_t at = before + (Now() - before) / 2;
        ++looks;
        for (Area& area : areas) {
            const std::uint64_t h = HashOf(*image, area);
            if (area.Seen && h == area.Hash) continue;
            area.Seen = true;
            area.Hash = h;
            std::printf("%lld %d %016llx\n", static_cast<long long>(at), area.Number,
                        static_cast<unsigned long long>(h));
        }
    }
    std::fflush(stdout);
    std::fprintf(stderr, "looks %ld\n", looks);
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    XCloseDisplay(display);
    return 0;
}
