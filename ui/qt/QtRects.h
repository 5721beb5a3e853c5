// Qt's rectangles and the form's (whose right and bottom are exclusive).
#pragma once

#include <QRect>

#include "platform/core/Types.h"

inline TRect RectOf(const QRect& r) {
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

inline QRect QRectOf(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
