/*
 * Fits the form's window onto a screen and maps between form and window pixels. PlaceWindow
 * chooses the scale, and the mapping functions must be given that same scale to match the window.
 * Areas are rounded outward, while a point lands on a single pixel.
 */
#include "ui/shared/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

int Down(double v) {
    return static_cast<int>(std::floor(v));
}

int Up(double v) {
    return static_cast<int>(std::ceil(v));
}

}  // namespace

TWindowPlacement PlaceWindow(const TRect& available, const TFrameMargins& frame, int formWidth, int formHeight) {
    TWindowPlacement placement;
    const int roomWidth = available.Width() - frame.Left - frame.Right;
    const int roomHeight = available.Height() - frame.Top - frame.Bottom;
    int width = formWidth;
    int height = formHeight;
    if (formWidth > 0 && formHeight > 0 && (roomWidth < formWidth || roomHeight < formHeight)) {
        // The tighter side decides: an 800x600 form in a 400x450 room gets min(0.5, 0.75) = 0.5,
        // so 400x300. The 0.05 floor keeps the scale positive even when the frame leaves no room,
        // as FormRectOf and FormPointOf divide by it.
        placement.Scale = std::max(0.05, std::min(double(roomWidth) / formWidth, double(roomHeight) / formHeight));
        width = std::max(1, Down(formWidth * placement.Scale));
        height = std::max(1, Down(formHeight * placement.Scale));
    }
    const int outerWidth = width + frame.Left + frame.Right;
    const int outerHeight = height + frame.Top + frame.Bottom;
    const int left = available.Left + (available.Width() - outerWidth) / 2;
    const int top = available.Top + (available.Height() - outerHeight) / 2;
    placement.Client = MakeRect(left + frame.Left, top + frame.Top, width, height);
    return placement;
}

TRect WindowRectOf(const TRect& formRect, double scale) {
    if (scale == 1.0) return formRect;
    return TRect{Down(formRect.Left * scale) - 1, Down(formRect.Top * scale) - 1, Up(formRect.Right * scale) + 1,
                 Up(formRect.Bottom * scale) + 1};
}

TRect FormRectOf(const TRect& windowRect, double scale, const TRect& client) {
    if (scale == 1.0) return windowRect;
    const TRect r{Down(windowRect.Left / scale) - 1, Down(windowRect.Top / scale) - 1, Up(windowRect.Right / scale) + 1,
                  Up(windowRect.Bottom / scale) + 1};
    // Here client is in form pixels, like r; the added margin must not reach past it.
    const TRect within{std::max(r.Left, client.Left), std::max(r.Top, client.Top), std::min(r.Right, client.Right),
                       std::min(r.Bottom, client.Bottom)};
    return within.IsEmpty() ? TRect{} : within;
}

TPoint FormPointOf(double windowX, double windowY, double scale) {
    // Rounding down takes -0.5 to -1; truncation would put it on form pixel 0.
    return TPoint{Down(windowX / scale), Down(windowY / scale)};
}

TPoint WindowPointOf(const TPoint& formPoint, double scale) {
    return TPoint{static_cast<int>(formPoint.X * scale), static_cast<int>(formPoint.Y * scale)};
}
