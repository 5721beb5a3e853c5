/*
 * Builds the window's pixels at device resolution from two form-sized pictures, the store and the
 * underlay beneath it. ComposeDense derives the scale, clips the requested area and runs three
 * passes over the same device rectangle. The first pass overwrites each pixel there with art
 * blended over the photograph, so the labels and the focus frame have to come after it.
 */
#include "ui/win32/DenseComposition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/vcl/Controls.h"
#include "ui/shared/DenseArt.h"
#include "ui/win32/NativeUi.h"

namespace {

struct TScale {
    double X;
    double Y;
};

const std::uint32_t* RowOf(const TSurface& surface, int y) {
    return surface.Pixels + static_cast<std::ptrdiff_t>(y) * surface.Width;
}

TRect DeviceRectOf(const TRect& r, TScale s) {
    return ::DeviceRectOf(r, s.X, s.Y);
}

// Four channels with room for weights.
struct TColor {
    // R, G and B are sums already multiplied by alpha and weight, and A is the coverage behind
    // them, so another colour can be added at 1 - A without dividing first.
    double B = 0, G = 0, R = 0, A = 0;
    void Add(std::uint32_t bgr, double alpha, double weight) {
        R += (bgr & 0xFFu) * weight * alpha;
        G += ((bgr >> 8) & 0xFFu) * weight * alpha;
        B += ((bgr >> 16) & 0xFFu) * weight * alpha;
        A += alpha * weight;
    }
};

std::uint32_t Pack(double r, double g, double b) {
    // Clamped because summed fractions can land a hair outside 0 to 255 and would spill into the
    // neighbouring channel.
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return channel(r) | (channel(g) << 8) | (channel(b) << 16);
}

// The photograph at device pixel (x, y): bilinear between the four form pixels around its
// centre.
TColor Background(const TSurface& underlay, double u, double v) {
    // u and v are form coordinates in which a whole number is a pixel's centre. Clamping repeats
    // the edge pixels outward, and in the last column x1 equals x0, so nothing beyond the row is
    // read.
    const double fu = std::clamp(u, 0.0, underlay.Width - 1.0);
    const double fv = std::clamp(v, 0.0, underlay.Height - 1.0);
    const int x0 = static_cast<int>(fu);
    const int y0 = static_cast<int>(fv);
    const int x1 = std::min(x0 + 1, underlay.Width - 1);
    const int y1 = std::min(y0 + 1, underlay.Height - 1);
    const double ax = fu - x0;
    const double ay = fv - y0;
    TColor c;
    c.Add(RowOf(underlay, y0)[x0], 1, (1 - ax) * (1 - ay));
    c.Add(RowOf(underlay, y0)[x1], 1, ax * (1 - ay));
    c.Add(RowOf(underlay, y1)[x0], 1, (1 - ax) * ay);
    c.Add(RowOf(underlay, y1)[x1], 1, ax * ay);
    return c;
}

// Along one axis: the form pixels a device pixel covers once each form pixel is factor
// pixels wide and the whole is shrunk to scale, with their share of it.
struct TTaps {
    int First = 0;
    double Weights[3] = {0, 0, 0};
    int Count = 0;
};

TTaps TapsOf(int device, double scale, int factor, int limit) {
    // Measured in subpixels, factor of them to a form pixel. With scale 1.5 and factor 2, device
    // pixel 1 covers 1.33 to 2.67: 0.67 of subpixel 1 (form pixel 0) and 0.67 of subpixel 2 (form
    // pixel 1), so both weights become 0.5.
    const double from = device * factor / scale;
    const double to = (device + 1) * factor / scale;
    TTaps taps;
    taps.First = static_cast<int>(std::floor(from / factor));
    for (int i = static_cast<int>(std::floor(from)); i < to && taps.Count < 3; ++i) {
        const double share = std::min<double>(to, i + 1) - std::max<double>(from, i);
        const int form = i / factor;
        // Stops at the picture's edge, so ComposePixels can read First + slot without a check of
        // its own.
        if (form >= limit) break;
        const int slot = form - taps.First;
        if (slot < 0 || slot > 2) continue;
        taps.Weights[slot] += share;
        taps.Count = std::max(taps.Count, slot + 1);
    }
    // The full span, not the share collected: where the edge cuts the span off, the weights sum to
    // less than 1 and the photograph fills the rest.
    const double total = to - from;
    for (double& w : taps.Weights) w /= total;
    return taps;
}

void ComposePixels(const TSurface& store, const TSurface& underlay, const TRect& device, const TSurface& target,
                   TScale s) {
    const int factor = PixelArtFactor(std::max(s.X, s.Y));
    std::vector<TTaps> columns;
    columns.reserve(static_cast<std::size_t>(device.Width()));
    for (int x = device.Left; x < device.Right; ++x) columns.push_back(TapsOf(x, s.X, factor, store.Width));
    for (int y = device.Top; y < device.Bottom; ++y) {
        const TTaps ty = TapsOf(y, s.Y, factor, store.Height);
        std::uint32_t* out = target.Pixels + static_cast<std::ptrdiff_t>(y) * target.Width;
        for (int x = device.Left; x < device.Right; ++x) {
            const TTaps& tx = columns[static_cast<std::size_t>(x - device.Left)];
            TColor art;
            for (int j = 0; j < ty.Count; ++j) {
                const std::uint32_t* picture = RowOf(store, ty.First + j);
                const std::uint32_t* below = RowOf(underlay, ty.First + j);
                for (int i = 0; i < tx.Count; ++i) {
                    const int fx = tx.First + i;
                    // Pixel art is wherever the store differs from the underlay.
                    if (picture[fx] != below[fx]) art.Add(picture[fx], 1, tx.Weights[i] * ty.Weights[j]);
                }
            }
            // Maps pixel centre to pixel centre: at scale 2, device pixel 1 gives 1.5 / 2 - 0.5 =
            // 0.25, a quarter of the way from form pixel 0 to form pixel 1.
            const TColor bg = Background(underlay, (x + 0.5) / s.X - 0.5, (y + 0.5) / s.Y - 0.5);
            // The photograph fills what the art leaves uncovered: with coverage 0.25, art red 200
            // and photograph red 100 give 50 + 75 = 125. The min absorbs rounding that lifts the
            // coverage above 1.
            const double rest = 1 - std::min(1.0, art.A);
            out[x] = Pack(art.R + bg.R * rest, art.G + bg.G * rest, art.B + bg.B * rest);
        }
    }
}

void DrawLabels(TForm& form, const TRect& area, const TRect& device, const TSurface& target, TScale s) {
    for (const auto& control : form.Controls()) {
        const auto* label = dynamic_cast<const TLabel*>(control.get());
        if (label == nullptr || !label->Visible || label->Caption.empty()) continue;
        if (IntersectRects(label->BoundsRect(), area).IsEmpty()) continue;
        const TRect clip = IntersectRects(DeviceRectOf(label->BoundsRect(), s), device);
        const TNativeFont font{label->Font.Name, static_cast<int>(std::lround(label->Font.PixelHeight * s.Y)),
                               label->Font.Bold};
        // The origin comes from the label, not from the clip, so repainting part of a label puts
        // its letters where they already stand.
        NativeDrawText(target.Pixels, target.Width, target.Height,
                       TViewRect{clip.Left, clip.Top, clip.Right, clip.Bottom},
                       static_cast<int>(std::lround(label->Left * s.X)),
                       static_cast<int>(std::lround(label->Top * s.Y)), font, label->Color, label->Caption);
    }
}

// The dotted frame of the focused door, its dots as wide as a form pixel rounds to.
void DrawFocus(TForm& form, const TRect& device, const TSurface& target, TScale s) {
    const TControl* control = form.Focused();
    if (control == nullptr) return;
    const int dot = FocusDotSize(s.X, s.Y);
    // The dots are laid out from the whole frame and only then clipped, so a partial repaint does
    // not shift the pattern.
    ForEachFocusDot(DeviceRectOf(control->BoundsRect(), s), dot, [&](int x, int y, bool white) {
        const TRect square = IntersectRects(TRect{x, y, x + dot, y + dot}, device);
        for (int py = square.Top; py < square.Bottom; ++py)
            std::fill_n(target.Pixels + static_cast<std::ptrdiff_t>(py) * target.Width + square.Left, square.Width(),
                        white ? 0x00FFFFFFu : 0u);
    });
}

}  // namespace

void ComposeDense(TForm& form, const TRect& formArea, const TSurface& target) {
    const TSurface store = form.BackingStore();
    const TSurface underlay = form.Underlay();
    if (store.Pixels == nullptr || underlay.Pixels == nullptr || target.Pixels == nullptr) return;
    const TScale s{static_cast<double>(target.Width) / form.ClientWidth,
                   static_cast<double>(target.Height) / form.ClientHeight};
    const TRect area = IntersectRects(formArea, form.ClientRect());
    // Clipped again in device pixels, since ComposePixels and DrawFocus write to target with no
    // other bounds check.
    const TRect device = IntersectRects(DeviceRectOf(area, s), TRect{0, 0, target.Width, target.Height});
    if (device.IsEmpty()) return;
    ComposePixels(store, underlay, device, target, s);
    DrawLabels(form, area, device, target, s);
    DrawFocus(form, device, target, s);
}
