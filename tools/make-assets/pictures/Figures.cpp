// Figures: the gingerbread man, Nikolaus, the angel, the nutcracker, the snowman.
#include <cmath>
#include <stdexcept>

#include "tools/make-assets/pictures/Drawings.h"

namespace art {

namespace {

// A thick round-ended stroke, as for arms and legs.
void Limb(Canvas& c, double x0, double y0, double x1, double y1, double r, std::uint8_t col) {
    // Discs are stamped at most half a pixel apart, so the stroke has no notches. The added 1
    // keeps steps at 1 or more, so the division by it holds even when both ends coincide. The
    // resting arm in DrawBild5, (16, 19) to (9, 25), is about 9.22 long: 18 + 1 = 19 steps and 20
    // discs, both ends included.
    const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        c.Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, col);
    }
}

// Compares the length in bytes, so a letter outside ASCII counts more than once in UTF-8. A
// mismatch throws std::logic_error and abandons the picture being drawn; a match hands the text
// back unchanged.
std::string Checked(std::string text, size_t length) {
    if (text.size() != length) throw std::logic_error("comment \"" + text + "\" has the wrong length");
    return text;
}

}  // namespace

Picture DrawBild5() {
    Palette pal;
    const Ramp cookie{pal.Add(0x3A1E0A), pal.Add(0x8A4E20), pal.Add(0xC07838), pal.Add(0xE09A58), Clear};
    const std::uint8_t icing = pal.Add(0xFFFFFF);
    const std::uint8_t red = pal.Add(0xE02838);
    const std::uint8_t green = pal.Add(0x30A040);
    const std::uint8_t eye = pal.Add(0x24100A);
    pal.PadTo(32);

    Picture p{"Bild5", 42, 40, 1000, {}, {}};
    // Arm angles in radians. y grows downwards, so a more negative angle lifts the hand: -0.35
    // puts it near (35.5, 15.9), -1.25 near (29.8, 10.5). The fourth value repeats the second, so
    // the arm comes down the way it went up.
    const double waves[4] = {-0.35, -0.85, -1.25, -0.85};
    for (int i = 0; i < 4; ++i) {
        Canvas s(p.Width, p.Height);
        const double cx = 21;
        Limb(s, 16, 19, 9, 25, 2.6, cookie.Mid);  // resting arm
        const double a = waves[i];
        const double hx = 27 + std::cos(a) * 9;
        const double hy = 19 + std::sin(a) * 9;
        Limb(s, 26, 19, hx, hy, 2.6, cookie.Mid);  // waving arm
        Limb(s, 17.5, 28, 15, 35, 3.0, cookie.Mid);
        Limb(s, 24.5, 28, 27, 35, 3.0, cookie.Mid);
        s.Ellipse(cx, 23, 7.0, 8.0, cookie.Mid);
        s.Disc(cx, 9.5, 6.5, cookie.Mid);
        // Baked edges: lighter towards the upper left, darker to the lower right.
        s.Paint([&](int x, int y) {
            // The tests below ask only whether a neighbour is Clear, and this pass swaps one solid
            // colour for another, so pixels already shaded do not change the result for later
            // ones. Where a pixel has free sides both ways, the dark edge wins because it is
            // tested first.
            if (s.Get(x, y) == Clear) return -1;
            const bool leftEdge = s.Get(x - 1, y) == Clear || s.Get(x, y - 1) == Clear;
            const bool rightEdge = s.Get(x + 1, y) == Clear || s.Get(x, y + 1) == Clear;
            if (rightEdge) return int(cookie.Dark);
            if (leftEdge) return int(cookie.Light);
            return -1;
        });
        // Has to follow the edge shading: drawn earlier, the outline itself would border on Clear
        // pixels and be recoloured as a baked edge.
        s.Outline(cookie.Line);
        // Icing: eyes, smile, zigzags at wrists and ankles, candy buttons.
        s.Rect(18, 7, 18, 8, eye);
        s.Rect(23, 7, 23, 8, eye);
        s.Set(17, 11, icing);
        s.HLine(18, 23, 12, icing);
        s.Set(24, 11, icing);
        s.Set(18, 10, red);
        s.Set(24, 10, red);
        for (int k = 0; k < 3; ++k) {
            s.Set(static_cast<int>(10.5 + k), 23 + (k % 2), icing);
            // The wrist icing follows the hand, set back two pixels along the arm towards the
            // shoulder. In the first frame hx is about 35.45 and hy about 15.91, which gives
            // columns 31, 32, 33 on rows 18, 19, 18.
            s.Set(static_cast<int>(hx - 2.5 + k + std::cos(a) * -2),
                  static_cast<int>(hy + 1.5 + (k % 2) + std::sin(a) * -2), icing);
            s.Set(13 + k, 33 + (k % 2), icing);
            s.Set(26 + k, 33 + (k % 2), icing);
        }
        s.Disc(21, 19, 1.2, red);
        s.Disc(21, 23.5, 1.2, green);
        s.Disc(21, 28, 1.2, red);
        s.Set(20, 18, icing);
        s.Set(20, 22, icing);
        s.Set(20, 27, icing);
        p.Frames.push_back(MakeFrame(s, 10, 3));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild7() {
    Palette pal;
    // One index serves as the Line colour of the coat, fur and skin ramps, so a single Outline
    // call suits the whole figure.
    const std::uint8_t line = pal.Add(0x200C10);
    const Ramp coat{line, pal.Add(0x8A1020), pal.Add(0xC8202E), pal.Add(0xEC5050), Clear};
    const Ramp fur{line, pal.Add(0xA8B8D8), pal.Add(0xE4ECF8), pal.Add(0xFFFFFF), Clear};
    const Ramp skin{line, pal.Add(0xD08868), pal.Add(0xF4C0A0), pal.Add(0xFFDCC4), Clear};
    const std::uint8_t eye = pal.Add(0x281418);
    const std::uint8_t nose = pal.Add(0xE87870);
    const std::uint8_t gold = pal.Add(0xF2C43A);
    pal.PadTo(64);

    Picture p{"Bild7", 30, 45, 0, {}, {}};
    const int wink[4] = {0, 1, 2, 1};  // open, half, shut, half
    // Read by the same index as wink, so both arrays need one entry for each frame. The open eye
    // is held longest.
    const int delays[4] = {100, 20, 40, 20};
    for (int i = 0; i < 4; ++i) {
        Canvas s(p.Width, p.Height);
        s.Ellipse(15, 44, 14, 9, coat.Mid);  // shoulders
        s.Rect(17, 36, 28, 44, coat.Dark);
        // Hat: a cone bent to the right with a bobble.
        s.Polygon({{5, 16}, {25, 16}, {24, 9}, {21, 4}, {16, 3}, {11, 6}}, coat.Mid);
        s.Polygon({{16, 3}, {21, 4}, {25, 7}, {27, 10}, {24, 9}}, coat.Mid);
        s.Line(10, 8, 14, 5, coat.Light);
        s.Line(8, 12, 10, 9, coat.Light);
        s.Polygon({{20, 6}, {25, 8}, {25, 15}, {22, 15}}, coat.Dark);
        s.Ellipse(15, 24, 7.5, 6.0, skin.Mid);
        // Beard and moustache.
        s.Polygon({{7, 24}, {23, 24}, {23, 31}, {19, 39}, {15, 42}, {11, 39}, {7, 31}}, fur.Mid);
        s.Paint([&](int x, int y) {
            // Runs before the hat brim and bobble are drawn, since they use fur.Mid too and would
            // be shaded along with the beard. The strands fall where x + 2y is a multiple of 7, so
            // they step two columns left per row: (12, 29), (10, 30), (8, 31).
            if (s.Get(x, y) != fur.Mid) return -1;
            if (x >= 19 || y >= 38) return int(fur.Dark);
            if ((x + y * 2) % 7 == 0) return int(fur.Dark);
            return -1;
        });
        s.Rect(5, 15, 25, 18, fur.Mid);
        s.HLine(6, 24, 15, fur.Light);
        s.HLine(5, 25, 18, fur.Dark);
        s.Disc(27, 10.5, 2.6, fur.Mid);
        s.Set(26, 9, fur.Light);
        s.Outline(line);
        // Face.
        s.Ellipse(11.5, 27.0, 3.5, 1.6, fur.Light);
        s.Ellipse(18.5, 27.0, 3.5, 1.6, fur.Light);
        s.Disc(15, 25.5, 1.4, nose);
        s.Set(10, 24, nose);
        s.Set(20, 24, nose);
        s.HLine(9, 12, 19, fur.Mid);  // eyebrows
        s.HLine(17, 20, 19, fur.Mid);
        s.Rect(18, 21, 19, 22, eye);  // the eye that stays open
        s.Set(18, 21, fur.Light);
        // Only this eye and the gold twinkle change between frames. Each frame starts on a new
        // canvas, so nothing from the shut eye has to be wiped afterwards.
        if (wink[i] == 0) {
            s.Rect(11, 21, 12, 22, eye);
            s.Set(11, 21, fur.Light);
        } else if (wink[i] == 1) {
            s.HLine(10, 13, 22, eye);
            s.HLine(11, 12, 21, skin.Dark);
        } else {
            s.Set(10, 21, eye);
            s.HLine(11, 12, 22, eye);
            s.Set(13, 21, eye);
            s.Set(22, 18, gold);  // a twinkle with the wink
            s.Set(23, 17, gold);
            s.Set(21, 17, gold);
        }
        Frame f = MakeFrame(s, delays[i], 2);
        if (i == 0) f.Comments.push_back(Checked("Frohen Nikolaustag am 6.12.", 27));
        p.Frames.push_back(std::move(f));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild8() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x1C1830);
    const Ramp gown{line, pal.Add(0xA8B4D8), pal.Add(0xE8ECFA), pal.Add(0xFFFFFF), Clear};
    const Ramp wing{line, pal.Add(0x7890C8), pal.Add(0xB8CCF0), pal.Add(0xE0ECFF), Clear};
    const std::uint8_t skinMid = pal.Add(0xF4C8A8);
    const std::uint8_t cheek = pal.Add(0xF08C8C);
    const std::uint8_t hair = pal.Add(0xF2C43A);
    const std::uint8_t hairDark = pal.Add(0xC08A20);
    const std::uint8_t halo = pal.Add(0xFFF0A0);
    const std::uint8_t eye = pal.Add(0x3A2430);
    pal.PadTo(16);

    Picture p{"Bild8", 40, 56, 0, {}, {}};
    const double lift[3] = {-9, -1, 6};
    for (int i = 0; i < 3; ++i) {
        Canvas c(p.Width, p.Height);
        Canvas w(p.Width, p.Height);
        const double d = lift[i];
        // Points near the body stay fixed while the outer ones move with d by their own factor, so
        // the wing swings instead of sliding. With d = -9 the outermost point (2, 13 + d * 1.2)
        // lies at y = 2.2, with d = 6 at y = 20.2.
        w.Polygon({{18, 21}, {9, 14 + d}, {2, 13 + d * 1.2}, {3, 20 + d * 0.8}, {6, 27 + d * 0.4}, {12, 31}, {18, 30}},
                  wing.Mid);
        w.Paint([&](int x, int y) {
            if (w.Get(x, y) != wing.Mid) return -1;
            // Feather lines are tested before the light upper part, so they show where the two
            // bands overlap: with d = -1 that is rows 16 to 18.
            if ((x + y) % 4 == 0 && y > 16 + d) return int(wing.Dark);
            if (y < 19 + d * 0.8) return int(wing.Light);
            return -1;
        });
        // Only the left wing is constructed; its mirror image supplies the right one. The outline
        // waits until both are on one canvas.
        Canvas both = w;
        both.Blit(w.FlippedX(), 0, 0);
        both.Outline(line);
        c.Blit(both, 0, 0);
        // The body gets its own canvas so that its outline also runs where it covers the wings;
        // outlining c would trace only the joint silhouette.
        Canvas b(p.Width, p.Height);
        b.Polygon({{16, 18}, {24, 18}, {30, 46}, {10, 46}}, gown.Mid);
        b.Paint([&](int x, int y) {
            if (b.Get(x, y) != gown.Mid) return -1;
            // Integer division moves the shadow's edge one column right for every four rows,
            // following the flare of the gown: x > 22 at row 18, x > 28 at row 42.
            if (x > 22 + (y - 18) / 4) return int(gown.Dark);
            if ((x == 16 || x == 24) && y > 32) return int(gown.Dark);
            if (x < 18 && y < 30) return int(gown.Light);
            return -1;
        });
        b.HLine(10, 29, 45, gown.Dark);
        b.Ellipse(20, 27, 3.0, 2.0, gown.Light);  // folded sleeves
        b.Disc(20, 26, 1.4, skinMid);
        // Head with golden curls.
        b.Ellipse(20, 13, 6.5, 6.5, hair);
        b.Rect(14, 13, 26, 18, hair);
        b.Disc(20, 12.5, 4.6, skinMid);
        b.HLine(16, 24, 8, hair);
        b.Set(15, 18, hairDark);
        b.Set(25, 18, hairDark);
        b.Set(16, 16, hairDark);
        b.Set(24, 16, hairDark);
        b.Outline(line);
        // Sleeping eyes, rosy cheeks, a small mouth.
        b.HLine(17, 18, 12, eye);
        b.HLine(21, 22, 12, eye);
        b.Set(16, 14, cheek);
        b.Set(23, 14, cheek);
        b.Set(19, 15, cheek);
        b.Set(20, 15, cheek);
        c.Blit(b, 0, 0);
        // Halo above, glowing a little brighter as the wings go up.
        c.Ellipse(20, 3.5, 5.5, 1.8, halo);
        // Painting Clear cuts the hole that turns the ellipse into a ring. It erases what c holds
        // there, so it must stay clear of the head: the hole ends near y = 4.2, the hair begins at
        // 6.5.
        c.Ellipse(20, 3.5, 3.5, 0.7, Clear);
        if (i == 0) {
            DrawTwinkle(c, 33, 8, 1, gown.Light, halo);
            DrawTwinkle(c, 6, 40, 0, gown.Light, halo);
        } else if (i == 1) {
            DrawTwinkle(c, 34, 36, 1, gown.Light, halo);
        } else {
            DrawTwinkle(c, 5, 6, 1, gown.Light, halo);
            DrawTwinkle(c, 33, 8, 0, gown.Light, halo);
        }
        p.Frames.push_back(MakeFrame(c, 20, 2));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild21() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x1A1010);
    const std::uint8_t red = pal.Add(0xC02030);
    const std::uint8_t skin = pal.Add(0xF0C090);
    const std::uint8_t white = pal.Add(0xF4F4F4);
    const std::uint8_t gold = pal.Add(0xF0C040);
    const std::uint8_t hat = pal.Add(0x283070);
    const std::uint8_t nut = pal.Add(0x9A6430);
    pal.PadTo(8);

    Picture p{"Bild21", 50, 66, 0, {}, {}};
    const int jaw[7] = {0, 2, 4, 4, 2, 0, 0};
    const int delays[7] = {65, 15, 15, 75, 15, 15, 70};
    for (int i = 0; i < 7; ++i) {
        Canvas s(p.Width, p.Height);
        const int open = jaw[i];
        // Shako with a gold badge and a plume.
        s.Rect(16, 5, 33, 18, hat);
        s.HLine(16, 33, 16, gold);
        s.Disc(24.5, 10.5, 2.2, gold);
        s.Ellipse(24.5, 3.5, 2.5, 3.0, white);
        // Head, hair and beard; the lower jaw drops as the mouth opens.
        s.Rect(17, 19, 32, 30, skin);
        s.Rect(15, 19, 16, 34, white);
        s.Rect(33, 19, 34, 34, white);
        // The beard moves down by open and uncovers the mouth gap, rows 29 to 28 + open, which is
        // empty when open is 0. The coat is drawn later and moves only half as far, hiding the
        // beard's end: with open = 4 the beard covers rows 33 to 40 and the coat starts at 39,
        // still above the buttons on row 40.
        s.Rect(17, 29 + open, 32, 36 + open, white);
        if (open > 0) s.Rect(19, 29, 30, 28 + open, line);
        if (i >= 2 && i <= 4) s.Disc(24.5, 29.5 + open / 2.0 - (i == 4 ? 0 : 0), 2.2, nut);
        // Coat, belt, buttons, arms with white cuffs.
        s.Rect(15, 37 + open / 2, 34, 54, red);
        s.HLine(15, 34, 47, white);
        s.HLine(15, 34, 48, white);
        s.Set(24, 47, gold);
        s.Set(25, 48, gold);
        for (int by : {40, 43}) {
            s.Set(20, by, gold);
            s.Set(29, by, gold);
        }
        s.Rect(10, 37, 14, 50, red);
        s.Rect(35, 37, 39, 50, red);
        s.Rect(10, 50, 14, 51, white);
        s.Rect(35, 50, 39, 51, white);
        s.Rect(10, 52, 14, 54, skin);
        s.Rect(35, 52, 39, 54, skin);
        // Trousers and boots.
        s.Rect(17, 55, 23, 60, white);
        s.Rect(26, 55, 32, 60, white);
        s.Rect(16, 61, 23, 64, line);
        s.Rect(26, 61, 33, 64, line);
        s.Outline(line);
        // Face: eyes, brows, rosy nose.
        s.Rect(20, 22, 21, 23, line);
        s.Rect(28, 22, 29, 23, line);
        s.HLine(19, 22, 20, white);
        s.HLine(27, 30, 20, white);
        s.Rect(24, 24, 25, 26, red);
        // Set after the outline, so the pieces remain bare single pixels with no line around them.
        if (i == 5) {  // shell pieces fly off
            s.Set(12, 31, nut);
            s.Set(37, 30, nut);
            s.Set(9, 34, nut);
            s.Set(40, 33, nut);
        }
        if (i == 6) s.HLine(20, 29, 28, line);  // satisfied grin
        Frame f = MakeFrame(s, delays[i], 2);
        // The length 24 relies on i + 1 having one digit. A tenth frame would make the text 25
        // long and Checked would throw.
        f.Comments.push_back(Checked("Nussknacker Bild " + std::to_string(i + 1) + " von 7", 24));
        // While the mouth is wide open the buttons and the badge flash: own colour tables.
        if (i >= 3 && i <= 5) {
            f.LocalColors = pal.Colors;
            // Only the table entry changes, not the pixels, so whatever is drawn in gold flashes
            // together, the hat band and belt buckle included. The table is a copy, which leaves
            // the normal gold in the picture's global colours. Frame 4 is the brightest of the
            // three.
            f.LocalColors[gold] = Hex(i == 4 ? 0xFFF6C0 : 0xFFE070);
        }
        p.Frames.push_back(std::move(f));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

Picture DrawBild24() {
    Palette pal;
    const std::uint8_t line = pal.Add(0x1A2040);
    const Ramp snow{line, pal.Add(0xA8BCE0), pal.Add(0xE4ECF8), pal.Add(0xFFFFFF), Clear};
    const std::uint8_t coal = pal.Add(0x202028);
    const std::uint8_t carrot = pal.Add(0xF07820);
    const std::uint8_t carrotDark = pal.Add(0xB04A10);
    const std::uint8_t scarf = pal.Add(0xD02838);
    const std::uint8_t scarfDark = pal.Add(0x8A1828);
    const std::uint8_t stick = pal.Add(0x6A4424);
    const std::uint8_t hatBlack = pal.Add(0x2A2A38);
    const std::uint8_t hatLight = pal.Add(0x4A4A60);
    const std::uint8_t gold = pal.Add(0xFFE070);
    pal.PadTo(32);

    Picture p{"Bild24", 61, 84, 0, {}, {}};
    // Row of the brim in each frame. At -20 the tilted hat is wholly above the canvas, so the
    // first frame shows a bare head. 18 is the lowest point and the final 17 is the bounce back by
    // one row.
    const double brim[8] = {-20, -6, 1, 7, 12, 15.5, 18, 17};
    const int delays[8] = {100, 15, 12, 10, 8, 8, 10, 150};
    for (int i = 0; i < 8; ++i) {
        Canvas c(p.Width, p.Height);
        Canvas b(p.Width, p.Height);
        b.Ellipse(30, 80, 28, 4, snow.Mid);
        b.ShadedDisc(30, 64, 15, snow.Dark, snow.Mid, snow.Light, snow.Light);
        b.ShadedDisc(30, 42, 11, snow.Dark, snow.Mid, snow.Light, snow.Light);
        b.ShadedDisc(30, 25, 8.5, snow.Dark, snow.Mid, snow.Light, snow.Light);
        b.Outline(line);
        // The arms go onto c before the body is laid over them, so their inner ends vanish behind
        // the middle ball. Being outside b, they also get no outline.
        c.Line(20, 40, 8, 32, stick);
        c.Line(11, 34, 9, 30, stick);
        c.Line(40, 40, 52, 34, stick);
        c.Line(49, 35, 53, 31, stick);
        c.Blit(b, 0, 0);
        // Scarf.
        c.Rect(22, 32, 38, 35, scarf);
        c.HLine(22, 38, 35, scarfDark);
        c.Rect(33, 35, 36, 44, scarf);
        c.VLine(36, 35, 44, scarfDark);
        c.HLine(33, 36, 41, scarfDark);
        for (int y : {46, 52, 58}) c.Disc(30, y, 1.2, coal);
        // Face: looks up while waiting, smiles once the hat sits.
        const int look = i < 7 ? -1 : 0;
        c.Rect(26, 22 + look, 27, 23 + look, coal);
        c.Rect(33, 22 + look, 34, 23 + look, coal);
        c.Polygon({{30, 25}, {38, 26.5}, {30, 27.5}}, carrot);
        c.HLine(31, 36, 27, carrotDark);
        if (i == 7) {
            // The corners at x = 26 and 34 sit on row 28 and the rest on row 29, which bends the
            // mouth into a smile.
            for (int x : {26, 27, 28, 29, 30, 31, 32, 33, 34}) c.Set(x, 29 + ((x == 26 || x == 34) ? -1 : 0), coal);
        } else {
            for (int x : {27, 29, 31, 33}) c.Set(x, 29, coal);
        }
        // The hat, falling from above, lands with a little bounce.
        const double y0 = brim[i];
        // The tilt shrinks from 0.36 radians in frame 0 to 0.06 in frame 5 and is zero from frame
        // 6 on, while hx drifts from 33 to 30, so the hat is upright and centred when it lands.
        const double tilt = i < 6 ? (6 - i) * 0.06 : 0;
        Canvas h(p.Width, p.Height);
        const double hx = 30 + (i < 6 ? (5 - i) * 0.6 : 0);
        // Maps hat coordinates to the canvas: u runs along the brim, v downwards, turned by tilt
        // about the middle of the brim's upper edge. In frame 3 (hx 31.2, y0 7, tilt 0.18) the
        // brim end at(10, 0) lands near (41.0, 8.8).
        auto at = [&](double u, double v) {
            return Point{hx + u * std::cos(tilt) - v * std::sin(tilt), y0 + u * std::sin(tilt) + v * std::cos(tilt)};
        };
        h.Polygon({at(-10, 0), at(10, 0), at(10, 2), at(-10, 2)}, hatBlack);
        h.Polygon({at(-6.5, 0), at(6.5, 0), at(6.5, -11), at(-6.5, -11)}, hatBlack);
        h.Polygon({at(-6.5, -1), at(6.5, -1), at(6.5, -3), at(-6.5, -3)}, scarf);
        h.Polygon({at(-5.5, -10), at(-3.5, -10), at(-3.5, -4), at(-5.5, -4)}, hatLight);
        h.Outline(line);
        c.Blit(h, 0, 0);
        if (i == 6) {  // snow dust where the hat lands
            for (int k = 0; k < 4; ++k) {
                // The left dots use rows 17, 16, 17, 16 and the right ones 16, 17, 16, 17. The
                // shifted parity makes the two sides mirror each other about x = 30.
                c.Set(17 + k * 2, 17 - (k % 2), snow.Light);
                c.Set(37 + k * 2, 17 - ((k + 1) % 2), snow.Light);
            }
        }
        if (i == 7) {
            DrawTwinkle(c, 46, 8, 2, snow.Light, gold);
            DrawTwinkle(c, 13, 12, 1, snow.Light, gold);
        }
        p.Frames.push_back(MakeFrame(c, delays[i], 3));
    }
    p.GlobalColors = pal.Colors;
    return p;
}

}  // namespace art
