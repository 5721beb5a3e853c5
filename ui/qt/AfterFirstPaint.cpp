#include "ui/qt/AfterFirstPaint.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {
// A window that is never painted (started hidden behind others on some desktops) still
// gets its step, a little later.
constexpr int kLatestMs = 2000;

class TFirstPaintWatch : public QObject {
public:
    TFirstPaintWatch(QWidget* window, std::function<void()> step) : QObject(window), step_(std::move(step)) {
        window->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Queued: the paint this event starts reaches the screen first.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                this, [this] { Run(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Run() {
        if (!step_) return;
        parent()->removeEventFilter(this);
        const std::function<void()> step = std::exchange(step_, nullptr);
        deleteLater();
        step();
    }

    std::function<void()> step_;
};
}  // namespace

void RunAfterFirstPaint(QWidget* window, std::function<void()> step) {
    new TFirstPaintWatch(window, std::move(step));
}
