// Festive scenes: reindeer, fireplace, advent wreath, sleigh, toy train, the big tree.
#include <algorithm>
#include <cmath>

#include "tools/make-assets/pictures/Drawings.h"

namespace art {

// Four frames in which the nose glow swells and fades while snow falls. The animal is drawn and
// outlined on a canvas of its own and then laid over snow and glow, so the dark outline follows
// the reindeer only.
Picture DrawBild9() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x1A0E08);
    const Ramp fur{line, pal.Add(0x6A3A1A), pal.Add(0x9A5A2A), pal.Add(0xC08048), Clear};
    const std::uint8_t belly = pal.Add(0xE8C8A0);
    const std::uint8_t antler = pal.Add(0xD8C098);
    const std::uint8_t hoof = pal.Add(0x2A1A10);
    const std::uint8_t nose = pal.Add(0xFF3030);
    const std::uint8_t glowNear = pal.Add(0x8A2A40);
    const std::uint8_t glowFar = pal.Add(0x46264C);
    const std::uint8_t eye = pal.Add(0x100808);
    const std::uint8_t collar = pal.Add(0x2A8A3A);
    const std::uint8_t bell = pal.Add(0xF2C43A);
    const std::uint8_t snow = pal.Add(0xEEF4FF);
    const std::uint8_t snowDim = pal.Add(0xA0B0D8);
    pal.PadTo(128);

    Picture p{"Bild9", 84, 99, 0, {}, {}};
    for (int i = 0; i < 4; ++i) {
        Canvas c(p.Width, p.Height);
        // Runs 0, 1, 2, 1 over the four frames, so the loop closes without a jump. The outer
        // glow's radius follows as 6, 7.5, 9, 7.5 and the inner one's as 3.5, 4.5, 5.5, 4.5.
        const double pulse = (i == 1 || i == 3) ? 1 : (i == 2 ? 2 : 0);
        DrawSnowfall(c, 9, 22, 24, i * 6, snow, snowDim, 2, 2, 78, 94);  // behind the reindeer
        c.Disc(62, 37, 6 + pulse * 1.5, glowFar);
        c.Disc(62, 37, 3.5 + pulse, glowNear);
        Canvas d(p.Width, p.Height);
        // Only frame 2 lowers the head, by one pixel. Whatever sits on the head has to add nod as
        // well, on this canvas and on c further down, or it would slip off the face; the antler
        // tips stay where they are.
        const double nod = i == 2 ? 1 : 0;
        d.Line(50, 24 + nod, 44, 10, antler);
        d.Line(44, 10, 40, 4, antler);
        d.Line(46, 14, 50, 8, antler);
        d.Line(43, 8, 46, 3, antler);
        d.Line(54, 24 + nod, 56, 10, antler);
        d.Line(56, 10, 60, 4, antler);
        d.Line(56, 14, 61, 11, antler);
        d.Ellipse(36, 60, 21, 11, fur.Mid);                                     // body
        d.Polygon({{45, 54}, {52, 34}, {60, 36}, {56, 58}}, fur.Mid);           // neck
        d.Ellipse(55, 30 + nod, 7, 6, fur.Mid);                                 // head
        d.Ellipse(60, 35 + nod, 4.5, 3.2, fur.Light);                           // muzzle
        d.Polygon({{47, 24 + nod}, {44, 21 + nod}, {50, 26 + nod}}, fur.Dark);  // ear
        for (int lx : {21, 29, 43, 51}) {
            d.Rect(lx, 66, lx + 3, 86, fur.Mid);
            d.VLine(lx + 3, 66, 86, fur.Dark);
            d.Rect(lx, 87, lx + 3, 89, hoof);
        }
        d.Polygon({{16, 54}, {11, 50}, {14, 58}}, fur.Light);  // tail
        // Shades the finished silhouette: only pixels still in the middle fur colour change, so
        // muzzle, ear, hooves and the dark leg edges keep theirs. Rows 65 to 70 between x 23 and
        // 49 become belly, and rows above 54 left of x 44 become the lit back.
        d.Paint([&](int x, int y) {
            if (d.Get(x, y) != fur.Mid) return -1;
            if (y > 64 && x > 22 && x < 50 && y < 71) return int(belly);
            if (y < 54 && x < 44) return int(fur.Light);
            return -1;
        });
        d.Outline(line);
        c.Blit(d, 0, 0);
        // Eye, nose, collar and bell go on after the outlined animal has been laid down, so they
        // get no dark line of their own.
        c.Rect(51, 29 + nod, 52, 30 + nod, eye);
        c.Disc(63.5, 35 + nod, 1.9 + (pulse > 0 ? 0.4 : 0), nose);
        c.Set(63, 34 + nod, snow);
        c.Line(47, 42, 57, 44, collar);
        c.Line(47, 43, 57, 45, collar);
        c.Disc(52, 47, 1.5, bell);
        // Disposal 2 clears the frame before the next one is shown. Without it the wide glow of
        // frame 2 would still stand around the smaller one of frame 3, whose surroundings are
        // transparent.
        p.Frames.push_back(MakeFrame(c, 20, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

// Seven frames of one fireplace. The masonry is redrawn alike each time; what moves are the
// flames, whose shapes change through sines of the frame number and whose colours change through a
// colour table per frame.
Picture DrawBild13() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x180C0C);
    const std::uint8_t brick = pal.Add(0x9A3A2A);
    const std::uint8_t brickDark = pal.Add(0x6A2418);
    const std::uint8_t mortar = pal.Add(0xC8A890);
    const std::uint8_t mantel = pal.Add(0x7A4A24);
    const std::uint8_t mantelLight = pal.Add(0xA86A34);
    const std::uint8_t hearth = pal.Add(0x281010);
    const std::uint8_t log = pal.Add(0x5A3418);
    const std::uint8_t fire[4] = {pal.Add(0xC82818), pal.Add(0xF07818), pal.Add(0xFFC830), pal.Add(0xFFF4C0)};
    const std::uint8_t sockA = pal.Add(0xD02838);
    const std::uint8_t sockB = pal.Add(0x2A8A3A);
    const std::uint8_t cuff = pal.Add(0xF4F4FF);
    const std::uint8_t glow = pal.Add(0x5A2818);
    pal.PadTo(128);

    Picture p{"Bild13", 80, 60, 0, {}, {}};
    for (int i = 0; i < 7; ++i) {
        Canvas c(p.Width, p.Height);
        c.Rect(6, 14, 73, 59, brick);
        // Courses are 4 pixels high and joints 8 apart. The start of the joints alternates by
        // course, which gives the brick bond: y 14 gives 14 / 4 = 3, odd, so joints start at x 10;
        // y 18 gives 4, even, so they start at x 6.
        for (int y = 14; y <= 59; y += 4) {
            c.HLine(6, 73, y, mortar);
            for (int x = 6 + ((y / 4) % 2) * 4; x <= 73; x += 8) c.VLine(x, y, y + 3, mortar);
        }
        c.Rect(2, 8, 77, 13, mantel);
        c.HLine(2, 77, 8, mantelLight);
        c.Rect(22, 28, 57, 59, hearth);
        c.Disc(39.5, 28, 17.5, hearth);
        c.Rect(22, 28, 57, 59, hearth);
        // Looking two pixels to either side makes the dark band two pixels wide. Only brick pixels
        // are tested, so the mortar lines run on through it.
        c.Paint([&](int x, int y) {  // the hearth's rim darkens the bricks next to it
            if (c.Get(x, y) == brick && (c.Get(x - 2, y) == hearth || c.Get(x + 2, y) == hearth)) return int(brickDark);
            return -1;
        });
        c.Ellipse(39.5, 53, 16, 5, glow);
        // Flames: tongues of different heights that change every frame.
        for (int k = 0; k < 5; ++k) {
            // Heights swing between 5 and 17, and between 10 and 22 for the middle tongue. The
            // tallest tip therefore stays at y 32 or lower, clear of the middle stocking, whose
            // foot ends near y 28.
            const double h = 11 + 6 * std::sin(i * 1.7 + k * 2.1) + (k == 2 ? 5 : 0);
            const double x = 29 + k * 5.2;
            // Four nested triangles from dark red to near white, each narrower and lower than the
            // one before, so the order of painting matters. For a height of 11 the tips lie at 43,
            // 45.4, 47.8 and 50.3. The inner layers also lean less, which keeps the hot core near
            // the middle.
            for (int layer = 0; layer < 4; ++layer) {
                const double w = 4.2 - layer * 1.0;
                const double top = 54 - h * (1 - layer * 0.22);
                const double lean = std::sin(i * 2.3 + k) * 1.5;
                c.Polygon({{x - w, 54}, {x + w, 54}, {x + lean * (1 - layer * 0.3), top}}, fire[layer]);
            }
        }
        // The log comes after the flames so that it hides their flat bases at y 54.
        c.Rect(28, 53, 51, 56, log);
        c.HLine(28, 51, 53, mantelLight);
        // Stockings on the mantel.
        for (int k = 0; k < 3; ++k) {
            const int sx = 12 + k * 24;
            const std::uint8_t col = k == 1 ? sockB : sockA;
            c.Rect(sx, 14, sx + 6, 25, col);
            c.Ellipse(sx + 6, 25.5, 5.5, 3.0, col);
            c.Rect(sx - 1, 13, sx + 7, 16, cuff);
            c.Set(sx + 2, 20, cuff);
            c.Set(sx + 4, 22, cuff);
        }
        c.Outline(line);
        Frame f = MakeFrame(c, 15, 2);
        // Frames 1 to 6 bring their own table: the fire's colours run hotter and cooler.
        if (i > 0) {
            // The pixels keep their indices and only the table behind them changes. Cutting it to
            // 32 entries is possible as long as every index used in this picture stays below 32;
            // keep that in mind when adding colours.
            f.LocalColors = pal.Colors;
            f.LocalColors.resize(32);
            // Heat lies between 0.7 and 1.0. Red is scaled by 0.3 + 0.75 * heat, from 0.825 to
            // 1.05, so it fades less than green and blue and a cooler fire looks redder: at 0.7
            // the colour 255, 200, 48 becomes 210, 140, 33. The upper limit matters for red, since
            // 255 * 1.05 would not fit a byte. The innermost flame colour is left alone.
            const double heat = 0.85 + 0.15 * std::sin(i * 2.2);
            for (std::uint8_t idx : {fire[0], fire[1], fire[2], glow}) {
                Rgb& col = f.LocalColors[idx];
                col = Rgb{static_cast<std::uint8_t>(std::min(255.0, col.R * (0.3 + 0.75 * heat))),
                          static_cast<std::uint8_t>(std::min(255.0, col.G * heat)),
                          static_cast<std::uint8_t>(std::min(255.0, col.B * heat))};
            }
        }
        p.Frames.push_back(std::move(f));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

namespace {

// Draws a flame standing on base and centred on x. Only the tip moves with lean, and the inner
// tongue follows by half at 0.55 of the height, so the flame bends instead of sliding off its
// wick. The outer sides rise straight for 2 pixels, so height has to be more than that; the caller
// passes 5.5 to 8.5.
void CandleFlame(Canvas& c, double x, double base, double lean, double height, std::uint8_t outer, std::uint8_t inner) {
    c.Polygon({{x - 1.6, base}, {x + 1.6, base}, {x + 1.6, base - 2}, {x + lean, base - height}, {x - 1.6, base - 2}},
              outer);
    c.Polygon({{x - 0.7, base}, {x + 0.7, base}, {x + lean * 0.5, base - height * 0.55}}, inner);
}

}  // namespace

// Five frames in which only the flames move. The scene is built from back to front: rear of the
// wreath, candles, flames, front of the wreath, then berries and bow. Each layer has its own
// canvas, so each gets its own outline before it is laid on the others.
Picture DrawBild20() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x0A1A10);
    const Ramp fir{line, pal.Add(0x1C5230), pal.Add(0x2A7A3E), pal.Add(0x48A452), Clear};
    const Ramp wax{line, pal.Add(0x8A1020), pal.Add(0xC8202E), pal.Add(0xEC5A5A), Clear};
    const std::uint8_t berry = pal.Add(0xFF4040);
    const std::uint8_t gold = pal.Add(0xF2C43A);
    const std::uint8_t flameOuter = pal.Add(0xF89020);
    const std::uint8_t flameInner = pal.Add(0xFFF0A0);
    const std::uint8_t glow = pal.Add(0xF8C870);
    pal.PadTo(16);

    Picture p{"Bild20", 69, 73, 0, {}, {}};
    for (int i = 0; i < 5; ++i) {
        Canvas c(p.Width, p.Height);
        const double xs[4] = {12, 26, 43, 57};
        const double tops[4] = {38, 30, 30, 38};
        // Back half of the wreath, then the candles, then the front half.
        Canvas back(p.Width, p.Height);
        back.Ellipse(34.5, 52, 33, 17, fir.Mid);
        // Punches the hole that turns the disc into a ring. Its centre lies 2 pixels higher than
        // the disc's, which leaves 7 pixels of green at the back and 11 at the front, as if seen
        // from slightly above.
        back.Ellipse(34.5, 50, 21, 8, Clear);
        back.Paint([&](int x, int y) {
            if (back.Get(x, y) != fir.Mid) return -1;
            // Arithmetic on the coordinates scatters the needles, so the pattern is the same in
            // every frame and does not flicker. Pixel (5, 50) gives 35 + 150 = 185, divisible by
            // 5, and turns light.
            if ((x * 7 + y * 3) % 5 == 0) return int(fir.Light);
            if ((x * 3 + y * 11) % 7 == 0 || y > 62) return int(fir.Dark);
            return -1;
        });
        // Copied before either half is cut away, so the needle pattern runs on across the seam.
        // The cuts meet at y 50: the back keeps the rows down to 50, the front those from 51.
        Canvas front = back;
        back.Paint([&](int, int y) { return y > 50 ? 0 : -1; });
        front.Paint([&](int, int y) { return y <= 50 ? 0 : -1; });
        back.Outline(line);
        c.Blit(back, 0, 0);
        Canvas candles(p.Width, p.Height);
        for (int k = 0; k < 4; ++k) {
            // A candle covers six pixels, from 3 left of xs to 2 right of it, so its middle is xs
            // - 0.5, the x its flame is given below.
            candles.Rect(static_cast<int>(xs[k]) - 3, static_cast<int>(tops[k]), static_cast<int>(xs[k]) + 2, 56,
                         wax.Mid);
            candles.VLine(static_cast<int>(xs[k]) - 3, static_cast<int>(tops[k]), 56, wax.Light);
            candles.VLine(static_cast<int>(xs[k]) + 2, static_cast<int>(tops[k]), 56, wax.Dark);
        }
        candles.Outline(line);
        c.Blit(candles, 0, 0);
        Canvas flames(p.Width, p.Height);
        for (int k = 0; k < 4; ++k) {
            // The angle advances by a fifth of a circle per frame, so after five frames the
            // movement joins its start. The term with k puts the four flames out of step.
            const double lean = std::sin(i * 2 * Pi / 5 + k * 1.7) * 1.5;
            const double h = 7 + std::cos(i * 2 * Pi / 5 + k) * 1.5;
            c.VLine(static_cast<int>(xs[k]) - 1, static_cast<int>(tops[k]) - 2, static_cast<int>(tops[k]) - 1, line);
            CandleFlame(flames, xs[k] - 0.5, tops[k] - 1, lean, h, flameOuter, flameInner);
        }
        // A thin warm rim is the flames' glow: a wide dark halo read as smoke over the
        // snow the wreath lies on.
        Canvas rim = flames;
        rim.Outline(glow);
        // Drops the rim wherever something is already painted, so the glow shows against the
        // transparent background only and leaves wax and wicks untouched.
        rim.Paint([&](int x, int y) { return rim.Get(x, y) == glow && c.Get(x, y) != Clear ? 0 : -1; });
        c.Blit(rim, 0, 0);
        front.Outline(line);
        c.Blit(front, 0, 0);
        for (int k = 0; k < 9; ++k) {
            // Angles from 18 to 162 degrees in steps of 18. As y grows downwards, these lie on the
            // lower arc, the front of the wreath; the fifth berry sits in the middle at (34.5,
            // 64).
            const double a = Pi * (0.1 + k * 0.1);
            c.Disc(34.5 + std::cos(a) * 27, 52 + std::sin(a) * 12, 1.5, berry);
        }
        c.Polygon({{34.5, 66}, {28, 62}, {28, 70}}, gold);
        c.Polygon({{34.5, 66}, {41, 62}, {41, 70}}, gold);
        c.Disc(34.5, 66, 1.5, berry);
        p.Frames.push_back(MakeFrame(c, 50, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

// Six frames of a gallop that stays in place: the background shifts, the legs switch and
// everything bobs, while deer and sleigh keep their x positions.
Picture DrawBild22() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x100A10);
    const std::uint8_t moon = pal.Add(0xFFF4C8);
    const std::uint8_t moonShade = pal.Add(0xE0CC90);
    const std::uint8_t sleigh = pal.Add(0xC82030);
    const std::uint8_t sleighLight = pal.Add(0xF05050);
    const std::uint8_t gold = pal.Add(0xF2C43A);
    const std::uint8_t fur = pal.Add(0xF4F4FF);
    const std::uint8_t skin = pal.Add(0xF4C0A0);
    const std::uint8_t deer = pal.Add(0x8A5428);
    const std::uint8_t deerLight = pal.Add(0xB87A44);
    const std::uint8_t antler = pal.Add(0xD8C098);
    const std::uint8_t star = pal.Add(0xFFFFFF);
    const std::uint8_t starDim = pal.Add(0x98A8D8);
    const std::uint8_t sack = pal.Add(0x7A5A30);
    pal.PadTo(32);

    Picture p{"Bild22", 100, 100, 998, {}, {}};
    for (int i = 0; i < 6; ++i) {
        Canvas c(p.Width, p.Height);
        c.Disc(62, 36, 24, moon);
        c.Disc(55, 30, 4, moonShade);
        c.Disc(70, 46, 3, moonShade);
        c.Disc(72, 27, 2, moonShade);
        // Stars drift left: the sleigh flies on while it stays in view.
        Seeded rnd(22);
        for (int k = 0; k < 14; ++k) {
            const int sx = rnd.Below(96);
            const int sy = rnd.Below(78);
            // The extra + 96 is needed because % keeps the sign in C++. A star at 10 in frame 5
            // gives 10 - 20 = -10, which wraps to 86 at the right edge.
            const int x = ((sx - i * 4) % 96 + 96) % 96;
            if (c.Get(x, sy) == Clear) c.Set(x, sy, k % 3 == 0 ? star : starDim);
        }
        // One full sine over the six frames. The front deer moves with it, the second deer and the
        // sleigh against it, so the team sways instead of moving as one block.
        const double bob = std::sin(i * 2 * Pi / 6) * 1.5;
        Canvas s(p.Width, p.Height);
        // Reindeer in front, legs stretched as they gallop through the air.
        for (int r = 0; r < 2; ++r) {
            const double rx = 12 + r * 16;
            const double ry = 50 + bob * (r ? -1 : 1);
            s.Ellipse(rx, ry, 6, 3, deer);
            s.Ellipse(rx - 6, ry - 4, 2.5, 2, deer);
            s.Line(rx - 3, ry, rx - 5, ry - 3, deer);
            // Switches between wide and narrow strides each frame, with the two deer in opposite
            // phase. At 2 the hooves are 9 pixels from the middle of the body, at -2 they are 5.
            const double leg = (i + r) % 2 ? 2 : -2;
            s.Line(rx - 4, ry + 2, rx - 7 - leg, ry + 6, deerLight);
            s.Line(rx + 4, ry + 2, rx + 7 + leg, ry + 5, deerLight);
            s.Line(rx - 7, ry - 6, rx - 9, ry - 9, antler);
            s.Line(rx - 5, ry - 6, rx - 4, ry - 9, antler);
            s.Set(static_cast<int>(rx - 9), static_cast<int>(ry - 4), r == 0 ? sleighLight : deer);
        }
        const double sy = 54 - bob;
        s.Polygon({{44, sy - 6}, {68, sy - 6}, {70, sy - 13}, {73, sy - 12}, {71, sy + 2}, {46, sy + 2}}, sleigh);
        s.HLine(45, 70, static_cast<int>(sy - 6), sleighLight);
        s.Line(42, sy + 5, 72, sy + 5, gold);
        s.Line(42, sy + 5, 40, sy + 2, gold);
        s.Ellipse(63, sy - 10, 5, 5, sack);
        s.Ellipse(53, sy - 9, 4.5, 5, sleigh);  // Santa's coat
        s.Disc(53, sy - 16, 2.6, skin);
        s.Polygon({{50, sy - 17}, {56, sy - 17}, {54, sy - 22}, {58, sy - 20}}, sleigh);
        s.Set(58, static_cast<int>(sy - 20), fur);
        s.Ellipse(52.5, sy - 14, 2.6, 2.2, fur);
        s.HLine(50, 56, static_cast<int>(sy - 17), fur);
        s.Outline(line);
        // Drawn after the outline, so the reins stay a thin gold line. Their ends use bob and sy
        // to keep hold of the front deer and the sleigh.
        s.Line(12, 49 + bob, 46, sy - 2, gold);  // reins
        c.Blit(s, 0, 0);
        // A trail of sparkles behind the sleigh.
        for (int k = 0; k < 4; ++k) {
            const int tx = 78 + k * 5;
            const int ty = static_cast<int>(sy + 2 - k * 2 + ((k + i) % 2));
            if (tx < 97) DrawTwinkle(c, tx, ty, (k + i) % 3, star, gold);
        }
        p.Frames.push_back(MakeFrame(c, 15, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

// Four frames that loop without a seam: smoke, spokes and coupling rod each return to their
// starting position after the fourth. The body of the train is the same in all of them.
Picture DrawBild23() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x100C14);
    const std::uint8_t red = pal.Add(0xD02838);
    const std::uint8_t redDark = pal.Add(0x8A1828);
    const std::uint8_t green = pal.Add(0x2A8A3A);
    const std::uint8_t greenDark = pal.Add(0x1A5A28);
    const std::uint8_t black = pal.Add(0x2A2A38);
    const std::uint8_t gold = pal.Add(0xF2C43A);
    const std::uint8_t wheel = pal.Add(0x5A5A6A);
    const std::uint8_t smoke = pal.Add(0xC8D0E8);
    const std::uint8_t smokeFaint = pal.Add(0x7080B0);
    const std::uint8_t rail = pal.Add(0x8A8A9A);
    const std::uint8_t window = pal.Add(0xFFD860);
    const std::uint8_t giftBlue = pal.Add(0x4A90E8);
    const std::uint8_t snow = pal.Add(0xEEF4FF);
    pal.PadTo(16);

    Picture p{"Bild23", 81, 54, 0, {}, {}};
    for (int i = 0; i < 4; ++i) {
        Canvas c(p.Width, p.Height);
        for (int k = 0; k < 3; ++k) {
            // The age of a puff, from 0 at the chimney towards 1. The three puffs are a third
            // apart and each ages by a twelfth per frame, so after four frames every puff has
            // reached the place where the next one started. With age it drifts left and up, grows
            // from 2.5 towards 5.5 and turns faint above 0.6.
            const double t = (k + i / 4.0) / 3.0;
            c.Disc(60 - t * 22, 16 - t * 12, 2.5 + t * 3, t > 0.6 ? smokeFaint : smoke);
        }
        Canvas t(p.Width, p.Height);
        // Locomotive: boiler, cab, chimney, cow-catcher.
        t.Rect(50, 30, 72, 42, red);
        t.HLine(50, 72, 30, snow);
        t.Rect(50, 38, 72, 42, redDark);
        t.Rect(40, 22, 52, 42, green);
        t.Rect(38, 20, 54, 22, black);
        t.Rect(43, 25, 49, 31, window);
        t.Rect(59, 20, 64, 30, black);
        t.Rect(58, 18, 65, 20, black);
        t.Polygon({{72, 36}, {78, 44}, {72, 44}}, gold);
        t.Disc(70, 33, 1.5, gold);
        // The wagon with a little tree and a parcel.
        t.Rect(6, 32, 34, 42, green);
        t.Rect(6, 39, 34, 42, greenDark);
        t.Polygon({{14, 14}, {21, 31}, {7, 31}}, greenDark);
        t.Set(14, 14, gold);
        t.Rect(24, 24, 31, 31, giftBlue);
        t.VLine(27, 24, 31, gold);
        t.HLine(35, 39, 40, black);
        t.Outline(line);
        c.Blit(t, 0, 0);
        c.HLine(0, 80, 50, rail);
        c.HLine(0, 80, 51, line);
        // Wheels with spokes turning an eighth of a turn per frame.
        for (const double wx : {12.0, 28.0, 46.0, 56.0, 66.0}) {
            // The three locomotive wheels are larger than the two of the wagon. The centre is
            // worked out from the radius as 49.5 - r, so both sizes touch the rail at the same
            // height.
            const double r = wx > 40 ? 5.5 : 4.5;
            Canvas w(p.Width, p.Height);
            w.Disc(wx, 49 - r + 0.5, r, wheel);
            w.Disc(wx, 49 - r + 0.5, r - 1.3, black);
            // Pi / 8 is 22.5 degrees per frame. Two crossed spokes look the same after 90 degrees,
            // so four frames close the loop.
            const double a = i * Pi / 8;
            for (int s = 0; s < 2; ++s) {
                const double b = a + s * Pi / 2;
                w.Line(wx - std::cos(b) * (r - 1), 49 - r + 0.5 - std::sin(b) * (r - 1), wx + std::cos(b) * (r - 1),
                       49 - r + 0.5 + std::sin(b) * (r - 1), wheel);
            }
            w.Outline(line);
            c.Blit(w, 0, 0);
        }
        c.Line(46, 44 + (i % 2), 66, 44 + (i % 2), rail);  // coupling rod
        p.Frames.push_back(MakeFrame(c, 10, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

// Eighteen frames over one fixed scene. Tree, baubles and parcels are drawn once; each frame
// copies them and adds the star and the lights, the only parts that change.
Picture DrawBild25() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x0A1A12);
    const Ramp needles{line, pal.Add(0x1C5230), pal.Add(0x2A7A3E), pal.Add(0x48A452), Clear};
    const std::uint8_t snow = pal.Add(0xEEF4FF);
    const Ramp trunk{line, pal.Add(0x4E2E14), pal.Add(0x7A4A22), Clear, Clear};
    const Ramp gold{pal.Add(0x5A3A08), pal.Add(0xC88A18), pal.Add(0xF2C43A), pal.Add(0xFFF4B0), pal.Add(0xFFFFFF)};
    const std::uint8_t bulbs[4] = {pal.Add(0xFF4646), pal.Add(0xFFE040), pal.Add(0x58A8FF), pal.Add(0xFF70D0)};
    const std::uint8_t sparkle = pal.Add(0xFFFFFF);
    const std::uint8_t baubleA = pal.Add(0xC82030);
    const std::uint8_t baubleB = pal.Add(0x3060C8);
    const std::uint8_t giftA = pal.Add(0xD82838);
    const std::uint8_t giftB = pal.Add(0x2A8A3A);
    const std::uint8_t ribbon = pal.Add(0xF2C43A);
    pal.PadTo(64);

    Picture p{"Bild25", 126, 190, 0, {}, {}};
    const TreeShape tree{26, 168, 62.5, 56, 6};
    Canvas scene(p.Width, p.Height);
    DrawFir(scene, tree, needles, snow, trunk);
    Seeded rnd(25);
    std::vector<std::pair<int, int>> lights;
    for (int y = 36; y < 166; y += 9) {
        for (int x = 8; x < 118; x += 9) {
            // Moves each grid point by up to 4 pixels so the lights do not stand in rows. Both
            // numbers are drawn before the test below can skip the point. The generator is shared
            // with the bauble colours, so an extra draw anywhere changes all that follows.
            const int jx = x + rnd.Below(5);
            const int jy = y + rnd.Below(5);
            // Tests points to the left, to the right and below, so that nothing hangs over the
            // edge of the branches.
            if (!InsideFir(tree, jx - 1.5, jy + 0.5) || !InsideFir(tree, jx + 2.5, jy + 0.5) ||
                !InsideFir(tree, jx + 0.5, jy + 2.5))
                continue;
            // Baubles become part of the fixed scene, while lights are only remembered, because
            // their colour depends on the frame.
            if ((jx + jy) % 3 == 0) {
                scene.ShadedDisc(jx + 0.5, jy + 0.5, 2.2, line, rnd.Below(2) ? baubleA : baubleB, sparkle, sparkle);
            } else {
                lights.emplace_back(jx, jy);
            }
        }
    }
    // Parcels under the tree.
    Canvas gifts(p.Width, p.Height);
    gifts.Rect(30, 170, 48, 184, giftA);
    gifts.VLine(39, 170, 184, ribbon);
    gifts.Rect(76, 174, 96, 184, giftB);
    gifts.VLine(86, 174, 184, ribbon);
    gifts.Outline(line);
    scene.Blit(gifts, 0, 0);
    // The light wave climbs the tree in seventeen quick steps and sets the star ablaze.
    for (int i = 0; i < 18; ++i) {
        Canvas c = scene;
        // The middle of the bright band, from y 170 in frame 1 up to 18 in frame 17. In frame 0 it
        // is -100, above every light, so all show their own colour. The band is 18 pixels high and
        // climbs 9.5 per frame, so a light usually flashes in two frames: one at y 100 does so in
        // frames 8 and 9, with the wave at 103.5 and 94.
        const double wave = i == 0 ? -100 : 170 - (i - 1) * 9.5;
        // By frame 15 the wave has climbed to y 37, among the topmost lights, so the star lights
        // up as the wave arrives and stays lit to the end.
        const bool starFlash = i >= 15;
        // The star keeps its outline (the first frame must cover whatever later frames paint);
        // it flashes by lighting up from inside.
        const Ramp star = starFlash ? Ramp{gold.Line, gold.Mid, gold.Light, gold.Spot, gold.Spot}
                                    : Ramp{gold.Line, gold.Dark, gold.Mid, gold.Light, gold.Spot};
        DrawStar(c, 62.5, 19, 14, 6, star, 0);
        for (size_t k = 0; k < lights.size(); ++k) {
            const auto [x, y] = lights[k];
            const bool inWave = y > wave - 9 && y <= wave + 9;
            const std::uint8_t col = inWave ? sparkle : bulbs[k % 4];
            c.Rect(x, y, x + 1, y + 1, col);
        }
        // Disposal 1 leaves the frame standing, which works here because each frame is a complete
        // picture painted over the last. The first one is held twenty times as long, as a rest
        // between two waves.
        p.Frames.push_back(MakeFrame(c, i == 0 ? 100 : 5, 1));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

}  // namespace art
