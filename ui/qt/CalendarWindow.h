// The calendar's one window: shows the form's backing store and passes clicks
// and the context-menu key on to the form. When the window system says part of the
// window was uncovered, that part is repainted through the form, so that its picture
// slots draw again (a finished animation starts over, as a repaint makes it).
#pragma once

#include <QImage>
#include <QMargins>
#include <QRegion>
#include <QWidget>
#include <exception>
#include <functional>

class TForm;
struct TPoint;

class CalendarWindow : public QWidget {
public:
    using ErrorHandler = std::function<void(const std::exception&)>;

    // onError receives anything a form handler lets escape, so that nothing unwinds through Qt.
    CalendarWindow(TForm& form, ErrorHandler onError);
    ~CalendarWindow() override;

    // Shows the window centred on its screen, frame included, and wholly on it.
    void ShowCentred();

    TForm& Form() const { return form_; }
    // Form pixels to the window's own: the same unless the window had to shrink to fit
    // its screen.
    double Scale() const { return scale_; }
    QRegion WidgetAreaOf(const QRegion& formArea) const;
    QPoint WidgetPointOf(const TPoint& formPoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F>
    void Guarded(F&& f);
    void RepaintExposed(const QRegion& region);
    void Place(const QMargins& frame);
    TPoint FormPointOf(const QPointF& widgetPoint) const;
    QRect FormRectOf(const QRect& widgetRect) const;
    // On a denser screen than the form's, or a window shrunk to fit: the window's pixels
    // are composed at the device's own resolution (DenseFrame).
    QSize DeviceSize() const;
    void UpdateLayering();
    void PaintDense(QPainter& painter, const QRegion& region);

    TForm& form_;
    ErrorHandler onError_;
    bool painted_ = false;
    QImage screen_;  // the store in the screen's pixel format, refreshed where painted
    QImage dense_;   // the window at device resolution, composed where painted
    double scale_ = 1.0;
    bool placedWithFrame_ = false;
};

// For the desktop, which knows its window only as a widget: the same mapping, or none
// for any other widget.
QRegion WidgetAreaOf(QWidget* window, const QRegion& formArea);
QPoint WidgetPointOf(QWidget* window, const TPoint& formPoint);
