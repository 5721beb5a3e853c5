// Serpentine Floyd-Steinberg reduction of indexed rows onto the 216-colour web
// palette (entry 36 r + 6 g + b holds 51 r, 51 g, 51 b).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/Render.h"

// The web palette entry nearest to a colour; the cube is uniform, so the nearest
// entry is the nearest level of each channel on its own.
std::uint8_t NearestWebIndex(const TGIFColor& color);

class TWebDitherer {
public:
    // colors: the true colour of every possible index.
    TWebDitherer(int width, const std::array<TGIFColor, 256>& colors);

    // Dithers the next row (top to bottom; rows alternate left to right and right to
    // left). Pixels equal to skipIndex (when it is 0..255) are stepped over: out keeps
    // what the caller put there, no error flows through them, and their bit is set in
    // maskRow (leftmost pixel = most significant bit), in the order the row is walked.
    // Answers whether any pixel was stepped over.
    bool DitherRow(const std::uint8_t* indices, std::uint8_t* out, int skipIndex, std::uint8_t* maskRow);

    bool NextRowLeftToRight() const { return leftToRight_; }

private:
    int width_;
    const std::array<TGIFColor, 256>& colors_;
    bool leftToRight_ = true;
    // Accumulated error per pixel and channel, in sixteenths, with one guard pixel on
    // each side so that the edges need no tests.
    std::vector<int> current_;
    std::vector<int> next_;
};
