// The arithmetic of composing the window at the device's own resolution, for a screen
// denser than the form's pixels (or a window shrunk to fit): where a form area lands in
// device pixels, the photograph's pixels, the pixel art as squares of a whole factor,
// and the dots of the focus frame. The desktop binding scales and smooths with its own
// means (ui/qt/DenseFrame).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"

// The whole factor pixel art is scaled by before it is smoothed down to the scale.
int PixelArtFactor(double scale);

// The device pixels covering a form area, whole pixels outward.
TRect DeviceRectOf(const TRect& formRect, double scaleX, double scaleY);

// The underlay's pixels of source, in the screen's format, rows of stride pixels.
void CopyUnderlay(const TSurface& underlay, const TRect& source, std::uint32_t* to, int stride);

// The pixel art of source: wherever the store differs from the underlay, its pixel in
// the screen's format as a square of factor x factor, else transparent (0). A picture
// pixel that happens to match the photograph shows the photograph's: the same colour.
// Rows of stride pixels; answers whether any pixel art is there.
bool BuildPixelArt(const TSurface& store, const TSurface& underlay, const TRect& source, int factor, std::uint32_t* to,
                   int stride);

// The dotted focus frame around a device rectangle, its dots dot pixels wide:
// put(x, y, white) for each dot, alternating white and black along each edge.
template <class F>
void ForEachFocusDot(const TRect& r, int dot, F put) {
    int index = 0;
    for (int x = r.Left; x + dot <= r.Right; x += dot, ++index) {
        put(x, r.Top, index % 2 == 0);
        put(x, r.Bottom - dot, (index + r.Height() / dot + 1) % 2 == 0);
    }
    index = 0;
    for (int y = r.Top; y + dot <= r.Bottom; y += dot, ++index) {
        put(r.Left, y, index % 2 == 0);
        put(r.Right - dot, y, (index + r.Width() / dot + 1) % 2 == 0);
    }
}

// The focus frame's dot: as wide as a form pixel rounds to.
inline int FocusDotSize(double scaleX, double scaleY) {
    return std::max(1, static_cast<int>(std::lround(std::min(scaleX, scaleY))));
}
