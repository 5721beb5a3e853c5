// A small floating-point raster for drawing the background: shapes are given as
// inside-tests and filled with anti-aliased edges (4 x 4 samples per pixel).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct TColour {
    double R = 0;
    double G = 0;
    double B = 0;
};
TColour Mix(const TColour& a, const TColour& b, double t);  // t = 0 gives a
TColour Rgb(int r, int g, int b);

class TRaster {
public:
    TRaster(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    TColour& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    using TInside = std::function<bool(double x, double y)>;
    using TShade = std::function<TColour(double x, double y)>;
    // Covers the shape (within the box) with the shade, at the given opacity.
    void Fill(double left, double top, double right, double bottom, const TInside& inside, const TShade& shade,
              double opacity = 1.0);
    // Adds light falling off smoothly from the centre (glows, stars).
    void Glow(double cx, double cy, double radius, const TColour& colour, double strength);

    // 8-bit RGB rows, top to bottom.
    std::vector<std::uint8_t> ToRGB8() const;

private:
    int width_;
    int height_;
    std::vector<TColour> pixels_;
};
