#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/core/ThreadSystem.h"

int CurrentSystemThreadId() {
    return static_cast<int>(syscall(SYS_gettid));
}

void ApplySystemPriority(int systemId, std::uint8_t step) {
    // Nice values for the seven steps. Raising a priority needs privileges we usually lack.
    static constexpr int nice[] = {19, 10, 5, 0, -5, -10, -20};
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(systemId), nice[step]);
}
