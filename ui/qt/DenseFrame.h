// The window composed at the device's own resolution (the arithmetic in ui/shared/DenseArt), for a screen denser than
// the form's pixels (or a window shrunk to fit): the photograph under everything scaled smoothly; the pixel art above
// it sharp, every form pixel the same width (scaled by the next whole factor without blending, then smoothly down to
// the fraction); the labels' text and the focus frame drawn at the device's resolution. The form keeps drawing at its
// own size, its pictures' frames included; this only reads its layers.
#pragma once

#include <QImage>
#include <QRect>

class TForm;

class DenseFrame {
public:
    // target: the whole window at device resolution; the factors are its size over the form's.
    DenseFrame(TForm& form, QImage& target);

    // Composes the device pixels covering formArea; answers them.
    QRect Compose(const QRect& formArea);

private:
    QRect DeviceRectOf(const QRect& formRect) const;
    void DrawBackground(class QPainter& painter, const QRect& source) const;
    void DrawPixelArt(class QPainter& painter, const QRect& source) const;
    void DrawLabels(class QPainter& painter, const QRect& formArea) const;
    void DrawFocus(class QPainter& painter) const;

    TForm& form_;
    QImage& target_;
    double scaleX_;
    double scaleY_;
};
