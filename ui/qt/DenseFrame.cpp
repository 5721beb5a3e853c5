#include "ui/qt/DenseFrame.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/vcl/Controls.h"
#include "ui/qt/QtDesktop.h"
#include "ui/qt/QtRects.h"
#include "ui/shared/DenseArt.h"

namespace {

// Each form pixel becomes a square of device pixels, from the area's own pixels only,
// so that neighbouring areas composed apart meet without a seam.
QRectF TargetOf(const QRect& source, double scaleX, double scaleY) {
    return QRectF(source.x() * scaleX, source.y() * scaleY, source.width() * scaleX, source.height() * scaleY);
}

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::uint32_t* PixelsOf(QImage& image) {
    return reinterpret_cast<std::uint32_t*>(image.bits());
}

int StrideOf(const QImage& image) {
    return static_cast<int>(image.bytesPerLine() / 4);
}

}  // namespace

DenseFrame::DenseFrame(TForm& form, QImage& target)
    : form_(form),
      target_(target),
      scaleX_(static_cast<double>(target.width()) / form.ClientWidth),
      scaleY_(static_cast<double>(target.height()) / form.ClientHeight) {}

QRect DenseFrame::DeviceRectOf(const QRect& formRect) const {
    return QRectOf(::DeviceRectOf(RectOf(formRect), scaleX_, scaleY_));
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
    CopyUnderlay(underlay, RectOf(source), PixelsOf(image), StrideOf(image));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(TargetOf(source, scaleX_, scaleY_), image);
}

void DenseFrame::DrawPixelArt(QPainter& painter, const QRect& source) const {
    const TSurface underlay = form_.Underlay();
    if (underlay.Pixels == nullptr) return;
    const int factor = PixelArtFactor(std::max(scaleX_, scaleY_));
    QImage art(source.width() * factor, source.height() * factor, QImage::Format_ARGB32_Premultiplied);
    if (!BuildPixelArt(form_.BackingStore(), underlay, RectOf(source), factor, PixelsOf(art), StrideOf(art))) return;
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

// The dotted frame of the focused door.
void DenseFrame::DrawFocus(QPainter& painter) const {
    const TControl* control = form_.Focused();
    if (control == nullptr) return;
    const TRect r = ::DeviceRectOf(
        TRect{control->Left, control->Top, control->Left + control->Width, control->Top + control->Height}, scaleX_,
        scaleY_);
    const int dot = FocusDotSize(scaleX_, scaleY_);
    ForEachFocusDot(r, dot, [&](int x, int y, bool white) {
        painter.fillRect(QRect(x, y, dot, dot), white ? Qt::white : Qt::black);
    });
}
