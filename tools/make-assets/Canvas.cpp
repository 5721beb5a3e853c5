/*
 * Paints into a grid of floating-point colours that becomes bytes only at the end. Fill blends a
 * shade over what is already there and Glow adds light on top, so the order of calls shapes the
 * result. Glow may push a channel past 1; the clamp waits until ToRGB8.
 */
#include "tools/make-assets/Canvas.h"

#include <algorithm>
#include <cmath>

TColour Mix(const TColour& a, const TColour& b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

TColour Rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

TRaster::TRaster(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

void TRaster::Fill(double left, double top, double right, double bottom, const TInside& inside, const TShade& shade,
                   double opacity) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(right)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // The sixteen samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in each
                    // direction.
                    if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
                }
            }
            if (hits == 0) continue;
            TColour& p = At(x, y);
            // The shade is taken once, at the pixel's centre; the hits only scale its weight. With
            // 8 of 16 samples inside and opacity 0.5, a quarter of the shade is mixed in.
            p = Mix(p, shade(x + 0.5, y + 0.5), opacity * hits / 16.0);
        }
    }
}

void TRaster::Glow(double cx, double cy, double radius, const TColour& colour, double strength) {
    const int x0 = std::max(0, static_cast<int>(cx - radius));
    const int y0 = std::max(0, static_cast<int>(cy - radius));
    const int x1 = std::min(width_, static_cast<int>(cx + radius) + 1);
    const int y1 = std::min(height_, static_cast<int>(cy + radius) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d >= 1) continue;
            // Squaring lets the light fade to nothing at the rim: halfway out, d = 0.5 leaves a
            // quarter of the strength.
            const double w = strength * (1 - d) * (1 - d);
            TColour& p = At(x, y);
            p.R += colour.R * w;
            p.G += colour.G * w;
            p.B += colour.B * w;
        }
    }
}

std::vector<std::uint8_t> TRaster::ToRGB8() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 3);
    for (const TColour& p : pixels_) {
        for (double v : {p.R, p.G, p.B})
            out.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    }
    return out;
}
