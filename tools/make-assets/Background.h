// The window's background: a winter night over a snowy village, 800 x 500, as a
// baseline JPEG (4:2:0, JFIF 1.00 at 106 dpi, one comment naming the producer).
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> MakeBackgroundJPEG();
