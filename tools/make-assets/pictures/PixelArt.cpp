/*
 * Draws in palette indices and reduces finished frames to the rectangles that get stored.
 * Palette's Add hands out the indices, the Canvas shapes write them through Set, which drops
 * anything off the canvas, and later shapes cover earlier ones. Index 0, Clear, stands for "not
 * drawn" throughout, which is how one canvas can be outlined, blitted or rotated onto another
 * without hiding what lies beneath. StoreFrames comes last and replays the frames in order on a
 * model of the screen, so what it stores for a frame can depend on those before it.
 */
#include "tools/make-assets/pictures/PixelArt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art {

// The constructor has already put the night blue at index 0, so the first colour added gets index
// 1 and 255 additions fit. Equal colours are not merged: each call yields a new index. Without the
// size check, index 256 would wrap to 0 in the eight-bit result and mean Clear.
std::uint8_t Palette::Add(Rgb c) {
    if (Colors.size() >= 256) throw std::logic_error("palette full");
    Colors.push_back(c);
    return static_cast<std::uint8_t>(Colors.size() - 1);
}

void Palette::PadTo(int count) {
    if (Size() > count) throw std::logic_error("palette has more colours than its table allows");
    // Red runs through eight values and green steps once per eight entries, so the pair first
    // repeats after 256 fillers and no two fillers match in a table that Add can still index.
    for (int i = 0; Size() < count; ++i) {
        // Distinct values, never equal to a drawing colour by accident: a ramp of night blues.
        Colors.push_back(Rgb{static_cast<std::uint8_t>(8 + (i % 8)), static_cast<std::uint8_t>(12 + i / 8 % 32),
                             static_cast<std::uint8_t>(40 + i / 2 % 64)});
    }
}

void Canvas::Rect(int x0, int y0, int x1, int y1, std::uint8_t c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Set(x, y, c);
}

// Steps once per pixel of the longer axis, so neighbouring steps lie at most one pixel apart and
// leave no gaps. From (29, 5) to (3, 32) that is max(26, 27) = 27 steps, 28 points with both ends.
// Flooring keeps a coordinate such as -0.5 off the canvas, where a plain cast would pull it onto
// column 0.
void Canvas::Line(double x0, double y0, double x1, double y1, std::uint8_t c) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    // Both ends coincide, and i / steps below would divide by zero.
    if (steps == 0) {
        Set(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), c);
        return;
    }
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        Set(static_cast<int>(std::floor(x0 + dx * t)), static_cast<int>(std::floor(y0 + dy * t)), c);
    }
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry, std::uint8_t c) {
    // Also guards the divisions by rx and ry below; a radius shrunk to zero simply draws nothing.
    if (rx <= 0 || ry <= 0) return;
    const int x0 = static_cast<int>(std::floor(cx - rx)) - 1;
    const int x1 = static_cast<int>(std::ceil(cx + rx)) + 1;
    const int y0 = static_cast<int>(std::floor(cy - ry)) - 1;
    const int y1 = static_cast<int>(std::ceil(cy + ry)) + 1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double u = (x + 0.5 - cx) / rx;
            const double v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1.0) Set(x, y, c);
        }
    }
}

// Scanline fill by the even-odd rule: each row is cut at its pixel centres, and the crossings,
// sorted by x, are filled in pairs. The last point joins up with the first by itself.
void Canvas::Polygon(const std::vector<Point>& pts, std::uint8_t c) {
    if (pts.size() < 3) return;
    double minY = pts[0].Y;
    double maxY = pts[0].Y;
    for (const auto& p : pts) {
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
        const double sy = y + 0.5;
        std::vector<double> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % pts.size()];
            // An edge owns its upper end but not its lower one, so a corner exactly on the
            // scanline is not counted twice where one edge hands over to the next. Horizontal
            // edges fail both tests, which keeps the divisor b.Y - a.Y from being zero.
            if ((a.Y <= sy && b.Y > sy) || (b.Y <= sy && a.Y > sy)) {
                xs.push_back(a.X + (sy - a.Y) * (b.X - a.X) / (b.Y - a.Y));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Fills the pixels whose centres lie between the crossings: 2.3 to 5.7 starts at
            // ceil(1.8) = 2 and ends at 5, since 5.5 still fits and 6.5 does not.
            for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) Set(x, y, c);
        }
    }
}

void Canvas::ShadedDisc(double cx, double cy, double r, std::uint8_t dark, std::uint8_t mid, std::uint8_t light,
                        std::uint8_t spot) {
    const int x0 = static_cast<int>(std::floor(cx - r)) - 1;
    const int x1 = static_cast<int>(std::ceil(cx + r)) + 1;
    const int y0 = static_cast<int>(std::floor(cy - r)) - 1;
    const int y1 = static_cast<int>(std::ceil(cy + r)) + 1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double u = (x + 0.5 - cx) / r;
            const double v = (y + 0.5 - cy) / r;
            const double d = u * u + v * v;
            if (d > 1.0) continue;
            // Light from the upper left: distance to a point up and left of the centre.
            const double lu = u + 0.45;
            const double lv = v + 0.45;
            const double l = lu * lu + lv * lv;
            std::uint8_t c = mid;
            // l is a squared distance in units of the radius, so the spot reaches about 0.22 r
            // from the light point and the light zone about 0.74 r. The disc's centre has l =
            // 0.405 and comes out light; the rightmost rim, u = 1 and v = 0, has l = 2.305 and
            // comes out dark.
            if (l < 0.05) {
                c = spot;
            } else if (l < 0.55) {
                c = light;
            } else if (l > 1.55 || (u + v > 0.75 && d > 0.55)) {
                c = dark;
            }
            Set(x, y, c);
        }
    }
}

// Writes take effect at once, row by row: an fn that reads this canvas finds its own pixel still
// untouched by this pass. An answer of 0 paints Clear and so erases.
void Canvas::Paint(const std::function<int(int, int)>& fn) {
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int c = fn(x, y);
            if (c >= 0) Set(x, y, static_cast<std::uint8_t>(c));
        }
    }
}

void Canvas::Outline(std::uint8_t c) {
    // Neighbours are read from this copy; on the live canvas a fresh outline pixel would count as
    // drawing and the line would spread right and down.
    Canvas before = *this;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (before.Get(x, y) != Clear) continue;
            if (before.Get(x - 1, y) != Clear || before.Get(x + 1, y) != Clear || before.Get(x, y - 1) != Clear ||
                before.Get(x, y + 1) != Clear) {
                Set(x, y, c);
            }
        }
    }
}

void Canvas::RimShade(std::uint8_t from, std::uint8_t to) {
    Canvas before = *this;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (before.Get(x, y) != from) continue;
            if (before.Get(x + 1, y) != from || before.Get(x, y + 1) != from) Set(x, y, to);
        }
    }
}

void Canvas::Replace(std::uint8_t from, std::uint8_t to) {
    for (auto& p : Pixels)
        if (p == from) p = to;
}

void Canvas::Blit(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.Height; ++sy) {
        for (int sx = 0; sx < src.Width; ++sx) {
            const std::uint8_t c = src.Get(sx, sy);
            if (c != Clear) Set(x + sx, y + sy, c);
        }
    }
}

// Walks the target and looks up a source pixel for each, since pushing source pixels forward would
// leave holes after rounding. At angle 0, with src's pivot (15, 0) placed at (20.5, 10), target
// pixel (20, 10) has dx = 0 and dy = 0.5 and reads source pixel (15, 0).
void Canvas::BlitRotated(const Canvas& src, double pivotX, double pivotY, double px, double py, double angle) {
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const double dx = x + 0.5 - px;
            const double dy = y + 0.5 - py;
            // Inverse rotation: where in the source does this pixel come from?
            const double sx = cs * dx + sn * dy + pivotX;
            const double sy = -sn * dx + cs * dy + pivotY;
            const std::uint8_t c = src.Get(static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy)));
            if (c != Clear) Set(x, y, c);
        }
    }
}

Canvas Canvas::FlippedX() const {
    Canvas out(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) out.Set(Width - 1 - x, y, Get(x, y));
    return out;
}

std::vector<Point> StarPoints(double cx, double cy, double outer, double inner, int points, double turn) {
    std::vector<Point> pts;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < points * 2; ++i) {
        // y grows downwards, so -pi / 2 is straight up. Five points give ten corners, alternately
        // outer and inner, 36 degrees apart.
        const double a = -pi / 2 + turn + i * pi / points;
        const double r = (i % 2 == 0) ? outer : inner;
        pts.push_back(Point{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return pts;
}

// Zero would map to itself for good, which is why the constructor replaces a zero seed. A state of
// 1 becomes 8193, is unchanged by the right shift and ends as 270369.
std::uint32_t Seeded::Next() {
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
}

namespace {

// The bounds start inverted, so the first drawn pixel sets all four, and x1 is still -1 if there
// was none. They are inclusive, hence the + 1 in the sizes.
StoredFrame Crop(const Canvas& c) {
    int x0 = c.Width;
    int y0 = c.Height;
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < c.Height; ++y) {
        for (int x = 0; x < c.Width; ++x) {
            if (c.Get(x, y) == Clear) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) {  // nothing drawn: one transparent pixel keeps the frame's timing
        return StoredFrame{0, 0, 1, 1, {Clear}};
    }
    StoredFrame f{x0, y0, x1 - x0 + 1, y1 - y0 + 1, {}};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) f.Indices.push_back(c.Get(x, y));
    return f;
}

}  // namespace

std::vector<StoredFrame> StoreFrames(const Picture& picture) {
    std::vector<StoredFrame> out;
    Canvas screen(picture.Width, picture.Height);
    for (size_t i = 0; i < picture.Frames.size(); ++i) {
        const Frame& f = picture.Frames[i];
        if (f.Image.Width != picture.Width || f.Image.Height != picture.Height)
            throw std::logic_error(picture.Name + ": frame size differs from the screen");
        const bool keeps = f.Disposal == 0 || f.Disposal == 1;
        if (f.Opaque) {
            out.push_back(StoredFrame{0, 0, picture.Width, picture.Height, f.Image.Pixels});
        } else if (keeps && i > 0 && !f.Repaint) {
            Canvas diff(picture.Width, picture.Height);
            for (int y = 0; y < picture.Height; ++y) {
                for (int x = 0; x < picture.Width; ++x) {
                    const std::uint8_t want = f.Image.Get(x, y);
                    if (want == screen.Get(x, y)) continue;
                    // In a stored difference Clear means "leave this pixel alone", so it cannot
                    // take back a pixel that an earlier kept frame drew.
                    if (want == Clear) throw std::logic_error(picture.Name + ": a kept frame cannot clear a pixel");
                    diff.Set(x, y, want);
                }
            }
            out.push_back(Crop(diff));
        } else {
            out.push_back(Crop(f.Image));
        }
        if (keeps) {
            const StoredFrame& s = out.back();
            for (int y = 0; y < s.Height; ++y)
                for (int x = 0; x < s.Width; ++x) {
                    const std::uint8_t c = s.Indices[static_cast<size_t>(y) * s.Width + x];
                    // Clear pixels let the earlier picture show through, so the model keeps its
                    // old value there; in an opaque frame index 0 is a colour like the others and
                    // overwrites.
                    if (c != Clear || f.Opaque) screen.Set(s.Left + x, s.Top + y, c);
                }
        }
    }
    // A kept animation loops back to its first frame over what the last one left: every
    // pixel a later frame changed has to be drawn again by the first frame.
    if (!picture.Frames.empty() && (picture.Frames[0].Disposal == 0 || picture.Frames[0].Disposal == 1)) {
        const Canvas& first = picture.Frames[0].Image;
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                if (screen.Get(x, y) != Clear && first.Get(x, y) == Clear && !picture.Frames[0].Opaque)
                    throw std::logic_error(picture.Name + ": the first frame does not restore the loop");
    }
    return out;
}

}  // namespace art
