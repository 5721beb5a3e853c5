// The form's store keeps colours as 0x00BBGGRR; a screen's 32-bit pixels (Qt's images,
// a Windows DIB section) want 0xFFRRGGBB.
#pragma once

#include <cstdint>

inline std::uint32_t ScreenPixel(std::uint32_t v) {
    return 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

// A row of count pixels converted at once.
void ToScreenPixels(const std::uint32_t* from, std::uint32_t* to, int count);
