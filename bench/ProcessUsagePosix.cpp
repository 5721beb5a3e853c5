/*
 * Asks the kernel for both figures afresh on each call, keeping no state.
 */
#include <sys/resource.h>

#include <ctime>

#include "bench/ProcessUsage.h"

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux already counts ru_maxrss in KiB, so no scaling is needed.
    return usage.ru_maxrss;
}
