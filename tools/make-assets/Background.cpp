#include "tools/make-assets/Background.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <stdexcept>

#include "tools/make-assets/Canvas.h"

namespace {
constexpr int Width = 800;
constexpr int Height = 500;

// Where the door numbers sit: kept free of bright details so the yellow digits read well.
constexpr int LabelBoxes[24][2] = {
    {96, 128},  {320, 312}, {80, 16},   {344, 200}, {704, 440}, {160, 384}, {624, 272}, {249, 432},
    {40, 432},  {744, 296}, {16, 296},  {160, 152}, {144, 312}, {680, 56},  {240, 160}, {760, 384},
    {280, 224}, {617, 222}, {384, 424}, {520, 312}, {320, 56},  {528, 456}, {577, 127}, {424, 272},
};
bool NearLabel(double x, double y, double margin) {
    for (const auto& box : LabelBoxes) {
        if (x >= box[0] - margin && x < box[0] + 22 + margin && y >= box[1] - margin && y < box[1] + 18 + margin) {
            return true;
        }
    }
    return false;
}

// Deterministic pseudo-random numbers (the picture must come out the same every time).
class TDice {
public:
    explicit TDice(std::uint32_t seed) : state_(seed) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / double(1u << 24);
    }
    double Between(double a, double b) { return a + (b - a) * Next(); }

private:
    std::uint32_t state_;
};

double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void DrawSky(TRaster& r) {
    const TColour top = Rgb(4, 7, 26);
    const TColour middle = Rgb(20, 30, 72);
    const TColour horizon = Rgb(58, 62, 118);
    for (int y = 0; y < Height; ++y) {
        const double t = y / 300.0;
        const TColour c = t < 0.6 ? Mix(top, middle, Smooth(t / 0.6)) : Mix(middle, horizon, Smooth((t - 0.6) / 0.4));
        for (int x = 0; x < Width; ++x) r.At(x, y) = c;
    }
}

void DrawStars(TRaster& r) {
    TDice dice(20241201);
    for (int i = 0; i < 320; ++i) {
        const double x = dice.Between(0, Width);
        const double y = dice.Between(0, 285) * dice.Between(0.55, 1.0);  // thicker towards the zenith
        const double brightness = std::pow(dice.Next(), 2.2);
        const double tint = dice.Next();
        if (std::hypot(x - 445, y - 78) < 70) continue;  // the moon outshines them
        const TColour colour = tint < 0.2 ? Rgb(255, 225, 190) : (tint > 0.8 ? Rgb(190, 210, 255) : Rgb(240, 240, 255));
        const double fade = Smooth((300 - y) / 120.0);  // the haze near the horizon
        r.Glow(x, y, 1.4 + 1.6 * brightness, colour, (0.5 + 1.4 * brightness) * fade);
        if (brightness > 0.72 && !NearLabel(x, y, 10)) {
            // A few bright ones twinkle with a small cross.
            for (int k = -5; k <= 5; ++k) {
                const double w = 0.35 * brightness * fade * (1 - std::abs(k) / 6.0);
                r.Glow(x + k, y, 1.0, colour, w);
                r.Glow(x, y + k, 1.0, colour, w);
            }
        }
    }
}

void DrawMoon(TRaster& r) {
    const double cx = 445;
    const double cy = 78;
    const double radius = 27;
    r.Glow(cx, cy, 150, Rgb(70, 80, 130), 0.55);
    r.Glow(cx, cy, 60, Rgb(150, 150, 170), 0.35);
    r.Fill(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; },
        [&](double x, double y) {
            const double shade = 0.08 * ((x - cx) + (y - cy)) / radius;  // lit from the upper left
            return Mix(Rgb(255, 250, 228), Rgb(205, 200, 185), std::clamp(0.15 + shade, 0.0, 1.0));
        });
    // Maria: soft darker patches.
    const double maria[][3] = {{-8, -5, 9}, {7, -9, 6}, {7, 7, 10}, {-5, 12, 6}};
    for (const auto& m : maria) {
        for (int y = static_cast<int>(cy + m[1] - m[2]); y <= static_cast<int>(cy + m[1] + m[2]); ++y) {
            for (int x = static_cast<int>(cx + m[0] - m[2]); x <= static_cast<int>(cx + m[0] + m[2]); ++x) {
                const double d = std::hypot(x + 0.5 - cx - m[0], y + 0.5 - cy - m[1]) / m[2];
                if (d >= 1 || std::hypot(x + 0.5 - cx, y + 0.5 - cy) > radius - 1.5) continue;
                r.At(x, y) = Mix(r.At(x, y), Rgb(190, 186, 172), 0.5 * Smooth(1 - d));
            }
        }
    }
}

// A band of land whose upper edge is the given curve, shaded from its edge downwards.
template <class Curve>
void DrawLand(TRaster& r, Curve edge, const TColour& lit, const TColour& shaded, double depth, double top) {
    r.Fill(
        0, top, Width, Height, [&](double x, double y) { return y >= edge(x); },
        [&](double x, double y) {
            const double below = (y - edge(x)) / depth;
            const double slope = (edge(x + 3) - edge(x - 3)) / 6;  // slopes facing the moon are lighter
            return Mix(lit, shaded, std::clamp(Smooth(below) + slope * 0.8, 0.0, 1.0));
        });
}

double FarHills(double x) {
    return 282 + 14 * std::sin(x / 70 + 0.4) + 9 * std::sin(x / 23 + 1.3) + 6 * std::sin(x / 11);
}
double VillageHill(double x) {
    return 312 + 10 * std::sin(x / 110 + 2.2) + 5 * std::sin(x / 41);
}
double Foreground(double x) {
    return 408 + 18 * std::sin(x / 95 + 0.7) + 8 * std::sin(x / 37 + 2);
}

bool InTriangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
    const double d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
    const double d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
    const double d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

void FillRect(TRaster& r, double left, double top, double right, double bottom, const TColour& c, double opacity = 1) {
    r.Fill(
        left, top, right, bottom, [&](double x, double y) { return x >= left && x < right && y >= top && y < bottom; },
        [&](double, double) { return c; }, opacity);
}

void FillTriangle(TRaster& r, double ax, double ay, double bx, double by, double cx, double cy, const TColour& c) {
    r.Fill(
        std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy}),
        [&](double x, double y) { return InTriangle(x, y, ax, ay, bx, by, cx, cy); },
        [&](double, double) { return c; });
}

void Window(TRaster& r, double left, double top, double w, double h) {
    r.Glow(left + w / 2, top + h / 2, std::max(w, h) * 1.6, Rgb(255, 170, 60), 0.35);
    FillRect(r, left, top, left + w, top + h, Rgb(255, 208, 112));
    FillRect(r, left + w / 2 - 0.6, top, left + w / 2 + 0.6, top + h, Rgb(90, 50, 30));  // window cross
    FillRect(r, left, top + h / 2 - 0.6, left + w, top + h / 2 + 0.6, Rgb(90, 50, 30));
}

void Smoke(TRaster& r, double x, double y, std::uint32_t seed) {
    TDice dice(seed);
    for (int i = 0; i < 9; ++i) {
        const double px = x + i * 2.4 + dice.Between(-2, 2);
        const double py = y - i * 6.5;
        const double radius = 3 + i * 0.9;
        r.Fill(
            px - radius, py - radius, px + radius, py + radius,
            [&](double sx, double sy) { return std::hypot(sx - px, sy - py) <= radius; },
            [](double, double) { return Rgb(120, 125, 150); }, 0.16 * (1 - i / 10.0));
    }
}

struct THouse {
    double Left, Base, Width, WallHeight, RoofHeight;
    TColour Wall;
    int Windows;
};

void DrawHouse(TRaster& r, const THouse& h, std::uint32_t seed) {
    const double right = h.Left + h.Width;
    const double eaves = h.Base - h.WallHeight;
    const double ridge = eaves - h.RoofHeight;
    const double mid = h.Left + h.Width / 2;
    // Chimney first, so the roof's snow overlaps its foot.
    const double chimney = h.Left + h.Width * 0.7;
    FillRect(r, chimney, ridge + h.RoofHeight * 0.2, chimney + 7, eaves - h.RoofHeight * 0.3, Rgb(70, 45, 45));
    FillRect(r, chimney - 1, ridge + h.RoofHeight * 0.2 - 3, chimney + 8, ridge + h.RoofHeight * 0.2,
             Rgb(200, 210, 235));
    Smoke(r, chimney + 3.5, ridge + h.RoofHeight * 0.2 - 8, seed);
    FillRect(r, h.Left, eaves, right, h.Base, h.Wall);
    FillRect(r, mid, eaves, right, h.Base, Mix(h.Wall, Rgb(10, 10, 30), 0.3));  // the side away from the moon
    // Roof with a thick layer of snow.
    FillTriangle(r, h.Left - 6, eaves + 1, right + 6, eaves + 1, mid, ridge, Rgb(60, 40, 45));
    r.Fill(
        h.Left - 7, ridge - 3, right + 7, eaves,
        [&](double x, double y) {
            return InTriangle(x, y, h.Left - 7, eaves - 1, right + 7, eaves - 1, mid, ridge - 3);
        },
        [&](double x, double) { return x < mid ? Rgb(215, 222, 242) : Rgb(150, 162, 200); });
    // Windows and a door.
    const double windowTop = eaves + h.WallHeight * 0.22;
    const double slot = h.Width / (h.Windows + 1);
    for (int i = 1; i <= h.Windows; ++i) Window(r, h.Left + slot * i - 5, windowTop, 10, 11);
    FillRect(r, h.Left + 6, h.Base - 15, h.Left + 14, h.Base, Rgb(80, 50, 35));
    // Snow heaped against the walls.
    r.Fill(
        h.Left - 10, h.Base - 6, right + 10, h.Base + 4,
        [&](double x, double y) { return y >= h.Base - 4 + 3 * std::cos((x - h.Left) / 7); },
        [](double, double) { return Rgb(150, 162, 205); });
}

void DrawChurch(TRaster& r, double left, double base) {
    DrawHouse(r, THouse{left, base, 62, 34, 22, Rgb(96, 86, 96), 2}, 7);
    const double towerLeft = left + 62;
    const double towerRight = towerLeft + 22;
    const double towerTop = base - 88;
    FillRect(r, towerLeft, towerTop, towerRight, base, Rgb(104, 94, 104));
    FillRect(r, towerLeft + 11, towerTop, towerRight, base, Rgb(78, 70, 84));
    Window(r, towerLeft + 7, towerTop + 12, 8, 14);
    Window(r, towerLeft + 7, towerTop + 44, 8, 12);
    FillTriangle(r, towerLeft - 4, towerTop + 1, towerRight + 4, towerTop + 1, towerLeft + 11, towerTop - 40,
                 Rgb(60, 40, 45));
    r.Fill(
        towerLeft - 4, towerTop - 40, towerLeft + 11, towerTop + 1,
        [&](double x, double y) {
            return InTriangle(x, y, towerLeft - 4, towerTop + 1, towerLeft + 11, towerTop + 1, towerLeft + 11,
                              towerTop - 40);
        },
        [](double, double) { return Rgb(205, 214, 238); });
    FillRect(r, towerLeft + 10.3, towerTop - 52, towerLeft + 11.7, towerTop - 38, Rgb(220, 190, 110));  // cross
    FillRect(r, towerLeft + 6.5, towerTop - 48, towerLeft + 15.5, towerTop - 46.6, Rgb(220, 190, 110));
}

void DrawPine(TRaster& r, double x, double base, double height, std::uint32_t seed) {
    TDice dice(seed);
    const double trunkWidth = height * 0.07;
    FillRect(r, x - trunkWidth / 2, base - height * 0.14, x + trunkWidth / 2, base, Rgb(40, 28, 26));
    const int layers = 4;
    for (int i = 0; i < layers; ++i) {
        const double layerBottom = base - height * (0.1 + 0.22 * i);
        const double layerTop = layerBottom - height * (0.42 - 0.04 * i);
        const double half = height * (0.34 - 0.07 * i) * dice.Between(0.9, 1.1);
        const TColour needles = Mix(Rgb(18, 44, 40), Rgb(28, 62, 52), i / 4.0);
        r.Fill(
            x - half, layerTop, x + half, layerBottom,
            [&](double px, double py) {
                const double t = (py - layerTop) / (layerBottom - layerTop);
                const double sag = 2.5 * std::sin((px - x) / half * 3.1 + i);
                return t >= 0 && py <= layerBottom + sag * t && std::abs(px - x) <= half * t;
            },
            [&](double px, double py) {
                // Snow along the upper edge of each layer, thicker on the moon's side.
                const double t = (py - layerTop) / (layerBottom - layerTop);
                const double edge = half * t - std::abs(px - x);
                const bool moonSide = px < x;
                if (edge < (moonSide ? 3.2 : 1.6) && t < 0.92)
                    return moonSide ? Rgb(200, 210, 236) : Rgb(130, 142, 185);
                if (py > layerBottom - 3) return Rgb(160, 172, 212);
                return needles;
            });
    }
}

void DrawSnowfall(TRaster& r) {
    TDice dice(1224);
    for (int i = 0; i < 170; ++i) {
        const double x = dice.Between(0, Width);
        const double y = dice.Between(0, Height);
        const double size = dice.Between(0.8, 2.1);
        if (NearLabel(x, y, 4) || std::hypot(x - 445, y - 78) < 32) continue;
        r.Fill(
            x - size, y - size, x + size, y + size,
            [&](double px, double py) { return std::hypot(px - x, py - y) <= size; },
            [](double, double) { return Rgb(235, 240, 255); }, 0.75);
    }
}

// The yellow digits stay readable where the scene behind them is light: a soft
// dimming, too gradual to be seen as a shape, under each number.
void DimBehindLabels(TRaster& r) {
    for (const auto& box : LabelBoxes) {
        const double cx = box[0] + 11;
        const double cy = box[1] + 9;
        for (int y = std::max(0, box[1] - 20); y < std::min(Height, box[1] + 38); ++y) {
            for (int x = std::max(0, box[0] - 30); x < std::min(Width, box[0] + 52); ++x) {
                const double d = std::hypot((x + 0.5 - cx) / 40, (y + 0.5 - cy) / 28);
                if (d >= 1) continue;
                const double keep = 1 - 0.26 * Smooth(1 - d);
                TColour& p = r.At(x, y);
                p = {p.R * keep, p.G * keep, p.B * keep};
            }
        }
    }
}

TRaster DrawScene() {
    TRaster r(Width, Height);
    DrawSky(r);
    DrawStars(r);
    DrawMoon(r);
    DrawLand(r, FarHills, Rgb(96, 110, 160), Rgb(52, 60, 104), 40, 250);
    DrawPine(r, 395, 302, 48, 11);
    DrawPine(r, 412, 304, 36, 12);
    DrawPine(r, 760, 296, 44, 13);
    DrawLand(r, VillageHill, Rgb(112, 126, 176), Rgb(62, 72, 120), 70, 280);
    DrawHouse(r, THouse{55, 326, 64, 34, 24, Rgb(110, 78, 66), 2}, 1);
    DrawHouse(r, THouse{186, 318, 56, 30, 20, Rgb(92, 84, 108), 2}, 2);
    DrawChurch(r, 458, 308);
    DrawHouse(r, THouse{662, 306, 68, 36, 26, Rgb(118, 82, 70), 3}, 3);
    DrawPine(r, 20, 334, 78, 21);
    DrawPine(r, 150, 330, 62, 22);
    DrawPine(r, 292, 324, 84, 23);
    DrawPine(r, 432, 330, 74, 24);
    DrawPine(r, 602, 326, 88, 25);
    DrawPine(r, 752, 338, 80, 26);
    DrawLand(r, Foreground, Rgb(104, 116, 166), Rgb(40, 46, 86), 90, 380);
    DrawPine(r, 92, 488, 150, 31);
    DrawPine(r, 338, 486, 128, 32);
    DrawPine(r, 618, 492, 140, 33);
    DrawPine(r, 790, 496, 110, 34);
    DrawSnowfall(r);
    DimBehindLabels(r);
    return r;
}

std::vector<std::uint8_t> EncodeJPEG(const TRaster& raster) {
    const std::vector<std::uint8_t> rgb = raster.ToRGB8();
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);  // a fault here is a bug of the tool: libjpeg's exit is fine
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = Width;
    info.image_height = Height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);  // YCbCr with 2 x 2 luminance sampling, baseline Huffman
    jpeg_set_quality(&info, 88, TRUE);
    info.dct_method = JDCT_ISLOW;
    info.write_JFIF_header = TRUE;
    info.JFIF_major_version = 1;
    info.JFIF_minor_version = 0;
    info.density_unit = 1;  // dots per inch
    info.X_density = 106;
    info.Y_density = 106;
    jpeg_start_compress(&info, TRUE);
    const char comment[] = "Wintrelor winter night, drawn by make-assets";
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(comment), sizeof comment - 1);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(info.next_scanline) * Width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}
}  // namespace

std::vector<std::uint8_t> MakeBackgroundJPEG() {
    return EncodeJPEG(DrawScene());
}
