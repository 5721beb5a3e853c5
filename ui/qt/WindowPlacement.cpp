/*
 * Measures the room left inside the frame, shrinks the form only if it doesn't fit, then centres
 * client and frame as one box.
 */
#include "ui/qt/WindowPlacement.h"

#include <algorithm>
#include <cmath>

WindowPlacement PlaceWindow(const QRect& available, const QMargins& frame, const QSize& formSize) {
    WindowPlacement placement;
    const int roomWidth = available.width() - frame.left() - frame.right();
    const int roomHeight = available.height() - frame.top() - frame.bottom();
    QSize client = formSize;
    if (formSize.width() > 0 && formSize.height() > 0 &&
        (roomWidth < formSize.width() || roomHeight < formSize.height())) {
        // The tighter side decides: 800x600 in a room of 1000x300 gives min(1.25, 0.5) = 0.5, so
        // 400x300. The lower bound keeps the scale positive when the frame leaves no room.
        placement.Scale =
            std::max(0.05, std::min(double(roomWidth) / formSize.width(), double(roomHeight) / formSize.height()));
        // Rounding up could overrun the room by a pixel.
        client = QSize(std::max(1, int(std::floor(formSize.width() * placement.Scale))),
                       std::max(1, int(std::floor(formSize.height() * placement.Scale))));
    }
    const QSize outer = client.grownBy(frame);
    // An odd spare pixel goes to the right: 5 spare leaves 2 on the left.
    const int left = available.x() + (available.width() - outer.width()) / 2;
    const int top = available.y() + (available.height() - outer.height()) / 2;
    placement.Client = QRect(QPoint(left + frame.left(), top + frame.top()), client);
    return placement;
}
