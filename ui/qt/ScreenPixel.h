// The form's store keeps colours as 0x00BBGGRR; Qt's 32-bit images want 0xFFRRGGBB.
#pragma once

#include <cstdint>

inline std::uint32_t ScreenPixel(std::uint32_t v) {
    return 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}
