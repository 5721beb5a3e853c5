// Motifs that several pictures share: stars, snowflakes, fir trees, falling snow.
#pragma once

#include "tools/make-assets/pictures/PixelArt.h"

namespace art {

// Shading colours of one material, from its outline to its highlight.
struct Ramp {
    std::uint8_t Line = Clear;
    std::uint8_t Dark = Clear;
    std::uint8_t Mid = Clear;
    std::uint8_t Light = Clear;
    std::uint8_t Spot = Clear;
};

constexpr double Pi = 3.14159265358979323846;

// A golden star, lit from the upper left, outlined.
void DrawStar(Canvas& c, double cx, double cy, double outer, double inner, const Ramp& r, double turn = 0);
// A six-armed snowflake with side branches; size is the arm length.
void DrawSnowflake(Canvas& c, double cx, double cy, double size, double angle, std::uint8_t colour,
                   bool branches = true);
// A small four-pointed twinkle; phase 0 a dot, 1 a plus, 2 a long cross.
void DrawTwinkle(Canvas& c, int x, int y, int phase, std::uint8_t core, std::uint8_t ray);
// A fir tree of stacked tiers with snow on the tips; answers the tier rows' left/right
// edges through the callback so that ornaments can be hung on it.
struct TreeShape {
    int Top = 0;     // tip row
    int Bottom = 0;  // lowest row of needles
    double CentreX = 0;
    double HalfWidth = 0;  // at the bottom
    int Tiers = 3;
};
void DrawFir(Canvas& c, const TreeShape& t, const Ramp& needles, std::uint8_t snow, const Ramp& trunk);
bool InsideFir(const TreeShape& t, double x, double y);
// Falling snow: flakes on a repeating pattern, moved down by offset (period = pattern height).
void DrawSnowfall(Canvas& c, std::uint32_t seed, int count, int period, int offset, std::uint8_t big,
                  std::uint8_t small, int left, int top, int right, int bottom);

}  // namespace art
