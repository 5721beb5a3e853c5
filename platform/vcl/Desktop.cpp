#include "platform/vcl/Desktop.h"

#include <stdexcept>

namespace {
IDesktop* installed = nullptr;
}  // namespace

IDesktop& Desktop() {
    // Every path that reaches the desktop runs after main or a test installed one;
    // getting here without one is a wiring fault, not a user-facing error.
    if (installed == nullptr) throw std::logic_error("no desktop installed");
    return *installed;
}

void SetDesktop(IDesktop* desktop) {
    installed = desktop;
}
