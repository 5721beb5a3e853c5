/*
 * Produces the candle icon at each listed size and saves it as a PNG. DrawIcon picks the source by
 * size: 16 and 24 come from rows of letters, 32 is decoded from the bytes that MakeMainIcon
 * returns, and the rest are painted from shapes. Each route yields an Icon, which WriteIconPng
 * then copies out row by row.
 */
#include "tools/make-assets/AppIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "tools/make-assets/Icons.h"
#include "tools/make-assets/PngFile.h"

namespace {

struct Rgba {
    std::uint8_t R = 0, G = 0, B = 0, A = 0;
};

// A square image stored row by row from the top. At does no range check, so callers keep x and y
// within 0 to size - 1. Pixels start as all zeros, which is fully transparent, so a drawing need
// only set what it covers.
class Icon {
public:
    explicit Icon(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size) {}
    int Size() const { return size_; }
    Rgba& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * size_ + x]; }
    const Rgba& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * size_ + x]; }

private:
    int size_;
    std::vector<Rgba> pixels_;
};

// The window icon's 16 colours, by the letters of the drawings below.
Rgba Letter(char c) {
    switch (c) {
        case '.':
            return {};
        case 'k':
            return {0, 0, 0, 255};
        case 'm':
            return {128, 0, 0, 255};
        case 'r':
            return {255, 0, 0, 255};
        case 'd':
            return {0, 128, 0, 255};
        case 'g':
            return {0, 255, 0, 255};
        case 'y':
            return {255, 255, 0, 255};
        case 'w':
            return {255, 255, 255, 255};
        default:
            // A mistyped letter stops the tool instead of leaving a wrong pixel in the icon.
            throw std::logic_error(std::string("unknown icon colour ") + c);
    }
}

// The number of rows sets the side of the square, so 16 rows must each hold 16 characters. The
// width is checked before the row is indexed.
Icon FromRows(const std::vector<const char*>& rows) {
    Icon icon(static_cast<int>(rows.size()));
    for (int y = 0; y < icon.Size(); ++y) {
        if (std::string(rows[y]).size() != static_cast<std::size_t>(icon.Size()))
            throw std::logic_error("icon row of the wrong width");
        for (int x = 0; x < icon.Size(); ++x) icon.At(x, y) = Letter(rows[y][x]);
    }
    return icon;
}

// Too small to draw by formula: each pixel placed by hand, in the window icon's colours.
Icon Draw16() {
    return FromRows({
        "................",  //
        ".......yy.......",  // flame
        ".......yy.......",  //
        "......yyyy......",  //
        "......ywwy......",  //
        "......ywwy......",  //
        ".......yy.......",  //
        ".......k........",  // wick
        ".....mwwrwm.....",  // melted rim
        ".....mwrwmm.....",  // candle, a drop running down
        ".....mwrrmm.....",  //
        ".....mwrrmm.....",  //
        "..dddmwrrmmddd..",  // holly leaves
        ".dgggwrddwrgggd.",  // and berries
        "..dddmmwrmmddd..",  //
        ".......rm.......",  //
    });
}

Icon Draw24() {
    return FromRows({
        "........................",  //
        "...........yy...........",  // flame
        "...........yy...........",  //
        "..........yyyy..........",  //
        "..........yyyy..........",  //
        ".........yyyyyy.........",  //
        ".........yywwyy.........",  //
        ".........yywwyy.........",  //
        ".........yywwyy.........",  //
        "..........ywwy..........",  //
        "..........yyyy..........",  //
        "...........k............",  // wick
        "........mwwrrwrm........",  // melted rim
        "........mwrrrwmm........",  // candle, a drop running down
        "........mwrrrwmm........",  //
        "........mwrrrrmm........",  //
        "........mwrrrrmm........",  //
        "........mwrrrrmm........",  //
        "........mwrrrrmm........",  //
        "...ddddddwrrrrmdddddd...",  // holly leaves
        ".ddgggggwrrdddwrrggggdd.",  // and berries
        ".dgggggdrrmdddrrmggggd..",  //
        "...dddddmmdwrdmmddddd...",  //
        "..........rrrm..........",  //
    });
}

// The window icon itself: its 4-bit image and its mask, read back from the .ico.
Icon Draw32() {
    const std::vector<std::uint8_t> ico = MakeMainIcon();
    constexpr int size = 32;
    // One directory header and one entry, with the image straight after. That puts the palette at
    // 22 + 40 = 62, the pixels at 62 + 64 = 126 and the mask at 126 + 512 = 638.
    const std::size_t header = 6 + 16;
    const std::size_t palette = header + 40;
    const std::size_t pixels = palette + 16 * 4;
    const std::size_t mask = pixels + size * size / 2;
    // The length test comes first, so ico[6], the width byte, is read only when the file is long
    // enough: 638 + 128 = 766 bytes.
    if (ico.size() < mask + size * 4 || ico[6] != size) throw std::logic_error("the window icon is not 32 x 32");
    Icon icon(size);
    for (int y = 0; y < size; ++y) {
        const int row = size - 1 - y;  // bottom row first
        for (int x = 0; x < size; ++x) {
            // Two pixels share a byte, the left one in the high half: x = 5 is the low half of
            // byte 2. A row takes 16 bytes, already a multiple of four, so there is no padding to
            // skip.
            const std::uint8_t pair = ico[pixels + row * size / 2 + x / 2];
            const int index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            // One bit per pixel, leftmost in the top bit: x = 10 tests 0x20 of byte 1. A set bit
            // means transparent, whatever the palette index says.
            const bool clear = ico[mask + row * 4 + x / 8] & (0x80 >> (x % 8));
            const std::uint8_t* entry = &ico[palette + index * 4];
            // Palette entries are stored blue, green, red, hence the reversed order.
            icon.At(x, y) = clear ? Rgba{} : Rgba{entry[2], entry[1], entry[0], 255};
        }
    }
    return icon;
}

// From 48 pixels up: the same candle drawn from its shapes with smooth edges and shading.
// Coordinates are the 32-pixel icon's, scaled; the candle's straight edges fall on whole
// pixels, its outline is a whole number of pixels wide.
struct Colour {
    double R, G, B;
};
// t = 0 gives a and t = 1 gives b. Nothing is clamped here, so callers keep t in that range.
Colour MixColour(Colour a, Colour b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

double Sq(double v) {
    return v * v;
}

Icon DrawLarge(int size) {
    const double s = size / 32.0;
    // At 48 pixels s is 1.5, which rounds to a line of 2 pixels; the body then runs from 16.5,
    // rounded to 17, up to 31.5, rounded to 32.
    const int line = std::max(1, static_cast<int>(std::lround(s)));
    const int bodyLeft = static_cast<int>(std::lround(11 * s));
    const int bodyRight = static_cast<int>(std::lround(21 * s));
    const int bodyTop = static_cast<int>(std::lround(15 * s));
    const int bodyBottom = static_cast<int>(std::lround(28 * s));
    const int highlightLeft = static_cast<int>(std::lround(13 * s));
    const int shadeLeft = static_cast<int>(std::lround(18 * s));
    const int dropLeft = static_cast<int>(std::lround(17 * s));
    const int dropBottom = static_cast<int>(std::lround(20 * s));
    const int wickLeft = static_cast<int>(std::lround(15.5 * s));
    const int wickTop = static_cast<int>(std::lround(12.5 * s));
    const Colour red{222, 30, 36}, maroon{128, 0, 0}, deepRed{170, 12, 20}, cream{255, 246, 228};
    const Colour yellow{255, 214, 40}, paleYellow{255, 250, 190}, white{255, 255, 255}, orange{255, 150, 20};
    const Colour green{40, 170, 60}, darkGreen{0, 100, 30}, lightGreen{110, 210, 100};
    const Colour black{30, 20, 20};

    // Paints one point (in pixels) and says whether anything covers it; c is its colour.
    auto paint = [&](double px, double py, Colour& c) {
        // Later shapes overwrite c, so their order is back to front: flame, wick, candle, leaves,
        // berries.
        bool covered = false;
        // Flame: a teardrop, pointed at the top, with a pale core and an orange rim.
        const double fy = (py / s - 9.0) / 6.5;
        // The half width at this height, as a fraction of 3.4 units. Below the centre it is a
        // plain ellipse; above, it is narrowed towards the tip: fy = 0.6 gives 0.8, but fy = -0.6
        // gives 0.8 * 0.49 = 0.392. The max keeps the root valid beyond the flame's ends.
        const double reach =
            fy < 0 ? std::sqrt(std::max(0.0, 1 - fy * fy)) * (1 + fy * 0.85) : std::sqrt(std::max(0.0, 1 - fy * fy));
        const double fx = std::abs(px / s - 16.0) / 3.4;
        if (fx <= reach && py / s >= 2.0) {
            // Runs from 0 on the axis to 1 at the edge; the test avoids dividing by a zero reach.
            const double depth = reach > 0 ? fx / reach : 1;
            c = depth > 0.8 ? orange : yellow;
            const double core = Sq((px / s - 16.0) / 1.5) + Sq((py / s - 10.0) / 3.2);
            if (core <= 1.0) c = MixColour(white, paleYellow, core);
            covered = true;
        }
        // Wick.
        if (px >= wickLeft && px < wickLeft + line && py >= wickTop && py < bodyTop) {
            c = black;
            covered = true;
        }
        // Candle: outline, highlight, round shading, a drop of wax and a melted rim.
        if (px >= bodyLeft && px < bodyRight && py >= bodyTop && py < bodyBottom) {
            const double across = (px - bodyLeft) / (bodyRight - bodyLeft);
            // The red starts to darken at 45% of the width and is fully deep at 95%.
            c = MixColour(red, deepRed, std::clamp((across - 0.45) * 2.0, 0.0, 1.0));
            if (px >= shadeLeft) c = MixColour(deepRed, maroon, 0.5);
            if (px >= highlightLeft && px < highlightLeft + line) c = cream;
            if (px >= dropLeft && px < dropLeft + line && py < dropBottom) c = cream;
            // Blocks three lines wide alternate between cream and the body colour, starting with
            // cream.
            if (py < bodyTop + line && static_cast<int>((px - bodyLeft) / (line * 3)) % 2 == 0) c = cream;
            // Comes last so that the highlight, drop and rim cannot break the outline at the sides
            // and foot.
            if (px < bodyLeft + line || px >= bodyRight - line || py >= bodyBottom - line) c = maroon;
            covered = true;
        }
        // Holly leaves with a dark rim and a light vein.
        for (double cx : {8.0, 24.0}) {
            const double leaf = Sq((px / s - cx) / 7.0) + Sq((py / s - 28.0) / 2.6);
            if (leaf <= 1.0) {
                // A smaller ellipse inside the leaf; the ring between the two becomes the dark
                // rim.
                const double inner = Sq((px / s - cx) / 5.6) + Sq((py / s - 28.0) / 1.6);
                c = inner > 1.0 ? darkGreen : green;
                if (std::abs(py / s - 28.0) < 0.25 && std::abs(px / s - cx) < 4.5) c = lightGreen;
                covered = true;
            }
        }
        // Berries with a shine.
        for (const auto& berry : {std::array<double, 2>{9.5, 27.0}, {22.5, 27.0}, {16.0, 29.8}}) {
            const double d = Sq(px / s - berry[0]) + Sq(py / s - berry[1]);
            // Squared distances, so no root is needed: 3.2 is a radius of about 1.8 units.
            if (d <= 3.2) {
                c = d > 2.2 ? maroon : red;
                if (Sq(px / s - berry[0] + 0.6) + Sq(py / s - berry[1] + 0.6) <= 0.3) c = white;
                covered = true;
            }
        }
        return covered;
    };

    Icon icon(size);
    constexpr int samples = 4;  // per axis
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    Colour c{};
                    if (paint(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples, c)) {
                        r += c.R;
                        g += c.G;
                        b += c.B;
                        a += 1;
                    }
                }
            }
            // Leaves the pixel transparent and avoids dividing by zero below.
            if (a == 0) continue;
            auto channel = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
            // Colour is averaged over the covered samples only, so edges do not darken; alpha
            // carries the coverage. With 4 of 16 samples covered, alpha is 63.75, rounded to 64.
            icon.At(x, y) = {channel(r / a), channel(g / a), channel(b / a), channel(255.0 * a / (samples * samples))};
        }
    }
    return icon;
}

Icon DrawIcon(int size) {
    if (size == 16) return Draw16();
    if (size == 24) return Draw24();
    if (size == 32) return Draw32();
    return DrawLarge(size);
}

// Unfiltered rows: plain to read back, and the same bytes for the same zlib.
void WriteIconPng(const Icon& icon, const std::string& file) {
    // The callback fills one row of four bytes per pixel, in the order red, green, blue, alpha.
    WritePngFile(file, icon.Size(), icon.Size(), 4, TPngPacking::UnfilteredBest, [&](int y, std::uint8_t* row) {
        for (int x = 0; x < icon.Size(); ++x) {
            const Rgba& p = icon.At(x, y);
            row[x * 4] = p.R;
            row[x * 4 + 1] = p.G;
            row[x * 4 + 2] = p.B;
            row[x * 4 + 3] = p.A;
        }
    });
}

}  // namespace

const std::vector<int>& AppIconSizes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<int> sizes{16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

void WriteAppIcons(const std::string& dir) {
    std::filesystem::create_directories(dir);
    for (int size : AppIconSizes()) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
        WriteIconPng(DrawIcon(size), (std::filesystem::path(dir) / name).string());
    }
}
