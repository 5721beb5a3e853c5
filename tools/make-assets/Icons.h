// The window icon (a candle with holly, 32 x 32, 16 colours) and the popup item's
// glyph (a house on silver, 16 x 16, 16 colours).
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> MakeMainIcon();   // an .ico file
std::vector<std::uint8_t> MakeMenuGlyph();  // a .bmp file of 246 bytes
