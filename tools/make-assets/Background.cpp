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

// The moon stands exactly where door 21's sleigh flies past its own moon, which then
// covers it. A half moon: the door's number sits on the unlit half, where it reads.
constexpr double MoonX = 342;
constexpr double MoonY = 52;
constexpr double MoonRadius = 23.5;

void DrawStars(TRaster& r) {
    TDice dice(20241201);
    for (int i = 0; i < 320; ++i) {
        const double x = dice.Between(0, Width);
        const double y = dice.Between(0, 285) * dice.Between(0.55, 1.0);  // thicker towards the zenith
        const double brightness = std::pow(dice.Next(), 2.2);
        const double tint = dice.Next();
        if (std::hypot(x - MoonX, y - MoonY) < 50) continue;  // the moon outshines them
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
    const double cx = MoonX;
    const double cy = MoonY;
    const double radius = MoonRadius;
    r.Glow(cx, cy, 150, Rgb(70, 80, 130), 0.5);
    r.Glow(cx, cy, 55, Rgb(150, 150, 170), 0.3);
    r.Fill(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; },
        [&](double x, double y) {
            // The terminator bulges slightly towards the dark side; earthshine keeps that half faint.
            const double terminator = cx - 4 * std::sqrt(std::max(0.0, 1 - std::pow((y - cy) / radius, 2)));
            if (x < terminator) return Rgb(44, 48, 78);
            const double shade = 0.1 * ((x - cx) + (y - cy)) / radius;
            return Mix(Rgb(255, 250, 228), Rgb(205, 200, 185), std::clamp(0.15 + shade, 0.0, 1.0));
        });
    const double maria[][3] = {{7, -9, 5}, {10, 6, 6}, {4, 13, 4}};
    for (const auto& m : maria) {
        for (int y = static_cast<int>(cy + m[1] - m[2]); y <= static_cast<int>(cy + m[1] + m[2]); ++y) {
            for (int x = static_cast<int>(cx + m[0] - m[2]); x <= static_cast<int>(cx + m[0] + m[2]); ++x) {
                const double d = std::hypot(x + 0.5 - cx - m[0], y + 0.5 - cy - m[1]) / m[2];
                if (d >= 1 || std::hypot(x + 0.5 - cx, y + 0.5 - cy) > radius - 1.5 || x + 0.5 < cx) continue;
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
// The hill whose flat top carries door 23's snowman (his feet at y = 178).
double SnowmanHill(double x) {
    const double d = std::max(0.0, std::abs(x - 574) - 36);
    return std::min(FarHills(x), 178 + 0.0095 * d * d + 2 * std::sin(x / 9) * std::min(1.0, d / 20));
}
// The near hill on the left that carries the big house and its pine.
double HouseHill(double x) {
    return 268 + 3 * std::sin(x / 37) + 60 * Smooth((x - 330) / 200);
}
// On the right: the house with door 18's window stands on its top, the church and
// door 10's fir on its shoulder.
double ChurchHill(double x) {
    const double d = x - 636;
    return std::min(d > 0 ? 324.0 : 420.0, 258 + 0.0062 * d * d);
}
// Door 11's sledge run goes on: the slope of the picture (its own curve, moved to the
// slot at 0, 248), then its flat run-out, then down to the foreground.
double SledgeRun(double x) {
    if (x < 62) return 248 + 34 + 60 * std::pow(std::max(0.0, x) / 62, 1.3) * (1 - 0.25 * (x / 62));
    return 327 + 110 * Smooth((x - 150) / 110);
}
// The run is drawn the way the sledge picture draws its slope, pixel for pixel: an
// outline, two rows of bright snow and hatching, so the picture joins it without a seam.
// Away from the picture the hatching and the outline fade into the night.
void DrawSledgeRun(TRaster& r) {
    r.Fill(
        0, 270, 280, Height, [](double x, double y) { return y >= SledgeRun(x); },
        [](double, double y) { return Mix(Rgb(220, 230, 246), Rgb(120, 132, 180), Smooth((y - 345) / 100)); });
    for (int y = 270; y < Height; ++y) {
        for (int x = 0; x < 280; ++x) {
            const double edge = SledgeRun(x + 0.5);
            const double near = 1 - Smooth((x - 110) / 90.0);
            if (near <= 0) continue;
            TColour& p = r.At(x, y);
            if (y + 0.5 < edge && y + 1.5 >= edge) {
                p = Mix(p, Rgb(20, 24, 48), 0.8 * near);
            } else if (y + 0.5 >= edge && y + 0.5 < edge + 2) {
                p = Mix(p, Rgb(255, 255, 255), near);
            } else if (y + 0.5 >= edge && (x + y) % 9 == 0) {
                p = Mix(p, Rgb(156, 176, 216), near * (1 - Smooth((y - 350) / 40.0)));
            }
        }
    }
}

// A dip where door 6's Nikolaus looks over the ridge: his picture ends at y = 412.
double Foreground(double x) {
    return 402 + 10 * std::sin(x / 95 + 0.7) + 5 * std::sin(x / 37 + 2) + 5 * std::exp(-std::pow((x - 159) / 30, 2));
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

// A gable roof under a thick layer of snow, lit on the moon's side.
void SnowRoof(TRaster& r, double left, double right, double eaves, double ridge) {
    const double mid = (left + right) / 2;
    FillTriangle(r, left, eaves + 1, right, eaves + 1, mid, ridge, Rgb(60, 40, 45));
    r.Fill(
        left - 1, ridge - 3, right + 1, eaves,
        [&](double x, double y) { return InTriangle(x, y, left - 1, eaves - 1, right + 1, eaves - 1, mid, ridge - 3); },
        [&](double x, double) { return x < mid ? Rgb(215, 222, 242) : Rgb(150, 162, 200); });
}

// A window seen into a dim room: dark enough behind the yellow door numbers, with
// a snowy sill. The door's picture later stands in the opening.
void RoomWindow(TRaster& r, double left, double top, double right, double bottom) {
    const TColour frame = Rgb(58, 36, 28);
    FillRect(r, left - 4, top - 4, right + 4, bottom, frame);
    r.Fill(
        left, top, right, bottom, [&](double x, double y) { return x >= left && x < right && y >= top && y < bottom; },
        [&](double, double y) { return Mix(Rgb(40, 24, 26), Rgb(92, 52, 34), Smooth((y - top) / (bottom - top))); });
    r.Glow((left + right) / 2, bottom, (right - left) * 0.45, Rgb(255, 150, 60), 0.12);
    FillRect(r, left - 7, bottom, right + 7, bottom + 5, frame);
    FillRect(r, left - 8, bottom - 2, right + 8, bottom + 1, Rgb(214, 222, 244));
    r.Glow((left + right) / 2, (top + bottom) / 2, std::max(right - left, bottom - top), Rgb(255, 170, 60), 0.08);
}

// The big timber house on the left: door 1's candle stands in its upper left window,
// door 12's fireplace is seen through the wide window beside it.
void DrawBigHouse(TRaster& r) {
    const double left = 76;
    const double right = 232;
    const double base = 270;
    const double eaves = 106;
    const double mid = (left + right) / 2;
    FillRect(r, 194, 56, 205, 90, Rgb(70, 45, 45));
    FillRect(r, 192, 53, 207, 57, Rgb(200, 210, 235));
    Smoke(r, 199.5, 46, 5);
    const TColour wall = Rgb(112, 78, 64);
    FillRect(r, left, eaves, right, base, wall);
    FillRect(r, mid + 40, eaves, right, base, Mix(wall, Rgb(10, 10, 30), 0.3));
    // Timber beams between the floors and at the corners.
    const TColour beam = Rgb(64, 40, 32);
    FillRect(r, left, 198, right, 202, beam);
    FillRect(r, left, eaves, left + 3, base, beam);
    FillRect(r, right - 3, eaves, right, base, beam);
    SnowRoof(r, left - 9, right + 9, eaves, 44);
    RoomWindow(r, 86, 117, 111, 152);
    RoomWindow(r, 133, 125, 219, 188);
    // The ground floor: lit windows and the front door.
    Window(r, 92, 214, 14, 17);
    Window(r, 122, 214, 14, 17);
    Window(r, 206, 214, 14, 17);
    FillRect(r, 166, 226, 188, base, Rgb(80, 50, 35));
    FillRect(r, 164, 222, 190, 226, beam);
    r.Fill(
        left - 12, base - 7, right + 12, base + 4,
        [&](double x, double y) { return y >= base - 5 + 3 * std::cos((x - left) / 7); },
        [](double, double) { return Rgb(150, 162, 205); });
}

// A long low house whose roof ridge runs level: door 4's gingerbread man dances on it.
void DrawLongHouse(TRaster& r) {
    const double left = 318;
    const double right = 392;
    const double base = 276;
    const double eaves = 252;
    const double ridge = 232;
    const TColour wall = Rgb(98, 84, 106);
    FillRect(r, left, eaves, right, base, wall);
    FillRect(r, 370, eaves, right, base, Mix(wall, Rgb(10, 10, 30), 0.3));
    r.Fill(
        left - 8, ridge, right + 8, eaves + 1,
        [&](double x, double y) {
            const double t = (y - ridge) / (eaves + 1 - ridge);
            return x >= 330 - t * 20 && x <= 380 + t * 20;
        },
        [&](double x, double y) {
            // Snow lies thick along the ridge and thins towards the eaves.
            const double t = (y - ridge) / (eaves + 1 - ridge);
            if (t < 0.25) return Rgb(218, 226, 246);
            return x < 355 ? Rgb(190, 200, 232) : Rgb(150, 162, 200);
        });
    Window(r, 328, 258, 10, 10);
    Window(r, 350, 258, 10, 10);
    FillRect(r, 374, 262, 382, base, Rgb(80, 50, 35));
    r.Fill(
        left - 8, base - 6, right + 8, base + 4,
        [&](double x, double y) { return y >= base - 4 + 3 * std::cos((x - left) / 7); },
        [](double, double) { return Rgb(150, 162, 205); });
}

// The house on the right hill: door 18's night picture fills its big window.
void DrawWindowHouse(TRaster& r) {
    const double left = 596;
    const double right = 664;
    const double base = 262;
    const double eaves = 198;
    const double mid = (left + right) / 2;
    FillRect(r, 646, 170, 654, 188, Rgb(70, 45, 45));
    FillRect(r, 645, 167, 655, 170, Rgb(200, 210, 235));
    Smoke(r, 650, 160, 18);
    const TColour wall = Rgb(118, 82, 70);
    FillRect(r, left, eaves, right, base, wall);
    FillRect(r, mid + 20, eaves, right, base, Mix(wall, Rgb(10, 10, 30), 0.3));
    SnowRoof(r, left - 7, right + 7, eaves, 170);
    FillRect(r, 603, 209, 651, 255, Rgb(58, 36, 28));
    r.Fill(
        607, 213, 647, 251, [](double x, double y) { return x >= 607 && x < 647 && y >= 213 && y < 251; },
        [](double, double y) { return Mix(Rgb(18, 26, 64), Rgb(44, 52, 96), (y - 213) / 38); });
    FillRect(r, 600, 253, 654, 257, Rgb(214, 222, 244));
    r.Fill(
        left - 10, base - 6, right + 10, base + 4,
        [&](double x, double y) { return y >= base - 4 + 3 * std::cos((x - left) / 7); },
        [](double, double) { return Rgb(150, 162, 205); });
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
        if (NearLabel(x, y, 4) || std::hypot(x - MoonX, y - MoonY) < MoonRadius + 4) continue;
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

// Every door's picture has its place: things of the sky in the sky, things that stand on
// the ground where there is ground, indoor things behind windows, and no tree or roof
// behind a picture where it would poke through.
TRaster DrawScene() {
    TRaster r(Width, Height);
    DrawSky(r);
    DrawStars(r);
    DrawMoon(r);
    const TColour farLit = Rgb(96, 110, 160);
    const TColour farShaded = Rgb(52, 60, 104);
    DrawLand(r, FarHills, farLit, farShaded, 40, 250);
    DrawLand(r, SnowmanHill, Rgb(120, 134, 184), farShaded, 90, 170);
    DrawPine(r, 506, 204, 34, 11);
    DrawPine(r, 694, 246, 40, 12);
    DrawLand(r, ChurchHill, Rgb(112, 126, 176), Rgb(62, 72, 120), 70, 250);
    DrawWindowHouse(r);
    DrawChurch(r, 672, 324);
    DrawPine(r, 794, 326, 62, 13);
    DrawLand(r, HouseHill, Rgb(112, 126, 176), Rgb(62, 72, 120), 70, 260);
    DrawPine(r, 22, 274, 62, 21);
    DrawPine(r, 258, 276, 154, 22);
    DrawBigHouse(r);
    DrawLongHouse(r);
    DrawSledgeRun(r);
    DrawHouse(r, THouse{190, 346, 52, 28, 18, Rgb(92, 84, 108), 2}, 2);
    DrawLand(r, Foreground, Rgb(104, 116, 166), Rgb(40, 46, 86), 90, 380);
    DrawPine(r, 112, 500, 120, 31);
    DrawPine(r, 320, 498, 100, 32);
    DrawPine(r, 458, 498, 100, 33);
    DrawPine(r, 628, 496, 140, 34);
    DrawPine(r, 792, 500, 100, 35);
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
