// Pictures of light: the twinkling star, the candle, the little fir with blinking lights.
#include <cmath>

#include "tools/make-assets/pictures/Drawings.h"

namespace art {

Picture DrawBild1() {
    Palette pal;
    const Ramp gold{pal.Add(0x4A3208), pal.Add(0xC88A1C), pal.Add(0xF2C43A), pal.Add(0xFFF0A0), Clear};
    const std::uint8_t white = pal.Add(0xFFFFFF);
    const std::uint8_t glow = pal.Add(0x8FA8E8);
    // DrawStar fills the middle of the star with Spot, which is Clear in gold; this copy of the
    // ramp supplies white there instead.
    const Ramp star{gold.Line, gold.Dark, gold.Mid, gold.Light, white};
    pal.PadTo(8);

    Picture p{"Bild1", 31, 30, 0, {}, {}};
    const double cx = 15.5;
    const double cy = 15.5;
    // Four sparkles around the star, each lighting up in its own part of the cycle.
    const int sparkle[4][3] = {{4, 5, 0}, {26, 6, 2}, {27, 24, 4}, {4, 25, 6}};
    for (int i = 0; i < 8; ++i) {
        Canvas c(p.Width, p.Height);
        // Eight steps of Pi / 4 make one full sine wave, so frame 7 leads back into frame 0. The
        // peak is at frame 2, the lowest point at frame 6.
        const double breath = std::sin(i * Pi / 4);
        // Long rays behind the star grow and shrink with its breathing.
        const double ray = 12.5 + 2.0 * breath;
        c.Line(cx - 0.5, cy - ray, cx - 0.5, cy + ray - 1, glow);
        c.Line(cx - ray, cy - 0.5, cx + ray - 1, cy - 0.5, glow);
        // 0.7 is roughly the cosine of 45 degrees: the diagonals are five pixels shorter than the
        // straight rays, and d is their share in x and in y.
        const double d = (ray - 5) * 0.7;
        if (i % 2 == 0) {
            c.Line(cx - d, cy - d, cx + d - 1, cy + d - 1, glow);
            c.Line(cx + d - 1, cy - d, cx - d, cy + d - 1, glow);
        }
        c.Set(static_cast<int>(cx), static_cast<int>(cy - ray), white);
        c.Set(static_cast<int>(cx - ray), static_cast<int>(cy), white);
        DrawStar(c, cx - 0.5, cy + 0.5, 8.6 + 0.6 * breath, 3.7 + 0.2 * breath, star, 0.04 * breath);
        for (const auto& s : sparkle) {
            // Frames since this sparkle's start; adding 8 keeps the remainder from going negative.
            // A sparkle starting at 6 has age 0 in frame 6, 1 in frame 7 and 2 in frame 0: a plus,
            // a long cross, then a dot. DrawTwinkle colours the dot with its ray argument, so glow
            // is passed there to let it fade.
            const int age = (i - s[2] + 8) % 8;
            if (age < 3)
                DrawTwinkle(c, s[0], s[1], age == 1 ? 2 : (age == 0 ? 1 : 0), white, age == 2 ? glow : gold.Light);
        }
        p.Frames.push_back(MakeFrame(c, 16, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

namespace {

// A teardrop flame: round below, pointed above, its tip leaning by lean pixels.
void DrawFlame(Canvas& c, double cx, double top, double bottom, double halfWidth, double lean, std::uint8_t outer,
               std::uint8_t inner, std::uint8_t core) {
    c.Paint([&](int x, int y) {
        // Height within the flame at the pixel's centre, 0 at the tip and 1 at the base. bottom
        // must be greater than top, or the division fails.
        const double t = (y + 0.5 - top) / (bottom - top);
        if (t < 0 || t > 1) return -1;
        // The width grows from the tip, and below t = 0.7 an elliptic factor closes it to zero at
        // the base. With a half width of 2.6 it is about 1.72 at t = 0.5 and 2.04 at t = 0.85. The
        // max keeps rounding near t = 1 from putting a negative number under the root.
        double hw = halfWidth * std::pow(t, 0.6);
        if (t > 0.7) hw *= std::sqrt(std::max(0.0, 1 - std::pow((t - 0.7) / 0.3, 2)));
        // The square keeps the base on the wick while the tip takes the full lean; halfway down
        // only a quarter of it is left.
        const double mid = cx + lean * (1 - t) * (1 - t);
        const double u = std::fabs(x + 0.5 - mid);
        if (u > hw + 0.15) return -1;
        if (t > 0.55 && u < hw * 0.45) return int(core);
        if (t > 0.25 && u < hw * 0.7) return int(inner);
        return int(outer);
    });
}

}  // namespace

Picture DrawBild2() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x241018);
    const Ramp wax{line, pal.Add(0x7A1020), pal.Add(0xC02232), pal.Add(0xE85A5A), pal.Add(0xFFB0A0)};
    const Ramp brass{line, pal.Add(0x6A4A14), pal.Add(0xB8862A), pal.Add(0xE8C45A), pal.Add(0xFFF0B0)};
    const Ramp leaf{pal.Add(0x0C2A14), pal.Add(0x1E5A2A), pal.Add(0x2E8A3A), pal.Add(0x5AB85A), Clear};
    const std::uint8_t berry = pal.Add(0xE02828);
    const std::uint8_t wick = pal.Add(0x2A1A14);
    const std::uint8_t flameOuter = pal.Add(0xF08A1E);
    const std::uint8_t flameInner = pal.Add(0xFFD23C);
    const std::uint8_t flameCore = pal.Add(0xFFFBE0);
    // Warm, dim glows: the candle stands in a window in front of a dark room.
    const std::uint8_t glowFar = pal.Add(0x4A3030);
    const std::uint8_t glowNear = pal.Add(0x6E4838);
    pal.PadTo(32);

    Picture p{"Bild2", 21, 32, 0, {}, {}};
    Canvas base(p.Width, p.Height);
    // Candle body with a drip on the left and the light falling from the left.
    Canvas body(p.Width, p.Height);
    body.Rect(7, 13, 13, 27, wax.Mid);
    // The bright column is x = 8, one in from the edge. The drip is added after this pass, which
    // would otherwise repaint it.
    body.Paint([&](int x, int y) {
        if (body.Get(x, y) == Clear) return -1;
        if (x == 7 || x == 8) return int(x == 7 ? wax.Mid : wax.Light);
        if (x >= 12) return int(wax.Dark);
        return -1;
    });
    body.HLine(7, 13, 13, wax.Light);
    body.Set(9, 13, wax.Spot);
    body.Rect(7, 14, 7, 17, wax.Light);  // drip
    body.Set(7, 18, wax.Light);
    body.Set(11, 14, wax.Light);
    body.Set(11, 15, wax.Light);
    body.Outline(line);
    // Brass dish.
    Canvas dish(p.Width, p.Height);
    dish.Ellipse(10.5, 28.5, 9.0, 2.2, brass.Mid);
    dish.Paint([&](int x, int y) {
        if (dish.Get(x, y) == Clear) return -1;
        if (y >= 29) return int(brass.Dark);
        if (x < 6) return int(brass.Light);
        return -1;
    });
    dish.Set(4, 28, brass.Spot);
    dish.Outline(line);
    // Holly at the foot of the candle.
    Canvas holly(p.Width, p.Height);
    holly.Ellipse(4.0, 26.0, 3.6, 1.6, leaf.Mid);
    holly.Ellipse(17.0, 26.0, 3.6, 1.6, leaf.Mid);
    holly.Set(2, 25, leaf.Light);
    holly.Set(3, 25, leaf.Light);
    holly.Set(16, 25, leaf.Light);
    holly.Set(18, 27, leaf.Dark);
    holly.Set(5, 27, leaf.Dark);
    holly.Outline(leaf.Line);
    holly.Disc(6.5, 25.5, 1.0, berry);
    holly.Disc(14.5, 25.5, 1.0, berry);
    holly.Set(6, 25, wax.Spot);
    holly.Set(14, 25, wax.Spot);

    // Calm first, then three flickers: (top, half width, lean).
    const double flames[4][3] = {{3.0, 2.6, 0.0}, {5.0, 2.9, -2.0}, {2.0, 2.3, 0.6}, {4.0, 2.7, 1.8}};
    const int delays[4] = {100, 20, 20, 20};
    for (int i = 0; i < 4; ++i) {
        Canvas c(p.Width, p.Height);
        // A taller flame gives a wider glow: radius 6.5 for a top of 2, but 5.3 for a top of 5.
        const double glowR = 6.5 - (flames[i][0] - 2) * 0.4;
        c.Ellipse(10.5, 8.5, glowR, glowR + 1.5, glowFar);
        c.Ellipse(10.5 + flames[i][2] * 0.3, 9.0, glowR - 2.2, glowR - 1.0, glowNear);
        c.Blit(dish, 0, 0);
        c.Blit(body, 0, 0);
        c.Blit(holly, 0, 0);
        // The flame ends at 11.8 and covers the wick on row 11, so row 12 stays visible between
        // flame and wax.
        c.VLine(10, 11, 12, wick);
        DrawFlame(c, 10.5, flames[i][0], 11.8, flames[i][1], flames[i][2], flameOuter, flameInner, flameCore);
        p.Frames.push_back(MakeFrame(c, delays[i], 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild11() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x0A1A12);
    const Ramp needles{line, pal.Add(0x1C5230), pal.Add(0x2A7A3E), pal.Add(0x48A452), Clear};
    const std::uint8_t snow = pal.Add(0xEEF4FF);
    const Ramp trunk{line, pal.Add(0x4E2E14), pal.Add(0x7A4A22), Clear, Clear};
    const Ramp gold{pal.Add(0x5A3A08), pal.Add(0xC88A18), pal.Add(0xF2C43A), pal.Add(0xFFF4B0), Clear};
    const std::uint8_t bulbs[4] = {pal.Add(0xFF4646), pal.Add(0xFFE040), pal.Add(0x58A8FF), pal.Add(0xFF70D0)};
    pal.PadTo(16);

    Picture p{"Bild11", 41, 55, 232, {}, {}};
    const TreeShape tree{9, 47, 20.5, 17.5, 4};
    // The tree is drawn once and copied into each frame. The bulb positions are also worked out
    // once, so only colours change from frame to frame.
    Canvas scene(p.Width, p.Height);
    DrawFir(scene, tree, needles, snow, trunk);
    // Bulbs along four swags across the tree.
    std::vector<std::pair<int, int>> spots;
    for (int k = 0; k < 5; ++k) {
        const int y0 = 16 + k * 7;
        for (int x = 4; x < 37; x += 4) {
            // The square makes each row hang lower towards the sides: 0 rows at x = 20, but 4 at x
            // = 4, where 3.78 is rounded up.
            const int y = y0 + static_cast<int>(std::round(std::pow((x - 20.5) / 12.0, 2) * 2.0)) - (k % 2);
            if (InsideFir(tree, x + 0.5, y + 0.5) && InsideFir(tree, x + 1.5, y + 0.5) &&
                InsideFir(tree, x - 0.5, y + 0.5) && scene.Get(x, y) != snow)
                spots.emplace_back(x + (k % 2) * 2, y);
        }
    }
    for (int i = 0; i < 4; ++i) {
        Canvas c = scene;
        DrawStar(c, 20.5, 6.5, 5.6, 2.4, Ramp{gold.Line, gold.Dark, gold.Mid, gold.Light, i % 2 ? gold.Light : snow});
        for (size_t b = 0; b < spots.size(); ++b) {
            const auto [x, y] = spots[b];
            // Each bulb moves on one colour per frame and is back at its first after four frames.
            // Neighbours in the list always differ, so the colours appear to run along the rows.
            c.Set(x, y, bulbs[(b + i) % 4]);
        }
        p.Frames.push_back(MakeFrame(c, 10, 0));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

}  // namespace art
