#include "ui/qt/DenseFrame.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/vcl/Controls.h"
#include "ui/qt/QtDesktop.h"
#include "ui/qt/ScreenPixel.h"

namespace {

const std::uint32_t* RowOf(const TSurface& surface, int y) {
    return surface.Pixels + static_cast<std::ptrdiff_t>(y) * surface.Width;
}

// Each form pixel becomes a square of device pixels, from the area's own pixels only,
// so that neighbouring areas composed apart meet without a seam.
QRectF TargetOf(const QRect& source, double scaleX, double scaleY) {
    return QRectF(source.x() * scaleX, source.y() * scaleY, source.width() * scaleX, source.height() * scaleY);
}

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

DenseFrame::DenseFrame(TForm& form, QImage& target)
    : form_(form),
      target_(target),
      scaleX_(static_cast<double>(target.width()) / form.ClientWidth),
      scaleY_(static_cast<double>(target.height()) / form.ClientHeight) {}

int DenseFrame::PixelArtFactor(double scale) {
    // A hair of tolerance, so that 2.0000001 is still 2.
    return std::max(1, static_cast<int>(std::ceil(scale - 1e-6)));
}

QRect DenseFrame::DeviceRectOf(const QRect& formRect) const {
    const int left = static_cast<int>(std::floor(formRect.left() * scaleX_));
    const int top = static_cast<int>(std::floor(formRect.top() * scaleY_));
    const int right = static_cast<int>(std::ceil((formRect.right() + 1) * scaleX_));
    const int bottom = static_cast<int>(std::ceil((formRect.bottom() + 1) * scaleY_));
    return QRect(left, top, right - left, bottom - top);
}

QRect DenseFrame::Compose(const QRect& formArea) {
    const QRect client(0, 0, form_.ClientWidth, form_.ClientHeight);
    const QRect area = formArea & client;
    const QRect device = DeviceRectOf(area) & target_.rect();
    if (device.isEmpty()) return QRect();
    // Smoothing reads a pixel's neighbours: take the area with a margin, so that the
    // pixels at its edge come out as they would in a larger area.
    const QRect source = area.adjusted(-2, -2, 2, 2) & client;
    QPainter painter(&target_);
    painter.setClipRect(device);
    DrawBackground(painter, source);
    DrawPixelArt(painter, source);
    DrawLabels(painter, area);
    DrawFocus(painter);
    return device;
}

void DenseFrame::DrawBackground(QPainter& painter, const QRect& source) const {
    const TSurface underlay = form_.Underlay();
    if (underlay.Pixels == nullptr) return;
    QImage image(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const std::uint32_t* from = RowOf(underlay, source.top() + y) + source.left();
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < source.width(); ++x) to[x] = ScreenPixel(from[x]);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(TargetOf(source, scaleX_, scaleY_), image);
}

void DenseFrame::DrawPixelArt(QPainter& painter, const QRect& source) const {
    const TSurface store = form_.BackingStore();
    const TSurface underlay = form_.Underlay();
    if (underlay.Pixels == nullptr) return;
    // Pixel art is wherever the store differs from the underlay. A picture pixel that
    // happens to match the photograph below shows the photograph's pixel: the same colour.
    const int factor = PixelArtFactor(std::max(scaleX_, scaleY_));
    QImage art(source.width() * factor, source.height() * factor, QImage::Format_ARGB32_Premultiplied);
    bool any = false;
    for (int y = 0; y < source.height(); ++y) {
        const std::uint32_t* picture = RowOf(store, source.top() + y) + source.left();
        const std::uint32_t* below = RowOf(underlay, source.top() + y) + source.left();
        auto* row = reinterpret_cast<std::uint32_t*>(art.scanLine(y * factor));
        for (int x = 0; x < source.width(); ++x) {
            const bool drawn = picture[x] != below[x];
            any = any || drawn;
            std::fill_n(row + x * factor, factor, drawn ? ScreenPixel(picture[x]) : 0u);
        }
        for (int copy = 1; copy < factor; ++copy) {
            std::copy_n(row, art.width(), reinterpret_cast<std::uint32_t*>(art.scanLine(y * factor + copy)));
        }
    }
    if (!any) return;
    // At a whole factor the squares are the result; at a fraction they are smoothed down,
    // which leaves each form pixel a core of the same width with a blended seam between.
    const bool whole = scaleX_ == factor && scaleY_ == factor;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
    painter.drawImage(TargetOf(source, scaleX_, scaleY_), art);
}

void DenseFrame::DrawLabels(QPainter& painter, const QRect& formArea) const {
    for (const auto& control : form_.Controls()) {
        const auto* label = dynamic_cast<const TLabel*>(control.get());
        if (label == nullptr || !label->Visible || label->Caption.empty()) continue;
        const QRect bounds(label->Left, label->Top, label->Width, label->Height);
        if (!bounds.intersects(formArea)) continue;
        const QFont font = QtDesktop::FontOf(label->Font);
        painter.save();
        painter.setClipRect(DeviceRectOf(bounds), Qt::IntersectClip);
        painter.scale(scaleX_, scaleY_);
        painter.setFont(font);
        painter.setPen(QColor(RedOf(label->Color), GreenOf(label->Color), BlueOf(label->Color)));
        painter.drawText(QPointF(label->Left, label->Top + QFontMetrics(font).ascent()), FromUtf8(label->Caption));
        painter.restore();
    }
}

// The dotted frame of the focused door, its dots as wide as a form pixel rounds to.
void DenseFrame::DrawFocus(QPainter& painter) const {
    const TControl* control = form_.Focused();
    if (control == nullptr) return;
    const QRect r = DeviceRectOf(QRect(control->Left, control->Top, control->Width, control->Height));
    const int dot = std::max(1, static_cast<int>(std::lround(std::min(scaleX_, scaleY_))));
    auto put = [&](int x, int y, int index) {
        painter.fillRect(QRect(x, y, dot, dot), index % 2 == 0 ? Qt::white : Qt::black);
    };
    int index = 0;
    for (int x = r.left(); x + dot <= r.right() + 1; x += dot, ++index) {
        put(x, r.top(), index);
        put(x, r.bottom() + 1 - dot, index + (r.height() / dot) + 1);
    }
    index = 0;
    for (int y = r.top(); y + dot <= r.bottom() + 1; y += dot, ++index) {
        put(r.left(), y, index);
        put(r.right() + 1 - dot, y, index + (r.width() / dot) + 1);
    }
}
