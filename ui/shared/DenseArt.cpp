/*
 * Splits a form area into two layers in the screen's format: the photograph at its own size, and
 * the pixel art enlarged by a whole factor over transparency. PixelArtFactor derives such a factor
 * from the scale, and DeviceRectOf gives the device pixels covered. Nothing is clipped, so source
 * must lie inside both surfaces.
 */
#include "ui/shared/DenseArt.h"

#include "ui/shared/ScreenPixels.h"

namespace {

const std::uint32_t* RowOf(const TSurface& surface, int y) {
    return surface.Pixels + static_cast<std::ptrdiff_t>(y) * surface.Width;
}

}  // namespace

// Rounds up: 1.25 gives 2, and a shrunk 0.5 gives 1.
int PixelArtFactor(double scale) {
    // A hair of tolerance, so that 2.0000001 is still 2.
    return std::max(1, static_cast<int>(std::ceil(scale - 1e-6)));
}

TRect DeviceRectOf(const TRect& formRect, double scaleX, double scaleY) {
    return TRect{
        static_cast<int>(std::floor(formRect.Left * scaleX)), static_cast<int>(std::floor(formRect.Top * scaleY)),
        static_cast<int>(std::ceil(formRect.Right * scaleX)), static_cast<int>(std::ceil(formRect.Bottom * scaleY))};
}

void CopyUnderlay(const TSurface& underlay, const TRect& source, std::uint32_t* to, int stride) {
    for (int y = 0; y < source.Height(); ++y) {
        ToScreenPixels(RowOf(underlay, source.Top + y) + source.Left, to + static_cast<std::ptrdiff_t>(y) * stride,
                       source.Width());
    }
}

bool BuildPixelArt(const TSurface& store, const TSurface& underlay, const TRect& source, int factor, std::uint32_t* to,
                   int stride) {
    bool any = false;
    const int width = source.Width() * factor;
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint32_t* picture = RowOf(store, source.Top + y) + source.Left;
        const std::uint32_t* below = RowOf(underlay, source.Top + y) + source.Left;
        std::uint32_t* row = to + static_cast<std::ptrdiff_t>(y) * factor * stride;
        for (int x = 0; x < source.Width(); ++x) {
            const bool drawn = picture[x] != below[x];
            any = any || drawn;
            // ScreenPixel sets alpha to 0xFF, so even drawn black stays distinct from the
            // transparent 0.
            std::fill_n(row + x * factor, factor, drawn ? ScreenPixel(picture[x]) : 0u);
        }
        // The band's first row is complete by now; the other factor - 1 rows repeat it.
        for (int copy = 1; copy < factor; ++copy)
            std::copy_n(row, width, row + static_cast<std::ptrdiff_t>(copy) * stride);
    }
    return any;
}
