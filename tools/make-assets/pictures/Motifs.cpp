/*
 * Turns positions, sizes and palette indices into pixels on the caller's canvas. The star and the
 * fir are built on a scratch canvas, shaded, outlined and then blitted, so their outline follows
 * their own edge and not what was drawn before; the other motifs write straight to the target.
 * InsideFir is a pure test of the fir's shape, which DrawFir paints from and callers can use to
 * place ornaments. Nothing is kept between calls.
 */
#include "tools/make-assets/pictures/Motifs.h"

#include <algorithm>
#include <cmath>

namespace art {

void DrawStar(Canvas& c, double cx, double cy, double outer, double inner, const Ramp& r, double turn) {
    Canvas s(c.Width, c.Height);
    s.Polygon(StarPoints(cx, cy, outer, inner, 5, turn), r.Mid);
    s.Paint([&](int x, int y) {
        if (s.Get(x, y) == Clear) return -1;
        // Distance from the centre along the light, negative towards the upper left. For outer =
        // 8.6 the light part lies below -2.15 and the dark part above 3.01.
        const double d = (x + 0.5 - cx) + (y + 0.5 - cy) * 0.8;
        if (std::fabs(x + 0.5 - cx) < 1.0 && std::fabs(y + 0.5 - cy) < 1.0) return int(r.Spot);
        if (d < -outer * 0.25) return int(r.Light);
        if (d > outer * 0.35) return int(r.Dark);
        return -1;
    });
    s.Outline(r.Line);
    c.Blit(s, 0, 0);
}

void DrawSnowflake(Canvas& c, double cx, double cy, double size, double angle, std::uint8_t colour, bool branches) {
    for (int arm = 0; arm < 6; ++arm) {
        const double a = angle + arm * Pi / 3;
        const double ex = cx + std::cos(a) * size;
        const double ey = cy + std::sin(a) * size;
        c.Line(cx, cy, ex, ey, colour);
        // Flakes with arms shorter than 4 stay plain; the skip affects only the side branches, not
        // the arm.
        if (!branches || size < 4) continue;
        const double bx = cx + std::cos(a) * size * 0.55;
        const double by = cy + std::sin(a) * size * 0.55;
        const double bl = size * 0.35;
        c.Line(bx, by, bx + std::cos(a + 0.8) * bl, by + std::sin(a + 0.8) * bl, colour);
        c.Line(bx, by, bx + std::cos(a - 0.8) * bl, by + std::sin(a - 0.8) * bl, colour);
    }
}

void DrawTwinkle(Canvas& c, int x, int y, int phase, std::uint8_t core, std::uint8_t ray) {
    if (phase <= 0) {
        c.Set(x, y, ray);
        return;
    }
    const int len = phase >= 2 ? 2 : 1;
    for (int i = 1; i <= len; ++i) {
        c.Set(x - i, y, ray);
        c.Set(x + i, y, ray);
        c.Set(x, y - i, ray);
        c.Set(x, y + i, ray);
    }
    c.Set(x, y, core);
}

bool InsideFir(const TreeShape& t, double x, double y) {
    if (y < t.Top || y > t.Bottom + 0.99) return false;
    const double h = t.Bottom + 1 - t.Top;
    // The tiers overlap, so the outline has no gaps. For rows 9 to 47 and four tiers, tierH is
    // about 8.48: the first tier runs from 9 to 22.6 and the second already starts at 17.1. The
    // last is stretched to Bottom + 1.
    const double tierH = h / (t.Tiers + 0.6);
    // Each tier is a triangle starting below the previous tier's middle.
    for (int k = 0; k < t.Tiers; ++k) {
        const double top = t.Top + k * tierH * 0.95;
        const double bottom = (k == t.Tiers - 1) ? t.Bottom + 1 : top + tierH * 1.6;
        if (y < top || y > bottom) continue;
        const double widthAtBottom = t.HalfWidth * (0.45 + 0.55 * (k + 1) / t.Tiers);
        const double half = widthAtBottom * (y - top) / (bottom - top) + 0.6;
        if (std::fabs(x - t.CentreX) <= half) return true;
    }
    return false;
}

void DrawFir(Canvas& c, const TreeShape& t, const Ramp& needles, std::uint8_t snow, const Ramp& trunk) {
    Canvas s(c.Width, c.Height);
    const int trunkW = std::max(2, static_cast<int>(t.HalfWidth / 4));
    const int trunkH = std::max(2, (t.Bottom - t.Top) / 10);
    s.Rect(static_cast<int>(t.CentreX - trunkW / 2.0), t.Bottom + 1, static_cast<int>(t.CentreX + trunkW / 2.0 - 0.5),
           t.Bottom + trunkH, trunk.Mid);
    s.Paint([&](int x, int y) {
        if (!InsideFir(t, x + 0.5, y + 0.5)) return -1;
        const bool edgeBelow = !InsideFir(t, x + 0.5, y + 1.5);
        const double rel = (x + 0.5 - t.CentreX);
        if (edgeBelow) return int(needles.Dark);
        if (rel < -t.HalfWidth * 0.15 && ((x + y) % 5 != 0)) return int(needles.Light);
        if (rel > t.HalfWidth * 0.3) return int(needles.Dark);
        return int(needles.Mid);
    });
    // Snow lies on the upper edges of every tier.
    if (snow != Clear) {
        Canvas before = s;
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) {
                if (before.Get(x, y) == Clear || before.Get(x, y) == trunk.Mid) continue;
                if (before.Get(x, y - 1) == Clear && (x + y) % 3 != 0) s.Set(x, y, snow);
            }
    }
    // Comes after the snow, which knows the trunk only by trunk.Mid. That index must therefore
    // differ from the needle and snow colours.
    s.Paint([&](int x, int y) {
        if (s.Get(x, y) == trunk.Mid && x + 0.5 > t.CentreX) return int(trunk.Dark);
        return -1;
    });
    s.Outline(needles.Line);
    c.Blit(s, 0, 0);
}

void DrawSnowfall(Canvas& c, std::uint32_t seed, int count, int period, int offset, std::uint8_t big,
                  std::uint8_t small, int left, int top, int right, int bottom) {
    // The same seed gives the same flakes, so frames that differ only in offset show one pattern
    // moving.
    Seeded rnd(seed);
    for (int i = 0; i < count; ++i) {
        const int x0 = left + rnd.Below(std::max(1, right - left + 1));
        const int y0 = rnd.Below(period);
        const bool isBig = rnd.Below(3) == 0;
        const int drift = rnd.Below(2);
        // The repeat at -1 fills the top when offset pushes the pattern down: with period 20, y0 =
        // 5 and offset 18, it adds a flake at row 3 besides the one at 23. Sideways sway depends
        // on the row alone, so an offset of one period matches offset 0 and the loop closes.
        for (int rep = -1; rep <= (bottom - top) / period + 1; ++rep) {
            const int y = top + y0 + offset + rep * period;
            const int x = x0 + ((y / 6 + drift) % 2);
            if (y < top || y > bottom) continue;
            if (isBig) {
                c.Set(x, y, big);
                c.Set(x - 1, y, small);
                c.Set(x + 1, y, small);
                c.Set(x, y - 1, small);
                c.Set(x, y + 1, small);
            } else {
                c.Set(x, y, small);
            }
        }
    }
}

}  // namespace art
