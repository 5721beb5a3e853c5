// The platform's default system colours, one table for everything that shows them: the
// controls' button face and the system colour values a picture may carry as its
// background. A system colour value is 0x80 in the high byte and the index below.
#pragma once

#include <cstddef>
#include <iterator>

#include "platform/core/Types.h"

constexpr COLORREF SystemColors[] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
    0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0xC8D0D4,
    0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0,
};
constexpr COLORREF SystemWindowColor = 0x80000005;
constexpr COLORREF SystemButtonFaceColor = 0x8000000F;

// A system colour is resolved (0 beyond the table); any other value keeps its RGB part.
constexpr COLORREF PlainRGB(COLORREF color) {
    if ((color & 0xFF000000u) == 0x80000000u) {
        const std::size_t index = color & 0xFF;
        return index < std::size(SystemColors) ? SystemColors[index] : 0;
    }
    return color & 0x00FFFFFFu;
}
