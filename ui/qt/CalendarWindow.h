// The calendar's one window: shows the form's backing store and passes clicks
// and the context-menu key on to the form. When the window system says part of the
// window was uncovered, that part is repainted through the form, so that its picture
// slots draw again (a finished animation starts over, as a repaint makes it).
#pragma once

#include <QImage>
#include <QWidget>
#include <exception>
#include <functional>

class TForm;

class CalendarWindow : public QWidget {
public:
    using ErrorHandler = std::function<void(const std::exception&)>;

    // onError receives anything a form handler lets escape, so that nothing unwinds through Qt.
    CalendarWindow(TForm& form, ErrorHandler onError);

    // Shows the window centred on the screen.
    void ShowCentred();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F>
    void Guarded(F&& f);
    void RepaintExposed(const QRegion& region);

    TForm& form_;
    ErrorHandler onError_;
    bool painted_ = false;
    QImage screen_;  // the store in the screen's pixel format, refreshed where painted
};
