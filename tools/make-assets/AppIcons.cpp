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

// The colours of the candle at every size but the window icon's own 32 pixels.
struct Colour {
    double R, G, B;
};
constexpr Colour kRed{222, 30, 36}, kMaroon{128, 0, 0}, kDeepRed{170, 12, 20}, kShade{149, 6, 10};
constexpr Colour kCream{255, 246, 228}, kYellow{255, 214, 40}, kPaleYellow{255, 250, 190}, kWhite{255, 255, 255};
constexpr Colour kOrange{255, 150, 20}, kGreen{40, 170, 60}, kDarkGreen{0, 100, 30}, kLightGreen{110, 210, 100};
constexpr Colour kBlack{30, 20, 20};

// The palette by the letters of the drawings below.
Rgba Letter(char c) {
    const auto opaque = [](Colour colour) {
        return Rgba{static_cast<std::uint8_t>(colour.R), static_cast<std::uint8_t>(colour.G),
                    static_cast<std::uint8_t>(colour.B), 255};
    };
    switch (c) {
        case '.':
            return {};
        case 'k':
            return opaque(kBlack);
        case 'o':
            return opaque(kOrange);
        case 'y':
            return opaque(kYellow);
        case 'p':
            return opaque(kPaleYellow);
        case 'w':
            return opaque(kWhite);
        case 'c':
            return opaque(kCream);
        case 'r':
            return opaque(kRed);
        case 'h':
            return opaque(kShade);
        case 'm':
            return opaque(kMaroon);
        case 'g':
            return opaque(kGreen);
        case 'd':
            return opaque(kDarkGreen);
        case 'l':
            return opaque(kLightGreen);
        default:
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

// Too small to draw by formula: each pixel placed by hand, the larger sizes' candle in
// their colours (flame with its orange rim and pale core, the cream highlight and drop, the
// shaded side, holly with its vein, berries with their shine), inside a one-pixel margin.
Icon Draw16() {
    return FromRows({
        "................",  //
        ".......oo.......",  // flame
        ".......yy.......",  //
        "......oyyo......",  //
        "......ypwy......",  //
        "......ywwy......",  //
        ".......yk.......",  // wick
        ".....mccrcm.....",  // melted rim
        ".....mcrchm.....",  // candle, a drop running down
        ".....mcrrhm.....",  //
        ".....mcrrhm.....",  //
        ".....mcrrhm.....",  //
        "..ddwrmmmmwrdd..",  // holly leaves
        ".dglrmgwrgrmlgd.",  // and berries
        "..dddddrmddddd..",  //
        "................",  //
    });
}

Icon Draw24() {
    return FromRows({
        "........................",  //
        "...........oo...........",  // flame
        "...........yy...........",  //
        "..........oyyo..........",  //
        "..........yyyy..........",  //
        ".........oyppyo.........",  //
        ".........oypwyo.........",  //
        ".........oywwyo.........",  //
        "..........ywwy..........",  //
        "..........ypky..........",  // wick
        "...........yk...........",  //
        "........mccrrccm........",  // melted rim
        "........mrcrrchm........",  // candle, a drop running down
        "........mrcrrchm........",  //
        "........mrcrrhhm........",  //
        "........mrcrrhhm........",  //
        "........mrcrrhhm........",  //
        "........mrcrrhhm........",  //
        "...dddwrmrcrrhhwrmddd...",  // holly leaves
        "..dgggrrmmmmmmmrrmgggd..",  // and berries
        ".dglllmmmlgwrglmmmlllgd.",  //
        "..dddddddddrmddddddddd..",  //
        "...........mm...........",  //
        "........................",  //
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
// Coordinates are the 32-pixel icon's, scaled to leave the margin; the candle's straight
// edges fall on whole pixels, its outline is a whole number of pixels wide.
Colour MixColour(Colour a, Colour b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

double Sq(double v) {
    return v * v;
}

// The empty margin around an icon's drawing, as the hicolor theme's guidelines ask:
// one pixel at the small sizes, a twenty-fourth of the size from 48 pixels up.
int MarginOf(int size) {
    return std::max(1, size / 24);
}

Icon DrawLarge(int size) {
    // The drawing spans 30 units across (1 to 31) and as much from the flame's tip to the
    // foot of the holly; it is centred, with the margin all round.
    const double k = (size - 2.0 * MarginOf(size)) / 30.0;
    const double half = size / 2.0;
    auto toPixel = [&](double unit, double centre) {
        return static_cast<int>(std::lround(half + (unit - centre) * k));
    };
    const int line = std::max(1, static_cast<int>(std::lround(k)));
    const int bodyLeft = toPixel(11, 16);
    const int bodyRight = toPixel(21, 16);
    const int bodyTop = toPixel(15, 17);
    const int bodyBottom = toPixel(28, 17);
    const int highlightLeft = toPixel(13, 16);
    const int shadeLeft = toPixel(18, 16);
    const int dropLeft = toPixel(17, 16);
    const int dropBottom = toPixel(20, 17);
    const int wickLeft = toPixel(15.5, 16);
    const int wickTop = toPixel(12.5, 17);

    // Paints one point (in pixels) and says whether anything covers it; c is its colour.
    auto paint = [&](double px, double py, Colour& c) {
        bool covered = false;
        // The drawing's own units: (16, 17) is the icon's centre.
        const double u = 16 + (px - half) / k;
        const double v = 17 + (py - half) / k;
        // Flame: a teardrop, pointed at the top, with a pale core and an kOrange rim.
        const double fy = (v - 9.0) / 6.5;
        const double reach =
            fy < 0 ? std::sqrt(std::max(0.0, 1 - fy * fy)) * (1 + fy * 0.85) : std::sqrt(std::max(0.0, 1 - fy * fy));
        const double fx = std::abs(u - 16.0) / 3.4;
        if (fx <= reach && v >= 2.0) {
            const double depth = reach > 0 ? fx / reach : 1;
            c = depth > 0.8 ? kOrange : kYellow;
            const double core = Sq((u - 16.0) / 1.5) + Sq((v - 10.0) / 3.2);
            if (core <= 1.0) c = MixColour(kWhite, kPaleYellow, core);
            covered = true;
        }
        // Wick.
        if (px >= wickLeft && px < wickLeft + line && py >= wickTop && py < bodyTop) {
            c = kBlack;
            covered = true;
        }
        // Candle: outline, highlight, round shading, a drop of wax and a melted rim.
        if (px >= bodyLeft && px < bodyRight && py >= bodyTop && py < bodyBottom) {
            const double across = (px - bodyLeft) / (bodyRight - bodyLeft);
            c = MixColour(kRed, kDeepRed, std::clamp((across - 0.45) * 2.0, 0.0, 1.0));
            if (px >= shadeLeft) c = kShade;
            if (px >= highlightLeft && px < highlightLeft + line) c = kCream;
            if (px >= dropLeft && px < dropLeft + line && py < dropBottom) c = kCream;
            if (py < bodyTop + line && static_cast<int>((px - bodyLeft) / (line * 3)) % 2 == 0) c = kCream;
            if (px < bodyLeft + line || px >= bodyRight - line || py >= bodyBottom - line) c = kMaroon;
            covered = true;
        }
        // Holly leaves with a dark rim and a light vein.
        for (double cx : {8.0, 24.0}) {
            const double leaf = Sq((u - cx) / 7.0) + Sq((v - 28.0) / 2.6);
            if (leaf <= 1.0) {
                const double inner = Sq((u - cx) / 5.6) + Sq((v - 28.0) / 1.6);
                c = inner > 1.0 ? kDarkGreen : kGreen;
                if (std::abs(v - 28.0) < 0.25 && std::abs(u - cx) < 4.5) c = kLightGreen;
                covered = true;
            }
        }
        // Berries with a shine.
        for (const auto& berry : {std::array<double, 2>{9.5, 27.0}, {22.5, 27.0}, {16.0, 29.8}}) {
            const double d = Sq(u - berry[0]) + Sq(v - berry[1]);
            if (d <= 3.2) {
                c = d > 2.2 ? kMaroon : kRed;
                if (Sq(u - berry[0] + 0.6) + Sq(v - berry[1] + 0.6) <= 0.3) c = kWhite;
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
            if (a == 0) continue;
            auto channel = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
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
