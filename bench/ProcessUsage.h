// What the benchmark process has used so far, from the system (ProcessUsagePosix.cpp).
#pragma once

// CPU seconds of this process, its threads included.
double ProcessSeconds();
// The largest resident size so far, in KiB.
long PeakKilobytes();
