#include <sys/socket.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/os/Process.h"

namespace {

// A signal handler may only write to a descriptor; the watching thread reads the other end.
int signalPipe[2] = {-1, -1};
std::mutex terminationMutex;
std::function<void()> terminationRequest;

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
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

}  // namespace

std::string ProgramFile() {
    char* real = ::realpath("/proc/self/exe", nullptr);
    if (real == nullptr) return {};
    std::string file(real);
    std::free(real);
    return file;
}

void WatchTermination(std::function<void()> request) {
    {
        const std::lock_guard lock(terminationMutex);
        terminationRequest = std::move(request);
    }
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    // Lives as long as the process: it sleeps in read() until a signal comes.
    std::thread([] {
        char byte = 0;
        while (::read(signalPipe[1], &byte, 1) == 1) {
            const std::lock_guard lock(terminationMutex);
            if (terminationRequest) terminationRequest();
        }
    }).detach();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

double MonotonicMilliseconds() {
    return Milliseconds(CLOCK_MONOTONIC);
}

double MillisecondsSinceProcessStart() {
    const double start = ProcessStartMilliseconds();
    return start < 0 ? -1 : Milliseconds(CLOCK_BOOTTIME) - start;
}

void LimitMallocArenas() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}
