// The calendar's one window: shows the form's backing store and passes clicks
// and the context-menu key on to the form.
#pragma once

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

private:
    template <class F>
    void Guarded(F&& f);

    TForm& form_;
    ErrorHandler onError_;
};
