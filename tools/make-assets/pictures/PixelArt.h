// A small pixel-art toolkit for the calendar's pictures: a palette, a canvas of colour
// indices, filled and shaded shapes, outlines and sprite blits. Pictures are plain data
// here (frames of indices, colours, timing); turning them into GIF streams is Pictures.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb Hex(std::uint32_t rgb) {
    return Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
               static_cast<std::uint8_t>(rgb)};
}

// The winter-night blue the pictures are made to sit on. Index 0 of every palette holds it
// and is the transparent index, so a viewer that ignores transparency still shows the night.
constexpr Rgb NightBlue = Hex(0x141C40);
constexpr std::uint8_t Clear = 0;

class Palette {
public:
    Palette() { Colors.push_back(NightBlue); }
    std::uint8_t Add(std::uint32_t rgb) { return Add(Hex(rgb)); }
    std::uint8_t Add(Rgb c);
    // Fills the table up to exactly count entries with a quiet ramp of distinct night blues,
    // so that the table has the size the picture's slot was laid out for.
    void PadTo(int count);
    int Size() const { return static_cast<int>(Colors.size()); }
    std::vector<Rgb> Colors;
};

struct Point {
    double X = 0;
    double Y = 0;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, std::uint8_t fill = Clear)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, fill) {}

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    std::uint8_t Get(int x, int y) const { return Inside(x, y) ? Pixels[static_cast<size_t>(y) * Width + x] : Clear; }
    void Set(int x, int y, std::uint8_t c) {
        if (Inside(x, y)) Pixels[static_cast<size_t>(y) * Width + x] = c;
    }
    // Sets only where something is drawn already (for shading inside a silhouette).
    void Tint(int x, int y, std::uint8_t c) {
        if (Get(x, y) != Clear) Set(x, y, c);
    }

    // Shapes; corners inclusive, centres and radii in pixels (pixel centres at +0.5).
    void Rect(int x0, int y0, int x1, int y1, std::uint8_t c);
    void HLine(int x0, int x1, int y, std::uint8_t c) { Rect(x0, y, x1, y, c); }
    void VLine(int x, int y0, int y1, std::uint8_t c) { Rect(x, y0, x, y1, c); }
    void Line(double x0, double y0, double x1, double y1, std::uint8_t c);
    void Ellipse(double cx, double cy, double rx, double ry, std::uint8_t c);
    void Disc(double cx, double cy, double r, std::uint8_t c) { Ellipse(cx, cy, r, r, c); }
    void Polygon(const std::vector<Point>& pts, std::uint8_t c);
    // A disc lit from the upper left: dark rim on the lower right, a highlight spot.
    void ShadedDisc(double cx, double cy, double r, std::uint8_t dark, std::uint8_t mid, std::uint8_t light,
                    std::uint8_t spot);
    // Per pixel: fn(x, y) answers an index, or -1 to leave the pixel alone.
    void Paint(const std::function<int(int, int)>& fn);

    // A one-pixel outline on every clear pixel that touches the drawing (4-neighbourhood).
    void Outline(std::uint8_t c);
    // Pixels of the drawing whose right or lower neighbour is clear get the shadow colour.
    void RimShade(std::uint8_t from, std::uint8_t to);
    void Replace(std::uint8_t from, std::uint8_t to);
    // Copies every drawn pixel of src with its top-left corner at (x, y).
    void Blit(const Canvas& src, int x, int y);
    // Draws src rotated by angle (radians, clockwise) about src's pivot, which lands at (px, py).
    void BlitRotated(const Canvas& src, double pivotX, double pivotY, double px, double py, double angle);
    Canvas FlippedX() const;

    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};

// A five-pointed star with its top point up.
std::vector<Point> StarPoints(double cx, double cy, double outer, double inner, int points = 5, double turn = 0);

// Deterministic numbers for snowflake positions and the like (a 32-bit xorshift).
class Seeded {
public:
    explicit Seeded(std::uint32_t seed) : State(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t Next();
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t State;
};

// One frame of a picture: the whole logical screen as the frame wants it to look.
struct Frame {
    Canvas Image;
    int Delay = 10;  // hundredths of a second
    int Disposal = 2;
    bool Opaque = false;           // no transparent index (only a full first frame may be opaque)
    bool Repaint = false;          // a kept frame stores all it draws (for colour cycling), not just changes
    std::vector<Rgb> LocalColors;  // empty: the frame uses the global table
    std::vector<std::string> Comments;
};

struct Picture {
    std::string Name;
    int Width = 0;
    int Height = 0;
    int LoopCount = 0;
    std::vector<Rgb> GlobalColors;
    std::vector<Frame> Frames;
};

// A frame as it is stored: its rectangle inside the logical screen and its indices.
struct StoredFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Indices;
};

// Frames that leave earlier frames in place (disposal 0 or 1) are stored as the pixels that
// differ from what is already on screen; all others as the bounding box of what they draw.
std::vector<StoredFrame> StoreFrames(const Picture& picture);

}  // namespace art
