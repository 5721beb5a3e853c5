#include "ui/qt/AfterFirstPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <utility>

namespace {
class TFirstPaintWatch : public QObject {
public:
    TFirstPaintWatch(QWidget* window, std::function<void()> step) : QObject(window), step_(std::move(step)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint this event starts reaches the screen first.
            QMetaObject::invokeMethod(
                watched,
                [step = std::move(step_)] {
                    if (step) step();
                },
                Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> step_;
};
}  // namespace

void RunAfterFirstPaint(QWidget* window, std::function<void()> step) {
    new TFirstPaintWatch(window, std::move(step));
}
