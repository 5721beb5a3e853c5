// The GIF engine's error and the one unit routine every layer of it shares.
#pragma once

#include <string>

#include "platform/core/Exceptions.h"

class GIFException : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// Every GIFException is raised here, so a debugger needs one breakpoint.
[[noreturn]] void RaiseGIFError(const std::string& message);

// The number of bits of a colour table that holds count colours (0 for none).
int BitsForColors(int count);
