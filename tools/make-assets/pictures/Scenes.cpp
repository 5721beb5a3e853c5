// Scenes: the snowy cottage, the gingerbread house, the gift, the sledge, the night window.
#include <algorithm>
#include <cmath>

#include "tools/make-assets/pictures/Drawings.h"

namespace art {

// Each of the five frames is drawn from scratch in layers: smoke first, then the house, then the
// fir and the snowfall. That order is the depth of the scene, so the chimney hides the smoke where
// the two overlap.
Picture DrawBild3() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x140C18);
    // The three ramps share one line index, so the outline colour takes up a single palette entry.
    const Ramp wood{line, pal.Add(0x5A3018), pal.Add(0x8A4A24), pal.Add(0xB0703A), Clear};
    const Ramp snow{line, pal.Add(0x9CB0D8), pal.Add(0xDCE6F6), pal.Add(0xFFFFFF), Clear};
    const Ramp needles{line, pal.Add(0x1C5230), pal.Add(0x2A7A3E), pal.Add(0x48A452), Clear};
    const std::uint8_t windowLit = pal.Add(0xFFD860);
    const std::uint8_t windowWarm = pal.Add(0xF8A838);
    const std::uint8_t frameCol = pal.Add(0x3A2010);
    const std::uint8_t stone = pal.Add(0x6A6A7A);
    const std::uint8_t smoke = pal.Add(0x8088A8);
    const std::uint8_t smokeFaint = pal.Add(0x4A5280);
    const std::uint8_t door = pal.Add(0x6A2A1A);
    const std::uint8_t flake = pal.Add(0xF0F4FF);
    const std::uint8_t flakeDim = pal.Add(0xA0B0D8);
    // Comes after the last Add, or later colours would push the table past 64. The night blue and
    // the 19 colours above make 20 entries, so 44 fillers follow.
    pal.PadTo(64);

    Picture p{"Bild3", 118, 119, 2000, {}, {}};
    for (int i = 0; i < 5; ++i) {
        Canvas c(p.Width, p.Height);
        // Smoke puffs rise from the chimney, a fifth of their spacing per frame.
        for (int k = 0; k < 4; ++k) {
            // Puff 0 has t = 0, 0.05, 0.1, 0.15 and 0.2 over the five frames. The next step would
            // be 0.25, where puff 1 started, so the loop closes without a jump.
            const double t = (k + i / 5.0) / 4.0;
            const double y = 34 - t * 30;
            const double x = 66 + t * 10 + std::sin(t * 6) * 2;
            c.Disc(x, y, 2 + t * 3, t > 0.55 ? smokeFaint : smoke);
        }
        // The house gets its own canvas so that Outline rings the house and not the smoke already
        // on c.
        Canvas h(p.Width, p.Height);
        h.Rect(62, 28, 69, 46, stone);
        h.Rect(61, 26, 70, 28, snow.Light);
        h.Rect(20, 62, 80, 100, wood.Mid);
        for (int y = 64; y <= 100; y += 4) h.HLine(20, 80, y, wood.Dark);
        h.Polygon({{50, 30}, {88, 64}, {12, 64}}, snow.Mid);
        // Finds the roof by its index, snow.Mid, which nothing else on h holds yet. Run after the
        // ground ellipse below, it would also recolour the ground, whose rows are past 62, as dark
        // eaves.
        h.Paint([&](int x, int y) {
            if (h.Get(x, y) != snow.Mid) return -1;
            if (x < 50 && y < 62 && x > 24 + (y - 30) * -1) return int(snow.Light);
            if (y >= 62) return int(snow.Dark);
            return -1;
        });
        // Icicles on the eaves.
        for (int x = 16; x <= 84; x += 5) h.VLine(x, 65, 65 + (x % 3) + 1, snow.Light);
        h.Rect(45, 78, 55, 100, door);
        h.Set(53, 89, windowLit);
        // Windows: the candle light inside breathes from frame to frame.
        const std::uint8_t lights[5] = {windowLit, windowLit, windowWarm, windowLit, windowWarm};
        for (int wx : {26, 62}) {
            h.Rect(wx, 72, wx + 11, 84, frameCol);
            // wx / 31 is 0 for the left window and 2 for the right, so the right one runs two
            // frames ahead. The left goes lit, lit, warm, lit, warm and the right warm, lit, warm,
            // lit, lit, so they do not flicker in step.
            h.Rect(wx + 1, 73, wx + 10, 83, lights[(i + wx / 31) % 5]);
            h.VLine(wx + 5, 73, 83, frameCol);
            h.HLine(wx + 1, wx + 10, 78, frameCol);
            h.Rect(wx - 1, 85, wx + 12, 86, snow.Light);
        }
        // Drawn after the wall and the door, which both reach down to row 100, so that the snow
        // covers their foot.
        h.Ellipse(52, 104, 50, 8, snow.Mid);
        h.Ellipse(40, 103, 30, 5, snow.Light);
        h.Outline(line);
        c.Blit(h, 0, 0);
        DrawFir(c, TreeShape{58, 98, 92.5, 11, 3}, needles, snow.Light,
                Ramp{line, wood.Dark, wood.Mid, wood.Mid, Clear});
        // The integer division i * 24 / 5 gives 0, 4, 9, 14 and 19 over the frames; a sixth step
        // would reach the full 24.
        DrawSnowfall(c, 3, 40, 24, i * 24 / 5, flake, flakeDim, 2, 2, 103, 112);
        p.Frames.push_back(MakeFrame(c, 50, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

// Draws the house once and uses the same canvas for both frames, which differ in their delay and
// colour table. Several steps pick their pixels by the index already there, so shapes and
// recolouring passes cannot be reordered freely.
Picture DrawBild6() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x2A140A);
    const Ramp cake{line, pal.Add(0x7A4018), pal.Add(0xB8682C), pal.Add(0xD8904C), Clear};
    const std::uint8_t icing = pal.Add(0xFFFFFF);
    const std::uint8_t icingShade = pal.Add(0xC8D4F0);
    const std::uint8_t glow = pal.Add(0xFFD050);
    const std::uint8_t candyA = pal.Add(0xE82838);
    const std::uint8_t candyB = pal.Add(0x38B048);
    const std::uint8_t candyC = pal.Add(0x40A0F0);
    const std::uint8_t doorCol = pal.Add(0x5A2A10);
    pal.PadTo(16);

    Picture p{"Bild6", 58, 68, 0, {}, {}};
    Canvas c(p.Width, p.Height);
    c.Rect(9, 30, 48, 62, cake.Mid);
    c.Paint([&](int x, int y) {
        if (c.Get(x, y) != cake.Mid) return -1;
        if (x > 44) return int(cake.Dark);
        // Scatters crumbs over one pixel in eleven, shifted two columns per row: (9, 32) gives 27
        // + 160 = 187 = 17 * 11, and (11, 33) gives 198 = 18 * 11.
        if ((x * 3 + y * 5) % 11 == 0) return int(cake.Light);
        return -1;
    });
    c.Polygon({{29, 5}, {54, 32}, {3, 32}}, cake.Light);
    // The wall's crumbs share cake.Light with the roof, so the row limit of 31 keeps them from
    // turning into icing. Rows 10, 15, 20 and so on become icing, and the row above each one, such
    // as 9 or 14, becomes its dark edge.
    c.Paint([&](int x, int y) {  // roof tiles of icing
        if (c.Get(x, y) != cake.Light || y > 31) return -1;
        if ((y - 5) % 5 == 0) return int(icing);
        if ((y - 5) % 5 == 4) return int(cake.Dark);
        return -1;
    });
    c.Line(29, 5, 3, 32, icing);
    c.Line(29, 5, 54, 32, icing);
    c.Line(29, 6, 4, 32, icingShade);
    c.Line(29, 6, 53, 32, icingShade);
    // The step of 3 makes x alternate between even and odd, so the drips alternate between two and
    // three pixels: rows 33 to 34 at x = 4, rows 33 to 35 at x = 7.
    for (int x = 4; x <= 53; x += 3) c.VLine(x, 33, 33 + (x % 2) + 1, icing);
    c.Rect(24, 44, 33, 62, doorCol);
    c.Disc(28.5, 44, 4.5, doorCol);
    c.Set(31, 54, glow);
    for (int wx : {13, 37}) {
        c.Rect(wx, 38, wx + 7, 45, glow);
        c.Rect(wx - 1, 37, wx + 8, 37, icing);
        c.Rect(wx - 1, 46, wx + 8, 46, icing);
        c.VLine(wx + 3, 38, 45, icing);
    }
    c.Disc(28.5, 22, 3.5, glow);  // round attic window
    c.VLine(28, 19, 25, icing);
    // Candies along the wall's foot and on the roof ridge.
    const std::uint8_t candies[3] = {candyA, candyB, candyC};
    for (int k = 0; k < 8; ++k) c.Disc(11.5 + k * 5, 60, 1.6, candies[k % 3]);
    for (int k = 0; k < 5; ++k) c.Disc(12 + k * 8.5, 34.5, 1.3, candies[(k + 1) % 3]);
    // Comes after the door and the candies so that the icing laps over their lower edge.
    c.Ellipse(28, 64, 26, 3.5, icing);
    c.Outline(line);
    // Set after Outline, so the tip of the roof replaces outline pixels and gets no dark ring of
    // its own.
    c.Set(29, 3, candyA);
    c.Set(29, 4, candyA);

    Frame a = MakeFrame(c, 47, 2);
    // The second frame shows the same house with its own colours: the windows glow warmer
    // and the candies take each other's colours, so the house seems to twinkle.
    Frame b = MakeFrame(c, 55, 2);
    b.LocalColors = pal.Colors;
    b.LocalColors[glow] = Hex(0xFF9830);
    // The right-hand sides read pal.Colors, which stays unchanged. Reading b.LocalColors would
    // hand candyC the colour that candyA had just received, and the red would be lost from the
    // set. The local table is a full copy, so the other indices look the same in both frames.
    b.LocalColors[candyA] = pal.Colors[candyB];
    b.LocalColors[candyB] = pal.Colors[candyC];
    b.LocalColors[candyC] = pal.Colors[candyA];
    p.Frames.push_back(std::move(a));
    p.Frames.push_back(std::move(b));
    p.GlobalColors = pal.Colors;
    return p;
}

// Each frame puts the light, and in the last one the star, straight on c, then lays the box and
// its lid over them from canvas b. Since b is outlined before the blit, the light gets no dark
// edge, and the rays seem to come from behind the box's rim.
Picture DrawBild10() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x180A14);
    const Ramp box{line, pal.Add(0x1A4A8A), pal.Add(0x2A6AC0), pal.Add(0x5A98E8), Clear};
    const Ramp ribbon{line, pal.Add(0xA01828), pal.Add(0xD82838), pal.Add(0xF86060), Clear};
    const Ramp gold{pal.Add(0x5A3A08), pal.Add(0xC88A18), pal.Add(0xF2C43A), pal.Add(0xFFF4B0), pal.Add(0xFFFFFF)};
    const std::uint8_t dots = pal.Add(0xE8F0FF);
    pal.PadTo(128);

    Picture p{"Bild10", 100, 112, 1000, {}, {}};
    // Lid height above the box and tilt for: shut, lifting, flying off, open with the star.
    const double lift[4] = {0, 7, 26, 34};
    const double tilt[4] = {0, -0.08, -0.3, -0.42};
    for (int i = 0; i < 4; ++i) {
        Canvas c(p.Width, p.Height);
        if (i >= 2) {  // light streaming out of the opened box
            // Seven rays fan out from the middle of the box's top edge; k from -3 to 3 puts their
            // ends at x = 23 to 77. They reach up to row 36 in the third frame and row 16 in the
            // last.
            for (int k = -3; k <= 3; ++k) c.Line(50, 66, 50 + k * 9, 66 - (i == 3 ? 50 : 30), gold.Light);
        }
        if (i == 3) {
            DrawStar(c, 50, 34, 14, 6, gold);
            DrawTwinkle(c, 25, 30, 2, gold.Spot, gold.Light);
            DrawTwinkle(c, 76, 22, 1, gold.Spot, gold.Light);
            DrawTwinkle(c, 70, 50, 2, gold.Spot, gold.Light);
        }
        Canvas b(p.Width, p.Height);
        b.Rect(22, 66, 78, 106, box.Mid);
        b.Rect(66, 66, 78, 106, box.Dark);
        b.Rect(46, 66, 54, 106, ribbon.Mid);
        b.VLine(46, 66, 106, ribbon.Light);
        b.VLine(54, 66, 106, ribbon.Dark);
        // Every other row is shifted by half the spacing of 8: y = 72 gives 72 / 8 % 2 = 1 and
        // moves its dots 4 to the right, y = 80 gives 0 and leaves them.
        for (int y = 72; y < 104; y += 8)
            for (int x = 27; x < 44; x += 8) b.Set(x + (y / 8 % 2) * 4, y, dots);
        for (int y = 72; y < 104; y += 8)
            for (int x = 58; x < 76; x += 8) b.Set(x + (y / 8 % 2) * 4, y, dots);
        // The lid with its bow, turned about its left corner.
        const double a = tilt[i];
        const double lx = 18;
        const double ly = 66 - lift[i];
        // u runs along the lid from its lower left corner and negative v points up from its lower
        // edge. With y growing downwards, a negative angle raises the right end: in the last
        // frame, at(64, 0) with a = -0.42 lands near (76.4, 5.9), while the corner itself sits at
        // (18, 32).
        auto at = [&](double u, double v) {
            return Point{lx + u * std::cos(a) - v * std::sin(a), ly + u * std::sin(a) + v * std::cos(a)};
        };
        b.Polygon({at(0, -10), at(64, -10), at(64, 0), at(0, 0)}, box.Light);
        b.Polygon({at(0, -2), at(64, -2), at(64, 0), at(0, 0)}, box.Dark);
        b.Polygon({at(28, -10), at(36, -10), at(36, 0), at(28, 0)}, ribbon.Mid);
        b.Polygon({at(32, -10), at(18, -20), at(16, -12)}, ribbon.Mid);
        b.Polygon({at(32, -10), at(46, -20), at(48, -12)}, ribbon.Dark);
        // The knot goes on after both loops, which meet at u = 32, and hides the place where they
        // join.
        b.Polygon({at(29, -13), at(35, -13), at(35, -8), at(29, -8)}, ribbon.Light);
        b.Outline(line);
        c.Blit(b, 0, 0);
        p.Frames.push_back(MakeFrame(c, 75, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

// The sledge is described once in its own coordinates and set down on the ground curve in each
// frame, turned to match the slope there. The curve gives 34 + 60 * 0.75 = 79 at x = 62, exactly
// the height of the flat part, so the sledge does not jump where they meet.
Picture DrawBild12() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x141830);
    const Ramp snow{line, pal.Add(0x9CB0D8), pal.Add(0xDCE6F6), pal.Add(0xFFFFFF), Clear};
    const std::uint8_t wood = pal.Add(0xB86A30);
    const std::uint8_t woodDark = pal.Add(0x7A4018);
    const std::uint8_t runner = pal.Add(0xD8D8E8);
    const std::uint8_t gift = pal.Add(0xD82838);
    const std::uint8_t bow = pal.Add(0xF2C43A);
    const Ramp needles{line, pal.Add(0x1C5230), pal.Add(0x2A7A3E), pal.Add(0x48A452), Clear};
    const std::uint8_t trunk = pal.Add(0x5A3418);
    pal.PadTo(16);

    Picture p{"Bild12", 85, 104, 10000, {}, {}};
    // The slope runs from the upper left to the flat ground at the bottom, as the
    // calendar's background draws it under the slot.
    auto ground = [](double x) { return x < 62 ? 34 + 60 * std::pow(x / 62, 1.3) * (1 - 0.25 * (x / 62)) : 79.0; };
    // Left end of the sledge per frame. The last three are equal: the sledge stands still while
    // the snow cloud shrinks. Values must not be negative, because the curve raises x / 62 to a
    // fractional power, which has no real result below zero.
    const double along[8] = {6, 16, 28, 42, 55, 66, 66, 66};
    // The long delays fall on frame 0, at the top, and frame 5, where the sledge has just come to
    // rest. The frame numbers tested below for speed lines and snow depend on this order too.
    const int delays[8] = {100, 15, 15, 15, 15, 100, 15, 15};
    for (int i = 0; i < 8; ++i) {
        Canvas c(p.Width, p.Height);
        // The slope itself is the calendar's (its sledge run follows this curve): drawn
        // here as well, it would end in a seam at the slot's right edge.
        DrawFir(c, TreeShape{6, 34, 66, 8, 3}, needles, snow.Light, Ramp{line, trunk, trunk, trunk, Clear});
        const double x = along[i];
        // Height is taken near the middle of the 13-pixel seat, so that neither end strays far
        // from the curve.
        const double y = ground(x + 6);
        // Tilt of the chord under the sledge, from x to x + 12. At x = 55 the ground falls from
        // about 74 to 79, which gives roughly 0.4 radians; at x = 66 both heights are 79 and the
        // sledge lies level.
        const double slope = std::atan2(ground(x + 12) - ground(x), 12);
        auto at = [&](double u, double v) {
            return Point{x + u * std::cos(slope) - v * std::sin(slope), y + u * std::sin(slope) + v * std::cos(slope)};
        };
        Canvas s(p.Width, p.Height);
        s.Polygon({at(0, -5), at(13, -5), at(13, -3), at(0, -3)}, wood);
        s.Polygon({at(1, -3), at(3, -3), at(3, -1), at(1, -1)}, woodDark);
        s.Polygon({at(10, -3), at(12, -3), at(12, -1), at(10, -1)}, woodDark);
        s.Polygon({at(-1, -1), at(14, -1), at(14, 0.2), at(-1, 0.2)}, runner);
        s.Polygon({at(14, -1), at(16, -4), at(16.5, -3), at(14.5, 0.2)}, runner);
        s.Polygon({at(3, -13), at(11, -13), at(11, -5), at(3, -5)}, gift);
        s.Polygon({at(6.5, -13), at(7.5, -13), at(7.5, -5), at(6.5, -5)}, bow);
        s.Polygon({at(7, -13), at(4, -16), at(4, -13.5)}, bow);
        s.Polygon({at(7, -13), at(10, -16), at(10, -13.5)}, bow);
        s.Outline(line);
        c.Blit(s, 0, 0);
        // Speed lines while it rushes down; a cloud of snow where it stops.
        if (i >= 1 && i <= 4) {
            for (int k = 0; k < 3; ++k) {
                // Each line starts further back and higher than the one before. Its other end is 5
                // to the left and 5 * tan(slope) higher, which keeps it parallel to the sledge's
                // path.
                const Point q = at(-4 - k * 2, -3 - k * 4);
                c.Line(q.X - 5, q.Y - 5 * std::tan(slope), q.X, q.Y, snow.Light);
            }
        }
        if (i >= 5) {
            // The smallest disc has a radius of 2 - 2 * 0.6 = 0.8. A smaller start value must stay
            // above 1.2, or Ellipse would skip that disc.
            const double puff = i == 5 ? 4 : (i == 6 ? 3 : 2);
            for (int k = 0; k < 5; ++k) c.Disc(x + 18 + k * 2.5, y - 1 - (k % 2) * 2, puff - (k % 3) * 0.6, snow.Light);
        }
        p.Frames.push_back(MakeFrame(c, delays[i], 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

// Plays a short story over 25 frames: a shooting star in frames 1 to 7, house windows at 10 and
// 12, tree lights from 13 to 17, and twinkling from 19 on. The whole scene is redrawn each time,
// and StoreFrames then reduces the kept frames to what changed, which also wipes the star's trail.
Picture DrawBild19() {
    Palette pal;
    pal.Add(0x141C40);  // kept out of use: the later frames treat this index as see-through
    const std::uint8_t sky1 = pal.Add(0x0E1638);
    const std::uint8_t sky2 = pal.Add(0x18245A);
    const std::uint8_t sky3 = pal.Add(0x243478);
    const std::uint8_t moon = pal.Add(0xFFF4C8);
    const std::uint8_t moonShade = pal.Add(0xE0C888);
    const Ramp snow{pal.Add(0x3A4A80), pal.Add(0x9CB0D8), pal.Add(0xDCE6F6), pal.Add(0xFFFFFF), Clear};
    const std::uint8_t wall = pal.Add(0x6A3A20);
    const std::uint8_t roofLine = pal.Add(0x2A1810);
    const std::uint8_t dark = pal.Add(0x2A2A40);
    const std::uint8_t lit = pal.Add(0xFFD860);
    const std::uint8_t tree = pal.Add(0x1E5A30);
    const std::uint8_t starDim = pal.Add(0x8890C0);
    const std::uint8_t starBright = pal.Add(0xFFFFFF);
    const std::uint8_t trail = pal.Add(0xA8C0FF);
    const std::uint8_t bulbs[3] = {pal.Add(0xFF4848), pal.Add(0xFFE040), pal.Add(0x58A8FF)};
    pal.PadTo(128);

    Picture p{"Bild19", 32, 32, 1000, {}, {}};
    const std::pair<int, int> stars[6] = {{3, 3}, {12, 6}, {18, 2}, {6, 11}, {28, 12}, {14, 12}};
    const std::pair<int, int> lights[5] = {{24, 21}, {26, 24}, {23, 25}, {25, 27}, {27, 27}};
    for (int i = 0; i < 25; ++i) {
        Canvas c(p.Width, p.Height);
        // Gives every pixel a sky colour first, so no frame holds a Clear pixel. The frames are
        // kept on screen, and StoreFrames throws if such a frame tries to clear something drawn
        // earlier.
        c.Paint([&](int, int y) { return int(y < 8 ? sky1 : y < 16 ? sky2 : sky3); });
        for (int k = 0; k < 6; ++k) {
            // Each star lights up in every third frame: k = 2 and 5 in frame 19, then k = 1 and 4
            // in frame 20.
            const bool bright = i >= 19 && (i + k) % 3 == 0;
            c.Set(stars[k].first, stars[k].second, bright ? starBright : starDim);
        }
        c.Disc(25.5, 5.5, 3.6, moon);
        // Cuts the crescent by painting sky over the moon. The cut stays above row 8, where the
        // sky is sky1; moved lower, it would show as a patch on sky2.
        c.Disc(27.0, 4.5, 3.0, sky1);
        c.Set(23, 6, moonShade);
        c.Set(23, 5, moonShade);
        c.Ellipse(8, 34, 22, 10, snow.Mid);
        c.Ellipse(28, 35, 16, 8, snow.Light);
        // Shades the right part of the first hill. It runs after the second hill is drawn, whose
        // snow.Light pixels fail the test and stay bright.
        c.Paint([&](int x, int y) { return (c.Get(x, y) == snow.Mid && x > 14) ? int(snow.Dark) : -1; });
        // The little house on the hill.
        c.Polygon({{3, 21}, {9, 15}, {15, 21}}, snow.Spot);
        c.Line(3, 21, 9, 15, roofLine);
        c.Line(9, 15, 15, 21, roofLine);
        c.Rect(4, 21, 14, 27, wall);
        const bool on1 = i >= 10;
        const bool on2 = i >= 12;
        c.Rect(6, 23, 7, 24, on1 ? lit : dark);
        c.Rect(11, 23, 12, 24, on2 ? lit : dark);
        // The fir beside it, whose lights come on one after another.
        c.Polygon({{25, 16}, {30, 29}, {20, 29}}, tree);
        c.Set(25, 16, lit);
        for (int k = 0; k < 5; ++k) {
            const bool on = i >= 13 + k;
            // From frame 19 a light shows white whenever i + k is even, so neighbours in the list
            // take turns: k = 1 and 3 in frame 19, k = 0, 2 and 4 in frame 20.
            const int colour = (i >= 19 && (i + k) % 2 == 0) ? starBright : bulbs[k % 3];
            c.Set(lights[k].first, lights[k].second, on ? static_cast<std::uint8_t>(colour) : dark);
        }
        // A shooting star crosses the sky in the first fast frames.
        if (i >= 1 && i <= 7) {
            // t goes from 0 in frame 1 to 1 in frame 7, which carries the head from (2, 2) to (24,
            // 11). In frame 1 the tail begins at x = -2, and Set drops the part outside the
            // picture.
            const double t = (i - 1) / 6.0;
            const double x = 2 + t * 22;
            const double y = 2 + t * 9;
            c.Line(x - 4, y - 2, x, y, trail);
            c.Set(static_cast<int>(x), static_cast<int>(y), starBright);
        }
        // One round takes 300 + 7 * 5 + 10 + 10 * 20 + 6 * 5 = 575 hundredths of a second, more
        // than half of it on the still first frame.
        Frame f = MakeFrame(c, i == 0 ? 300 : i <= 7 ? 5 : i == 8 ? 10 : i <= 18 ? 20 : 5, 0);
        // An opaque frame is stored whole, here 32 * 32 = 1024 indices, so each round of the loop
        // starts by covering whatever the last frame left.
        f.Opaque = i == 0;
        p.Frames.push_back(std::move(f));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

}  // namespace art
