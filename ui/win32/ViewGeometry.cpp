/*
 * Converts between the window code's plain view types and the rectangle and point types of the
 * shared placement and scaling rules, which do the arithmetic. Nothing is stored between calls, so
 * the caller passes in the scale each time.
 */
#include "ui/win32/ViewGeometry.h"

#include <cmath>

#include "ui/shared/DenseArt.h"
#include "ui/shared/WindowPlacement.h"

namespace {

TRect RectOf(const TViewRect& r) {
    return TRect{r.Left, r.Top, r.Right, r.Bottom};
}

TViewRect ViewOf(const TRect& r) {
    return TViewRect{r.Left, r.Top, r.Right, r.Bottom};
}

}  // namespace

TViewPlacement PlaceView(const TViewRect& work, const TViewRect& margins, int formWidth, int formHeight,
                         double density) {
    // The form's size is multiplied by the density and rounded to the nearest pixel before
    // placing: 333 at 1.25 is 416.25, so 416.
    const TWindowPlacement placement = PlaceWindow(
        RectOf(work), TFrameMargins{margins.Left, margins.Top, margins.Right, margins.Bottom},
        static_cast<int>(std::lround(formWidth * density)), static_cast<int>(std::lround(formHeight * density)));
    // The placement's scale applies on top of the density: 1.5 with a shrink to 0.8 gives 1.2.
    return TViewPlacement{ViewOf(placement.Client), density * placement.Scale};
}

TViewRect ViewDeviceRectOf(const TViewRect& formRect, double scale) {
    return ViewOf(DeviceRectOf(RectOf(formRect), scale, scale));
}

TViewRect ViewWindowRectOf(const TViewRect& formRect, double scale) {
    return ViewOf(WindowRectOf(RectOf(formRect), scale));
}

TViewRect ViewFormRectOf(const TViewRect& deviceRect, double scale, int formWidth, int formHeight) {
    return ViewOf(FormRectOf(RectOf(deviceRect), scale, TRect{0, 0, formWidth, formHeight}));
}

void ViewFormPointOf(int x, int y, double scale, int& formX, int& formY) {
    const TPoint p = FormPointOf(x, y, scale);
    formX = p.X;
    formY = p.Y;
}

void ViewDevicePointOf(int formX, int formY, double scale, int& x, int& y) {
    const TPoint p = WindowPointOf(TPoint{formX, formY}, scale);
    x = p.X;
    y = p.Y;
}
