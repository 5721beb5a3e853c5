// Snow pictures: the shaken snow globe, the growing ice crystal, tumbling snowflakes.
#include <algorithm>
#include <cmath>

#include "tools/make-assets/pictures/Drawings.h"

namespace art {

Picture DrawBild14() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x10142A);
    const std::uint8_t glass = pal.Add(0x2A3E78);
    const std::uint8_t glassLight = pal.Add(0x9CC4F0);
    const std::uint8_t snow = pal.Add(0xF4F8FF);
    const std::uint8_t snowShade = pal.Add(0xB8C8E8);
    const Ramp needles{line, pal.Add(0x1C5230), pal.Add(0x2A7A3E), pal.Add(0x48A452), Clear};
    const Ramp wood{line, pal.Add(0x5A1A1A), pal.Add(0x9A2A2A), pal.Add(0xD05040), Clear};
    const std::uint8_t gold = pal.Add(0xF2C43A);
    const std::uint8_t trunk = pal.Add(0x6A4020);
    pal.PadTo(16);

    Picture p{"Bild14", 32, 32, 0, {}, {}};
    const double cx = 16;
    const double cy = 14;
    const double r = 12.5;
    // Flakes: where they float after the shake, and how fast each settles.
    Seeded rnd(14);
    struct Flake {
        double X, Y, Speed;
    };
    std::vector<Flake> flakes;
    while (flakes.size() < 16) {
        const double x = cx - 10 + rnd.Below(21);
        const double y = cy - 10 + rnd.Below(16);
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r - 2) flakes.push_back({x, y, 0.9 + rnd.Below(10) / 10.0});
    }
    const int shake[8] = {0, -2, 2, -1, 1, 0, 0, 0};
    const int delays[8] = {55, 15, 15, 15, 15, 15, 15, 15};
    for (int i = 0; i < 8; ++i) {
        const double ox = cx + shake[i];
        Canvas c(p.Width, p.Height);
        Canvas g(p.Width, p.Height);
        g.Disc(ox, cy, r, glass);
        // Snow ground inside the globe; it is thinner while the snow is up in the water.
        const double ground = (i == 0 || i >= 6) ? 20.5 : 21.5;
        g.Paint([&](int x, int y) {
            if (g.Get(x, y) != glass) return -1;
            const double surface = ground - 1.2 * std::cos((x - ox) / 4.0);
            if (y + 0.5 > surface) return int(y + 0.5 > surface + 1.5 ? snowShade : snow);
            return -1;
        });
        DrawFir(g, TreeShape{static_cast<int>(cy - 8), 17, ox - 0.5, 5.5, 3}, needles, snow,
                Ramp{line, trunk, trunk, trunk, Clear});
        g.Set(static_cast<int>(ox - 0.5), static_cast<int>(cy - 9), gold);
        for (const Flake& f : flakes) {
            if (i == 0) break;
            const double y = std::min(f.Y + (i - 1) * 2.2 * f.Speed, ground - 1.0);
            const int fx = static_cast<int>(f.X + shake[i] * 0.5);
            if (g.Get(fx, static_cast<int>(y)) != Clear && y < ground - 1.0) g.Set(fx, static_cast<int>(y), snow);
        }
        // The glass: a highlight arc on the upper left.
        g.Paint([&](int x, int y) {
            const double dx = x + 0.5 - ox;
            const double dy = y + 0.5 - cy;
            const double d = std::hypot(dx, dy);
            if (d > r || d < r - 2.2) return -1;
            const double a = std::atan2(dy, dx);
            if (a > -2.7 && a < -1.9) return int(glassLight);
            return -1;
        });
        g.Outline(line);
        // Wooden base.
        Canvas b(p.Width, p.Height);
        b.Polygon({{cx - 9, 23}, {cx + 9, 23}, {cx + 11, 29}, {cx - 11, 29}}, wood.Mid);
        b.HLine(static_cast<int>(cx - 9), static_cast<int>(cx + 8), 23, wood.Light);
        b.Rect(static_cast<int>(cx + 4), 24, static_cast<int>(cx + 10), 28, wood.Dark);
        b.HLine(static_cast<int>(cx - 10), static_cast<int>(cx + 9), 26, gold);
        b.Outline(line);
        c.Blit(b, 0, 0);
        c.Blit(g, 0, 0);
        p.Frames.push_back(MakeFrame(c, delays[i], 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild17() {
    Palette pal;
    const std::uint8_t deep = pal.Add(0x3A5CA8);
    const std::uint8_t ice = pal.Add(0x8CC8F8);
    const std::uint8_t white = pal.Add(0xFFFFFF);
    const std::uint8_t pale = pal.Add(0xC8E4FF);
    pal.PadTo(16);

    Picture p{"Bild17", 32, 32, 0, {}, {}};
    const double cx = 15.5;
    const double cy = 15.5;
    for (int i = 0; i < 32; ++i) {
        const double g = std::min(1.0, (i + 1) / 30.0);
        const double ease = 1 - (1 - g) * (1 - g);
        const double len = 1.5 + 12.5 * ease;
        Canvas c(p.Width, p.Height);
        // A soft body first, the bright ribs over it.
        for (int arm = 0; arm < 6; ++arm) {
            const double a = -Pi / 2 + arm * Pi / 3;
            const double ca = std::cos(a);
            const double sa = std::sin(a);
            c.Line(cx + ca, cy + sa, cx + ca * len, cy + sa * len, ice);
            // Side branches appear as the arm grows past them, and grow themselves.
            for (const double at : {0.35, 0.62, 0.85}) {
                const double reach = len - at * 14;
                if (reach <= 0) continue;
                const double bl = std::min(reach, (1 - at) * 6 + 1);
                const double bx = cx + ca * at * 14;
                const double by = cy + sa * at * 14;
                for (const double side : {-1.0, 1.0}) {
                    const double ba = a + side * Pi / 3;
                    c.Line(bx, by, bx + std::cos(ba) * bl, by + std::sin(ba) * bl, pale);
                }
            }
            c.Set(static_cast<int>(std::floor(cx + ca * len)), static_cast<int>(std::floor(cy + sa * len)), white);
        }
        c.Disc(cx, cy, 1.6 + ease, deep);
        c.Disc(cx, cy, 0.9 + ease * 0.6, white);
        // The finished crystal glitters: two resting frames with different tips lit.
        if (i >= 30) {
            for (int arm = (i == 30 ? 0 : 1); arm < 6; arm += 2) {
                const double a = -Pi / 2 + arm * Pi / 3;
                DrawTwinkle(c, static_cast<int>(std::floor(cx + std::cos(a) * 14)),
                            static_cast<int>(std::floor(cy + std::sin(a) * 14)), 1, white, pale);
            }
        }
        p.Frames.push_back(MakeFrame(c, i < 30 ? 7 : 200, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild18() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x1A2E68);
    const std::uint8_t white = pal.Add(0xFFFFFF);
    const std::uint8_t ice = pal.Add(0xA8D4FF);
    const std::uint8_t small = pal.Add(0xC8DCF8);
    const std::uint8_t faint = pal.Add(0x6C86C8);
    pal.PadTo(128);

    Picture p{"Bild18", 41, 58, 10000, {}, {}};
    for (int i = 0; i < 14; ++i) {
        Canvas c(p.Width, p.Height);
        // Tiny flakes behind, falling one screen height per cycle.
        DrawSnowfall(c, 18, 14, 58, static_cast<int>(std::lround(i * 58.0 / 14)), small, faint, 1, 0, 39, 57);
        // Two big flakes, half a cycle apart, sway as they fall and turn a sixth of a turn.
        for (int k = 0; k < 2; ++k) {
            const double t = std::fmod(i / 14.0 + k * 0.5, 1.0);
            const double y = -9 + t * 76;
            const double x = (k == 0 ? 14 : 27) + 5 * std::sin(2 * Pi * t + k);
            Canvas f(p.Width, p.Height);
            const double angle = t * Pi / 3 * (k == 0 ? 1 : -1);
            DrawSnowflake(f, x, y, 7.5, angle, ice);
            f.Disc(x, y, 1.6, white);
            for (int arm = 0; arm < 6; ++arm) {
                const double a = angle + arm * Pi / 3;
                f.Set(static_cast<int>(std::floor(x + std::cos(a) * 7.5)),
                      static_cast<int>(std::floor(y + std::sin(a) * 7.5)), white);
            }
            f.Outline(line);
            c.Blit(f, 0, 0);
        }
        p.Frames.push_back(MakeFrame(c, 5, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

}  // namespace art
