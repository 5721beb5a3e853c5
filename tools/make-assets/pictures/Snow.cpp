// Snow pictures: the shaken snow globe, the growing ice crystal, tumbling snowflakes.
#include <algorithm>
#include <cmath>

#include "tools/make-assets/pictures/Drawings.h"

namespace art {

Picture DrawBild14() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x10142A);
    const std::uint8_t glass = pal.Add(0x2A3E78);
    const std::uint8_t glassDeep = pal.Add(0x1E2C5C);
    const std::uint8_t glassLight = pal.Add(0x9CC4F0);
    const std::uint8_t snow = pal.Add(0xF4F8FF);
    const std::uint8_t snowShade = pal.Add(0xB8C8E8);
    const Ramp needles{line, pal.Add(0x1C5230), pal.Add(0x2A7A3E), pal.Add(0x48A452), Clear};
    const Ramp wood{line, pal.Add(0x5A1A1A), pal.Add(0x9A2A2A), pal.Add(0xD05040), Clear};
    const std::uint8_t gold = pal.Add(0xF2C43A);
    const std::uint8_t lamp = pal.Add(0xFFE07A);
    const std::uint8_t trunk = pal.Add(0x6A4020);
    pal.PadTo(16);

    Picture p{"Bild14", 32, 32, 0, {}, {}};
    const double cy = 13.5;
    const double r = 12;
    // Flakes: where they float after the shake, and how fast each settles. The swirl
    // carries them round the tree while they sink.
    Seeded rnd(14);
    struct Flake {
        double X, Y, Speed;
        bool Big;
    };
    std::vector<Flake> flakes;
    while (flakes.size() < 26) {
        const double x = 16 - 10 + rnd.Below(21);
        const double y = cy - 10 + rnd.Below(17);
        const bool big = rnd.Below(3) == 0;
        if (std::hypot(x + 0.5 - 16, y + 0.5 - cy) < r - 1.5) flakes.push_back({x, y, 0.6 + rnd.Below(10) / 10.0, big});
    }
    const int shake[8] = {0, -2, 2, -1, 1, 0, 0, 0};
    const int delays[8] = {55, 15, 15, 15, 15, 15, 15, 15};
    for (int i = 0; i < 8; ++i) {
        const double ox = 16 + shake[i];
        Canvas c(p.Width, p.Height);
        Canvas g(p.Width, p.Height);
        g.Disc(ox, cy, r, glass);
        // The water deepens towards the lower right, away from the light.
        g.Paint([&](int x, int y) {
            const double dx = x + 0.5 - ox;
            const double dy = y + 0.5 - cy;
            return std::hypot(dx, dy) > r - 3 && dx + dy > 4 && g.Get(x, y) == glass ? int(glassDeep) : -1;
        });
        // Snow ground inside the globe; it is thinner while the snow is up in the water.
        const double ground = (i == 0 || i >= 6) ? 19.5 : 20.5;
        auto surface = [&](double x) { return ground - 1.2 * std::cos((x - ox) / 4.0); };
        g.Paint([&](int x, int y) {
            if (g.Get(x, y) == Clear) return -1;
            if (y + 0.5 > surface(x + 0.5)) return int(y + 0.5 > surface(x + 0.5) + 1.5 ? snowShade : snow);
            return -1;
        });
        // A little red house with a lit window on the left, the fir on the right.
        const int hx = static_cast<int>(ox) - 9;
        g.Rect(hx, 14, hx + 6, 18, wood.Mid);
        g.Rect(hx + 4, 14, hx + 6, 18, wood.Dark);
        g.Polygon({{hx - 1.0, 14.5}, {hx + 3.5, 9.5}, {hx + 8.0, 14.5}}, snow);
        g.HLine(hx, hx + 6, 14, snowShade);
        g.VLine(hx + 5, 10, 11, wood.Dark);
        g.Rect(hx + 1, 15, hx + 2, 16, lamp);
        g.Rect(hx + 4, 16, hx + 5, 18, line);
        g.Paint([&](int x, int y) {
            return x >= hx - 1 && x <= hx + 7 && y == 18 && y + 0.5 > surface(x + 0.5) - 1 ? int(snow) : -1;
        });
        DrawFir(g, TreeShape{5, 17, ox + 4.5, 5, 3}, needles, snow, Ramp{line, trunk, trunk, trunk, Clear});
        g.Set(static_cast<int>(ox + 4.5), 4, gold);
        for (const Flake& f : flakes) {
            if (i == 0) break;
            const double t = (i - 1) / 6.0;
            const double sink = std::min(f.Y + t * 13 * f.Speed, ground - 1.0);
            const double swirl = std::sin(t * 4 + f.X) * 2.2 * (1 - t);
            const int fx = static_cast<int>(std::floor(f.X + swirl + shake[i] * 0.5));
            const int fy = static_cast<int>(std::floor(sink));
            if (g.Get(fx, fy) == Clear || sink >= ground - 1.0) continue;
            g.Set(fx, fy, snow);
            if (f.Big && i <= 4) g.Set(fx + 1, fy, snowShade);
        }
        // The glass: a bright arc on the upper left, a small glint on the lower right.
        g.Paint([&](int x, int y) {
            const double dx = x + 0.5 - ox;
            const double dy = y + 0.5 - cy;
            const double d = std::hypot(dx, dy);
            if (d > r || d < r - 2.2) return -1;
            const double a = std::atan2(dy, dx);
            if (a > -2.8 && a < -1.8) return int(glassLight);
            if (d > r - 1.3 && a > 0.45 && a < 0.75) return int(glassLight);
            return -1;
        });
        g.Set(static_cast<int>(ox) - 6, static_cast<int>(cy) - 5, glassLight);
        // Wooden base with a gold band and a little plaque, in front of the globe's foot.
        Canvas b(p.Width, p.Height);
        b.Polygon({{ox - 9, 22}, {ox + 9, 22}, {ox + 11, 29}, {ox - 11, 29}}, wood.Mid);
        b.Paint([&](int x, int y) { return b.Get(x, y) != Clear && x + 0.5 > ox + 4 ? int(wood.Dark) : -1; });
        b.HLine(static_cast<int>(ox - 8), static_cast<int>(ox + 7), 22, wood.Light);
        b.HLine(static_cast<int>(ox - 10), static_cast<int>(ox + 9), 27, gold);
        b.Rect(static_cast<int>(ox - 2), 24, static_cast<int>(ox + 1), 25, gold);
        c.Blit(g, 0, 0);
        c.Blit(b, 0, 0);
        c.Outline(line);
        p.Frames.push_back(MakeFrame(c, delays[i], 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild17() {
    Palette pal;
    const std::uint8_t edge = pal.Add(0x1A2C66);
    const std::uint8_t deep = pal.Add(0x3A5CA8);
    const std::uint8_t mid = pal.Add(0x5E92DC);
    const std::uint8_t ice = pal.Add(0x8CC8F8);
    const std::uint8_t pale = pal.Add(0xC8E4FF);
    const std::uint8_t white = pal.Add(0xFFFFFF);
    const std::uint8_t glint = pal.Add(0xFFF6C8);
    pal.PadTo(16);

    Picture p{"Bild17", 32, 32, 0, {}, {}};
    const double cx = 15.5;
    const double cy = 15.5;
    const double full = 14;
    auto hexagon = [&](double radius, double turn) {
        std::vector<Point> pts;
        for (int k = 0; k < 6; ++k) {
            const double a = turn + k * Pi / 3;
            pts.push_back({cx + std::cos(a) * radius, cy + std::sin(a) * radius});
        }
        return pts;
    };
    for (int i = 0; i < 32; ++i) {
        const double g = std::min(1.0, (i + 1) / 30.0);
        const double ease = 1 - (1 - g) * (1 - g);
        const double len = 1.5 + (full - 1.5) * ease;
        Canvas c(p.Width, p.Height);
        // The crystal starts as a hexagonal plate; its arms grow from the corners.
        const double plate = 1.8 + 2.2 * std::min(1.0, g * 3);
        c.Polygon(hexagon(plate, -Pi / 2), deep);
        c.Polygon(hexagon(plate - 0.9, -Pi / 2), mid);
        for (int arm = 0; arm < 6; ++arm) {
            const double a = -Pi / 2 + arm * Pi / 3;
            const double ca = std::cos(a);
            const double sa = std::sin(a);
            const double nx = -sa;
            const double ny = ca;
            // The arm's body: a thin blade, widest near the plate.
            if (len > plate) {
                const double w = 0.6 + 0.3 * ease;
                c.Polygon({{cx + ca * plate + nx * w, cy + sa * plate + ny * w},
                           {cx + ca * len, cy + sa * len},
                           {cx + ca * plate - nx * w, cy + sa * plate - ny * w}},
                          ice);
            }
            // Side branches appear as the arm grows past them, grow themselves, and the
            // long ones put out twigs of their own.
            const double at[3] = {0.34, 0.6, 0.84};
            const double longest[3] = {4.4, 3.0, 1.8};
            for (int k = 0; k < 3; ++k) {
                const double from = at[k] * full;
                const double reach = std::min(len - from, longest[k]);
                if (reach <= 0) continue;
                const double bx = cx + ca * from;
                const double by = cy + sa * from;
                for (const double side : {-1.0, 1.0}) {
                    const double ba = a + side * Pi / 3;
                    const double ex = bx + std::cos(ba) * reach;
                    const double ey = by + std::sin(ba) * reach;
                    c.Line(bx, by, ex, ey, k == 0 ? ice : pale);
                    if (k == 0 && reach > 2.5) {
                        const double tx = bx + std::cos(ba) * 2.2;
                        const double ty = by + std::sin(ba) * 2.2;
                        c.Line(tx, ty, tx + std::cos(a) * 1.6, ty + std::sin(a) * 1.6, pale);
                    }
                }
            }
            // The rib down the middle of the arm, white at the growing tip.
            c.Line(cx + ca * plate, cy + sa * plate, cx + ca * (len - 1), cy + sa * (len - 1), pale);
            c.Set(static_cast<int>(std::floor(cx + ca * len)), static_cast<int>(std::floor(cy + sa * len)), white);
            // A small plate caps each finished arm.
            if (g > 0.85) {
                const double tx = cx + ca * (full - 1.2);
                const double ty = cy + sa * (full - 1.2);
                c.Set(static_cast<int>(std::floor(tx + nx)), static_cast<int>(std::floor(ty + ny)), pale);
                c.Set(static_cast<int>(std::floor(tx - nx)), static_cast<int>(std::floor(ty - ny)), pale);
            }
        }
        // Facets of the plate: an inner hexagon and the ridges to its corners.
        c.Polygon(hexagon(plate * 0.55, -Pi / 2), ice);
        for (int k = 0; k < 6; ++k) {
            const double a = -Pi / 6 + k * Pi / 3;
            c.Line(cx, cy, cx + std::cos(a) * (plate - 0.6), cy + std::sin(a) * (plate - 0.6), pale);
        }
        c.Disc(cx, cy, 0.9 + 0.5 * ease, white);
        // A dark rim only round the plate, where the crystal is thickest.
        c.Paint([&](int x, int y) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            return c.Get(x, y) == Clear && d < plate + 1.2 ? int(edge) : -1;
        });
        // The finished crystal glitters: two resting frames with different tips lit.
        if (i >= 30) {
            for (int arm = (i == 30 ? 0 : 1); arm < 6; arm += 2) {
                const double a = -Pi / 2 + arm * Pi / 3;
                DrawTwinkle(c, static_cast<int>(std::floor(cx + std::cos(a) * full)),
                            static_cast<int>(std::floor(cy + std::sin(a) * full)), 2, white, glint);
            }
        } else if (i > 6 && i % 5 == 2) {
            // While it grows, now and then a tip catches the light.
            const double a = -Pi / 2 + (i / 5 % 6) * Pi / 3;
            DrawTwinkle(c, static_cast<int>(std::floor(cx + std::cos(a) * len)),
                        static_cast<int>(std::floor(cy + std::sin(a) * len)), 1, white, glint);
        }
        p.Frames.push_back(MakeFrame(c, i < 30 ? 7 : 200, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

namespace {

// Three kinds of big flake, each six-fold, so a sixth of a turn brings it back to itself.
void DrawFernFlake(Canvas& c, double x, double y, double size, double angle, std::uint8_t body, std::uint8_t tip) {
    for (int arm = 0; arm < 6; ++arm) {
        const double a = angle + arm * Pi / 3;
        c.Line(x, y, x + std::cos(a) * size, y + std::sin(a) * size, body);
        for (const double at : {0.4, 0.7}) {
            const double bx = x + std::cos(a) * size * at;
            const double by = y + std::sin(a) * size * at;
            const double bl = size * (1 - at) * 0.8;
            for (const double side : {-1.0, 1.0})
                c.Line(bx, by, bx + std::cos(a + side * 0.9) * bl, by + std::sin(a + side * 0.9) * bl, body);
        }
        c.Set(static_cast<int>(std::floor(x + std::cos(a) * size)),
              static_cast<int>(std::floor(y + std::sin(a) * size)), tip);
    }
}

void DrawPlateFlake(Canvas& c, double x, double y, double size, double angle, std::uint8_t body, std::uint8_t rib,
                    std::uint8_t tip) {
    std::vector<Point> pts;
    for (int k = 0; k < 6; ++k) {
        const double a = angle + k * Pi / 3;
        pts.push_back({x + std::cos(a) * size, y + std::sin(a) * size});
    }
    c.Polygon(pts, body);
    for (int k = 0; k < 6; ++k) {
        const double a = angle + k * Pi / 3;
        c.Line(x, y, x + std::cos(a) * (size + 1.5), y + std::sin(a) * (size + 1.5), rib);
        c.Set(static_cast<int>(std::floor(x + std::cos(a) * (size + 1.5))),
              static_cast<int>(std::floor(y + std::sin(a) * (size + 1.5))), tip);
    }
}

}  // namespace

Picture DrawBild18() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x1A2E68);
    const std::uint8_t white = pal.Add(0xFFFFFF);
    const std::uint8_t ice = pal.Add(0xA8D4FF);
    const std::uint8_t small = pal.Add(0xC8DCF8);
    const std::uint8_t faint = pal.Add(0x6C86C8);
    const std::uint8_t deep = pal.Add(0x7CA8E8);
    const std::uint8_t far = pal.Add(0x4C64A8);
    const std::uint8_t glint = pal.Add(0xFFF6C8);
    const std::uint8_t plate = pal.Add(0xDCEEFF);
    pal.PadTo(128);

    Picture p{"Bild18", 41, 58, 10000, {}, {}};
    // Every layer comes back to where it started after the 14 frames: the far snow
    // falls half the height, the small flakes the whole height, the big ones a little
    // more, so the near flakes fall fastest.
    struct Small {
        double X, Y, Size, Phase;
    };
    Seeded rnd(16);
    std::vector<Small> smalls;
    for (int k = 0; k < 6; ++k)
        smalls.push_back({3.0 + rnd.Below(35), static_cast<double>(k * 58 / 6 + rnd.Below(6)), 2.5 + rnd.Below(2),
                          rnd.Below(60) / 10.0});
    for (int i = 0; i < 14; ++i) {
        Canvas c(p.Width, p.Height);
        DrawSnowfall(c, 18, 10, 29, static_cast<int>(std::lround(i * 29.0 / 14)), faint, far, 1, 0, 39, 57);
        DrawSnowfall(c, 19, 8, 58, static_cast<int>(std::lround(i * 58.0 / 14)), small, faint, 1, 0, 39, 57);
        for (const Small& s : smalls) {
            const double t = i / 14.0;
            for (const double wrap : {-58.0, 0.0, 58.0}) {
                const double y = std::fmod(s.Y + t * 58, 58.0) + wrap;
                const double x = s.X + 1.5 * std::sin(2 * Pi * t + s.Phase);
                Canvas f(p.Width, p.Height);
                DrawSnowflake(f, x, y, s.Size, t * Pi / 3 + s.Phase, deep, false);
                f.Set(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), small);
                c.Blit(f, 0, 0);
            }
        }
        // Three big flakes, a third of a cycle apart, sway as they fall and turn a sixth of a turn.
        for (int k = 0; k < 3; ++k) {
            const double t = std::fmod(i / 14.0 + k / 3.0, 1.0);
            const double y = -10 + t * 78;
            const double x = (k == 0 ? 12 : k == 1 ? 29 : 19) + 5 * std::sin(2 * Pi * t + k * 2);
            const double angle = t * Pi / 3 * (k == 1 ? -1 : 1);
            Canvas f(p.Width, p.Height);
            if (k == 0) {
                DrawSnowflake(f, x, y, 7.5, angle, ice);
                f.Disc(x, y, 1.6, white);
                for (int arm = 0; arm < 6; ++arm) {
                    const double a = angle + arm * Pi / 3;
                    f.Set(static_cast<int>(std::floor(x + std::cos(a) * 7.5)),
                          static_cast<int>(std::floor(y + std::sin(a) * 7.5)), white);
                }
            } else if (k == 1) {
                DrawFernFlake(f, x, y, 6.5, angle, ice, white);
                f.Disc(x, y, 1.2, white);
            } else {
                DrawPlateFlake(f, x, y, 3.2, angle, plate, ice, white);
                f.Disc(x, y, 0.8, white);
            }
            f.Outline(line);
            c.Blit(f, 0, 0);
            // Now and then a big flake catches the light.
            if ((i + k * 5) % 7 == 0)
                DrawTwinkle(c, static_cast<int>(std::floor(x - 2)), static_cast<int>(std::floor(y - 2)), 1, white,
                            glint);
        }
        p.Frames.push_back(MakeFrame(c, 5, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

}  // namespace art
