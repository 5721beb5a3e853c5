// Hanging things: the swinging bell, the Moravian star, the wobbling bauble.
#include <algorithm>
#include <cmath>

#include "tools/make-assets/pictures/Drawings.h"

namespace art {

namespace {

void DrawHolly(Canvas& c, double x, double y, bool flip, const Ramp& leaf, std::uint8_t berry, std::uint8_t shine) {
    Canvas s(c.Width, c.Height);
    const double d = flip ? 1 : -1;
    s.Polygon({{x, y},
               {x + d * 3, y - 2.5},
               {x + d * 5, y - 1.5},
               {x + d * 7, y - 3.5},
               {x + d * 6.5, y - 0.5},
               {x + d * 4, y + 1.2},
               {x + d * 1.5, y + 1.0}},
              leaf.Mid);
    s.Line(x + d * 1, y, x + d * 5.5, y - 1.8, leaf.Light);
    s.Outline(leaf.Line);
    c.Blit(s, 0, 0);
    c.Disc(x, y - 0.5, 1.3, berry);
    c.Set(static_cast<int>(x - 0.5), static_cast<int>(y - 1), shine);
}

}  // namespace

Picture DrawBild4() {
    Palette pal;
    const Ramp gold{pal.Add(0x3E2606), pal.Add(0xA86A10), pal.Add(0xE0A82A), pal.Add(0xF8D860), pal.Add(0xFFF8D0)};
    const Ramp red{pal.Add(0x3A0810), pal.Add(0x8A1420), pal.Add(0xC82A30), pal.Add(0xF06050), Clear};
    const Ramp leaf{pal.Add(0x0A2A12), pal.Add(0x1E5A2A), pal.Add(0x2E8A3A), pal.Add(0x5AB85A), Clear};
    const std::uint8_t clapper = pal.Add(0x5A3A1A);
    const std::uint8_t ring = pal.Add(0xF8F0B0);
    pal.PadTo(128);

    // The bell hangs from its ribbon; the sprite's pivot is the top of the ribbon.
    Canvas bell(30, 38);
    bell.Rect(14, 0, 15, 5, red.Mid);
    bell.VLine(15, 0, 5, red.Dark);
    bell.Ellipse(15, 7.5, 2.6, 2.2, gold.Dark);
    bell.Disc(15, 7.5, 1.0, Clear);
    for (int y = 9; y <= 34; ++y) {
        const double t = (y - 9) / 24.0;
        const double hw = y >= 33 ? 11.5 : 4.5 + 1.8 * t + 4.8 * std::pow(t, 4);
        for (int x = 0; x < 30; ++x) {
            const double u = x + 0.5 - 15;
            if (std::fabs(u) > hw) continue;
            std::uint8_t col = gold.Mid;
            if (u < -hw * 0.35) col = gold.Light;
            if (u > hw * 0.45) col = gold.Dark;
            if (std::fabs(u + hw * 0.55) < 0.8 && t > 0.1 && t < 0.75) col = gold.Spot;
            if (y == 29 || y == 30) col = (u < 0) ? gold.Dark : gold.Line;
            if (y >= 33) col = (u < 2) ? gold.Light : gold.Mid;
            bell.Set(x, y, col);
        }
    }
    bell.Set(11, 29, gold.Spot);

    Picture p{"Bild4", 41, 58, 10000, {}, {}};
    const double pivotX = 20.5;
    const double pivotY = 10;
    for (int i = 0; i < 14; ++i) {
        const double phase = 2 * Pi * i / 14;
        const double angle = 0.27 * std::sin(phase);
        const double lag = 0.38 * std::sin(phase - 0.9);
        Canvas c(p.Width, p.Height);
        Canvas body(p.Width, p.Height);
        // Clapper first: it peeks out below the lip as it lags behind the bell.
        const double cl = 31.5;
        body.Disc(pivotX - std::sin(lag) * cl, pivotY + std::cos(lag) * cl, 2.4, clapper);
        body.BlitRotated(bell, 15, 0, pivotX, pivotY, angle);
        body.Outline(gold.Line);
        c.Blit(body, 0, 0);
        // Ring marks when the bell reaches the end of its swing.
        const double s = std::sin(phase);
        if (std::fabs(s) > 0.75) {
            const double side = s > 0 ? -1 : 1;
            const double mx = pivotX - std::sin(angle) * 30 + side * 12;
            const double my = pivotY + std::cos(angle) * 30 - 5;
            for (int k = 0; k < 2; ++k) {
                const double off = side * k * 3;
                c.Line(mx + off, my - 3 - k, mx + off + side, my - 1, ring);
                c.Line(mx + off + side, my, mx + off, my + 2 + k, ring);
            }
        }
        // The bow the bell hangs from, with a sprig of holly.
        Canvas bow(p.Width, p.Height);
        bow.Ellipse(14.5, 8.5, 5.5, 3.6, red.Mid);
        bow.Ellipse(26.5, 8.5, 5.5, 3.6, red.Mid);
        bow.Polygon({{19, 10}, {15, 17}, {17.5, 16}, {19, 18}, {21, 11}}, red.Dark);
        bow.Polygon({{22, 10}, {26, 17}, {23.5, 16}, {22, 18}, {20, 11}}, red.Mid);
        bow.Ellipse(14.5, 8.5, 2.5, 1.2, red.Dark);
        bow.Ellipse(26.5, 8.5, 2.5, 1.2, red.Dark);
        bow.Line(10, 7, 13, 6, red.Light);
        bow.Line(23, 6, 26, 6, red.Light);
        bow.Disc(20.5, 9, 2.4, red.Mid);
        bow.Set(19, 8, red.Light);
        bow.Outline(red.Line);
        DrawHolly(bow, 19, 4.5, false, leaf, red.Mid, red.Light);
        DrawHolly(bow, 22, 4.5, true, leaf, red.Mid, red.Light);
        c.Blit(bow, 0, 0);
        p.Frames.push_back(MakeFrame(c, 5, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild15() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x2A1A10);
    const std::uint8_t cord = pal.Add(0xC8B890);
    // Paper points: each point has a lit and a shaded half; the light comes from inside.
    const std::uint8_t yLit = pal.Add(0xFFF2A0);
    const std::uint8_t yShade = pal.Add(0xE8B838);
    const std::uint8_t rLit = pal.Add(0xFF6A50);
    const std::uint8_t rShade = pal.Add(0xC0202A);
    const std::uint8_t core = pal.Add(0xFFFFF0);
    pal.PadTo(64);

    Picture p{"Bild15", 40, 40, 1000, {}, {}};
    const double cx = 20;
    const double cy = 21;
    // The star hangs in the open sky: the sky's own stars show around its points.
    Canvas c(p.Width, p.Height);
    Canvas star(p.Width, p.Height);
    // Long points on the eight main directions, short ones between them.
    for (int k = 0; k < 16; ++k) {
        const double a = k * Pi / 8;
        const bool longPoint = k % 2 == 0;
        const double len = longPoint ? 16.5 : 10.5;
        const double base = longPoint ? 5.5 : 4.5;
        const double tipX = cx + std::cos(a) * len;
        const double tipY = cy + std::sin(a) * len;
        const double lx = cx + std::cos(a - 0.42) * base;
        const double ly = cy + std::sin(a - 0.42) * base;
        const double rx = cx + std::cos(a + 0.42) * base;
        const double ry = cy + std::sin(a + 0.42) * base;
        const bool redPoint = longPoint ? (k % 4 == 2) : true;
        star.Polygon({{cx, cy}, {lx, ly}, {tipX, tipY}}, redPoint ? rLit : yLit);
        star.Polygon({{cx, cy}, {tipX, tipY}, {rx, ry}}, redPoint ? rShade : yShade);
    }
    star.Disc(cx, cy, 3.2, core);
    star.Outline(line);
    c.Blit(star, 0, 0);
    c.Line(cx - 0.5, 0, cx - 0.5, cy - 17, cord);

    // The candle inside flickers: frames 1 to 4 repaint the star with tables of their own
    // in which the lit paper is a little brighter or dimmer.
    const double levels[5] = {1.0, 0.86, 0.74, 0.9, 1.08};
    for (int i = 0; i < 5; ++i) {
        Frame f = MakeFrame(c, 6, 0);
        if (i > 0) {
            f.Repaint = true;
            f.LocalColors = pal.Colors;
            for (std::uint8_t idx : {yLit, yShade, rLit, rShade, core}) {
                Rgb& col = f.LocalColors[idx];
                // Dimmer light turns warmer, as a candle's does.
                const double k = levels[i];
                const Rgb warm{static_cast<std::uint8_t>(col.R * 0.95), static_cast<std::uint8_t>(col.G * 0.7),
                               static_cast<std::uint8_t>(col.B * 0.45)};
                const double w = std::clamp((1 - k) * 2.5, 0.0, 1.0);
                const double b = k > 1 ? k : 1;
                col = Rgb{static_cast<std::uint8_t>(std::min(255.0, (col.R * (1 - w) + warm.R * w) * b)),
                          static_cast<std::uint8_t>(std::min(255.0, (col.G * (1 - w) + warm.G * w) * b)),
                          static_cast<std::uint8_t>(std::min(255.0, (col.B * (1 - w) + warm.B * w) * b))};
            }
        }
        p.Frames.push_back(std::move(f));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild16() {
    Palette pal;
    const Ramp red{pal.Add(0x2A0614), pal.Add(0x7A1028), pal.Add(0xB81E36), pal.Add(0xE8505A), pal.Add(0xFFD8D0)};
    const Ramp gold{pal.Add(0x3E2606), pal.Add(0xA86A10), pal.Add(0xE0A82A), pal.Add(0xF8D860), Clear};
    const std::uint8_t white = pal.Add(0xF4F8FF);
    const std::uint8_t thread = pal.Add(0xD8C8A0);
    pal.PadTo(64);

    Picture p{"Bild16", 32, 32, 0, {}, {}};
    const int delays[12] = {100, 20, 50, 20, 10, 20, 10, 20, 10, 20, 10, 20};
    const double angles[12] = {0, 0.42, -0.34, 0.27, -0.2, 0.15, -0.1, 0.07, -0.04, 0.025, -0.01, 0};
    const double pivotX = 16;
    const double r = 8.6;
    for (int i = 0; i < 12; ++i) {
        const double a = angles[i];
        const double cs = std::cos(a);
        const double sn = std::sin(a);
        // Local (u, v) below the pivot to the screen, turned about the pivot.
        auto at = [&](double u, double v) { return Point{pivotX + u * cs - v * sn, u * sn + v * cs}; };
        const Point centre = at(0, 17.5);
        Canvas c(p.Width, p.Height);
        Canvas body(p.Width, p.Height);
        const Point capA = at(-3, 6), capB = at(3, 6), capC = at(3, 9), capD = at(-3, 9);
        body.Polygon({capA, capB, capC, capD}, gold.Mid);
        body.Line(capA.X, capA.Y + 0.5, capB.X, capB.Y + 0.5, gold.Light);
        // The light stays where it is while the ball turns: shade in screen space, then lay the
        // band and the snow dots on in the ball's own turned space.
        body.ShadedDisc(centre.X, centre.Y, r, red.Dark, red.Mid, red.Light, red.Spot);
        body.Paint([&](int x, int y) {
            const double dx = x + 0.5 - centre.X;
            const double dy = y + 0.5 - centre.Y;
            if (dx * dx + dy * dy > r * r) return -1;
            const double u = (dx * cs + dy * sn) / r;
            const double v = (-dx * sn + dy * cs) / r;
            const double band = v - 0.12 * std::sin(u * 3);
            if (std::fabs(band) < 0.13) return int(dx + dy > 4 ? gold.Mid : gold.Light);
            return -1;
        });
        for (const auto& d : std::vector<Point>{{-5, -3.5}, {0, -4.5}, {5, -3.5}, {-3.5, 4}, {1.5, 5}, {5.5, 3}}) {
            const Point q = at(d.X, 17.5 + d.Y);
            body.Set(static_cast<int>(q.X), static_cast<int>(q.Y), white);
        }
        body.Outline(red.Line);
        c.Blit(body, 0, 0);
        const Point hook = at(0, 6);
        c.Line(pivotX - 0.5, 0, hook.X - 0.5, hook.Y - 1, thread);
        p.Frames.push_back(MakeFrame(c, delays[i], 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

}  // namespace art
