/*
 * Builds two small 16-colour images in memory, byte by byte: an icon file with a transparency mask
 * and a bitmap file. Each picture starts as a grid of palette indices, one computed from shape
 * formulas, the other read from rows of letters. Shared helpers then append the info header, the
 * palette and the packed pixels to the output vector. They only append, so the order of the calls
 * is the file's layout, and the sizes and offsets written early must match the bytes that follow.
 */
#include "tools/make-assets/Icons.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/LittleEndian.h"
#include "tools/make-assets/AssetFiles.h"

namespace {
// The classic 16-colour palette, in its usual order.
enum Colour : std::uint8_t {
    // The values are indices into PaletteRGB, so both lists must keep the same order, and each
    // must stay below 16 to fit in four bits.
    Black,
    Maroon,
    DarkGreen,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Green,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White,
};
constexpr std::uint8_t PaletteRGB[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Entries go out as blue, green, red and a zero byte, 64 bytes in all, which the size sums below
// count as 16 * 4.
void PutPalette(std::vector<std::uint8_t>& out) {
    for (const auto& c : PaletteRGB) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
}

// A positive height means bottom-up rows, which is the order PutPixels4 writes. The zero colour
// count at the end stands for the full 16 entries of a 4-bit image, so PutPalette must follow with
// all of them.
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, std::uint32_t imageBytes) {
    AppendU32(out, 40);
    AppendU32(out, static_cast<std::uint32_t>(width));
    AppendU32(out, static_cast<std::uint32_t>(height));
    AppendU16(out, 1);
    AppendU16(out, 4);
    AppendU32(out, 0);  // uncompressed
    AppendU32(out, imageBytes);
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendU32(out, 0);
}

// 4-bit rows, bottom row first, each padded to 4 bytes.
template <int W, int H>
void PutPixels4(std::vector<std::uint8_t>& out, const std::array<std::array<std::uint8_t, W>, H>& pixels) {
    for (int y = H - 1; y >= 0; --y) {
        int written = 0;
        // The left pixel takes the high four bits. W must be even because x + 1 is read too, and a
        // value above 15 would spill into its neighbour.
        for (int x = 0; x < W; x += 2, ++written)
            out.push_back(static_cast<std::uint8_t>((pixels[y][x] << 4) | pixels[y][x + 1]));
        for (; written % 4 != 0; ++written) out.push_back(0);
    }
}

constexpr int IconSize = 32;
// Lies outside the palette, so it must be replaced before the pixels are packed.
constexpr std::uint8_t Clear = 0xFF;  // transparent in the icon's mask
using TIconPixels = std::array<std::array<std::uint8_t, IconSize>, IconSize>;

double Square(double v) {
    return v * v;
}

// A lit candle standing in a sprig of holly. The drawing's units are pixels, one row
// lower than the icon's: the bottom berry keeps a clear row below it, as the desktop's
// icon themes want of every icon.
TIconPixels DrawCandle() {
    TIconPixels p;
    // Later shapes overwrite earlier ones in the loop below, so the order of the tests decides
    // what lies in front: flame, wick, candle, wax, leaves, berries.
    for (auto& row : p) row.fill(Clear);
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const double px = x + 0.5;
            const double py = y + 1.5;
            // Flame: a teardrop, pointed at the top, with a white core.
            const double fy = (py - 9.0) / 6.5;
            // The flame's half-width as a fraction of 3.4 pixels. Above the centre the extra
            // factor narrows it: fy = -0.5 gives 0.866 * 0.575 = 0.50, while fy = 0.5 keeps 0.87.
            // The max keeps the root's argument from going negative beyond the tips.
            const double reach = fy < 0 ? std::sqrt(std::max(0.0, 1 - fy * fy)) * (1 + fy * 0.85)
                                        : std::sqrt(std::max(0.0, 1 - fy * fy));
            const double fx = std::abs(px - 16.0) / 3.4;
            const bool core = Square((px - 16.0) / 1.3) + Square((py - 10.0) / 2.8) <= 1.0;
            if (fx <= reach && py >= 2.0) p[y][x] = core ? White : Yellow;
            // Wick.
            if (x == 15 && (y == 12 || y == 13)) p[y][x] = Black;
            // Candle body with a highlight on its left and shade on its right.
            if (y >= 14 && y <= 26 && x >= 11 && x <= 20) {
                p[y][x] = (x == 11 || x == 20) ? Maroon : (x == 13 ? White : (x >= 18 ? Maroon : Red));
                if (y == 14 && x > 11 && x < 20) p[y][x] = (x % 3 == 0) ? White : Red;  // melted rim
            }
            // A wax drop running down the front.
            if (x == 17 && y >= 15 && y <= 18) p[y][x] = White;
            // Holly leaves and berries at the foot.
            const bool leftLeaf = Square((px - 8.0) / 7.0) + Square((py - 28.0) / 2.6) <= 1.0;
            const bool rightLeaf = Square((px - 24.0) / 7.0) + Square((py - 28.0) / 2.6) <= 1.0;
            if (leftLeaf || rightLeaf) {
                // The leaves span 1 to 15 and 17 to 31 and never overlap, so leftLeaf alone picks
                // the centre.
                const bool edge = Square((px - (leftLeaf ? 8.0 : 24.0)) / 5.6) + Square((py - 28.0) / 1.6) > 1.0;
                p[y][x] = edge ? DarkGreen : Green;
            }
            // The bottom berry's lowest pixels are in row 30: py = 31.5 gives d = 2.89 + 0.25 =
            // 3.14, just within 3.2. Moving or enlarging it can fill the clear row 31.
            for (const auto& berry : {std::array<double, 2>{9.5, 27.0}, {22.5, 27.0}, {16.0, 29.8}}) {
                const double d = Square(px - berry[0]) + Square(py - berry[1]);
                if (d <= 3.2) p[y][x] = d <= 0.8 && px < berry[0] ? White : (d <= 2.0 ? Red : Maroon);
            }
        }
    }
    return p;
}

constexpr const char* HouseRows[16] = {
    "................",  //
    ".......kk.......",  // roof ridge
    "......kmrk......",  //
    ".....kmrrrk.....",  //
    "....kmrrrrrk....",  //
    "...kmrrrrrrrk...",  //
    "..kmrrrrrrrrrk..",  //
    ".kkkkkkkkkkkkkk.",  // eaves
    "..kwwwwwwwwwwk..",  // wall
    "..kwkkkkwkkkwk..",  //
    "..kwkcckwkmkwk..",  // window and door
    "..kwkcckwkmkwk..",  //
    "..kwkkkkwkmkwk..",  //
    "..kwwwwwwkmkwk..",  //
    ".kkkkkkkkkkkkkk.",  // sill
    "................",  //
};

std::uint8_t GlyphColour(char c) {
    switch (c) {
        case '.':
            return Silver;
        case 'k':
            return Black;
        case 'r':
            return Red;
        case 'm':
            return Maroon;
        case 'w':
            return White;
        case 'c':
            return Aqua;
        default:
            // A mistyped letter in HouseRows stops the build of the glyph instead of giving a
            // wrong colour.
            throw std::logic_error(std::string("unknown glyph colour ") + c);
    }
}
}  // namespace

std::vector<std::uint8_t> MakeMainIcon() {
    const TIconPixels pixels = DrawCandle();
    std::array<std::array<std::uint8_t, IconSize>, IconSize> colours{};
    for (int y = 0; y < IconSize; ++y) {
        // See-through pixels must be black: the mask keeps the screen there and the colour is
        // XORed onto it, so zero leaves it unchanged.
        for (int x = 0; x < IconSize; ++x) colours[y][x] = pixels[y][x] == Clear ? std::uint8_t{Black} : pixels[y][x];
    }
    constexpr std::uint32_t xorBytes = IconSize * IconSize / 2;
    // One bit per pixel makes 4 bytes a row, already a multiple of four, so the mask needs no
    // padding.
    constexpr std::uint32_t andBytes = IconSize * 4;
    constexpr std::uint32_t imageBytes = 40 + 16 * 4 + xorBytes + andBytes;  // 744

    std::vector<std::uint8_t> out;
    AppendU16(out, 0);  // reserved
    AppendU16(out, 1);  // icon
    AppendU16(out, 1);  // one image
    out.push_back(IconSize);
    out.push_back(IconSize);
    out.push_back(16);  // colours
    out.push_back(0);
    AppendU16(out, 1);  // planes
    AppendU16(out, 4);  // bits per pixel
    AppendU32(out, imageBytes);
    // The image starts right after the 6-byte header and the single 16-byte directory entry.
    AppendU32(out, 6 + 16);
    // An icon's info header counts the colour rows and the mask rows together, hence the doubled
    // height.
    PutInfoHeader(out, IconSize, IconSize * 2, xorBytes + andBytes);
    PutPalette(out);
    PutPixels4<IconSize, IconSize>(out, colours);
    // Transparency mask: 1 bit per pixel, set where the icon is see-through.
    for (int y = IconSize - 1; y >= 0; --y) {
        for (int byte = 0; byte < IconSize / 8; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // The leftmost pixel is the highest bit: x = 10 falls in byte 1, bit 2, and sets
                // 0x20. This reads pixels, not colours, where Clear is already lost.
                if (pixels[y][byte * 8 + bit] == Clear) bits |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            out.push_back(bits);
        }
    }
    return out;
}

std::vector<std::uint8_t> MakeMenuGlyph() {
    std::array<std::array<std::uint8_t, 16>, 16> pixels{};
    for (int y = 0; y < 16; ++y) {
        if (std::string(HouseRows[y]).size() != 16) throw std::logic_error("glyph row of the wrong width");
        for (int x = 0; x < 16; ++x) pixels[y][x] = GlyphColour(HouseRows[y][x]);
    }
    constexpr std::uint32_t pixelBytes = 16 * 8;
    // File header, info header and palette come to 118 bytes; the pixels start there.
    constexpr std::uint32_t offset = 14 + 40 + 16 * 4;
    std::vector<std::uint8_t> out;
    PutText(out, "BM");
    AppendU32(out, offset + pixelBytes);  // 246
    AppendU32(out, 0);
    AppendU32(out, offset);
    PutInfoHeader(out, 16, 16, pixelBytes);
    PutPalette(out);
    PutPixels4<16, 16>(out, pixels);
    return out;
}
