/*
 * Draws a substitute title bar in a child window hung above the owner widget's top edge, where Qt
 * would otherwise draw the frame. Setting it up gives the owner a native window, drops that
 * window's frame and makes it the bar's parent, so the two go together. From then on an event
 * filter keeps the bar in step with the owner, and mouse input goes back as a system move or a
 * close. The bar's object name marks a window as having one: it prevents a second bar and decides
 * the margins.
 */
#include "ui/qt/OwnTitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRasterWindow>
#include <QWidget>
#include <QWindow>

#include "ui/qt/WaylandShell.h"

namespace {

constexpr int kHeight = 30;
constexpr int kButton = 22;  // the close button's round face

// The bar is a window inside the owner's (a subsurface on Wayland), placed above the
// owner's top edge, so the owner's own area stays as it is.
class TitleBar : public QRasterWindow {
public:
    // Found by its name: without a meta-object of its own, findChild would take any window.
    static constexpr char kName[] = "wintrelor-title-bar";

    explicit TitleBar(QWidget* owner) : QRasterWindow(owner->windowHandle()), owner_(owner) {
        setObjectName(kName);
        // The keyboard stays with the owner, a click on the bar notwithstanding.
        setFlag(Qt::WindowDoesNotAcceptFocus);
        owner->installEventFilter(this);
        Follow();
    }

protected:
    // Only observes: the result is false throughout, so the owner still handles each event itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != owner_) return false;
        switch (event->type()) {
            case QEvent::Show:
                Follow();
                show();
                break;
            case QEvent::Resize:
                Follow();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::WindowIconChange:
            case QEvent::ActivationChange:
                update();
                break;
            default:
                break;
        }
        return false;
    }

    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter p(this);
        const QRect area(QPoint(), size());
        // The bar takes no focus, so its colours follow the owner's activation.
        const bool active = owner_->isActiveWindow();
        p.fillRect(area, active ? QColor(0xeb, 0xeb, 0xeb) : QColor(0xfa, 0xfa, 0xfa));
        p.setPen(QColor(0xd5, 0xd0, 0xcc));
        p.drawLine(0, height() - 1, width(), height() - 1);
        const QIcon icon = owner_->windowIcon();
        if (!icon.isNull()) icon.paint(&p, QRect(8, (height() - 16) / 2, 16, 16));
        QFont font = QGuiApplication::font();
        font.setBold(true);
        p.setFont(font);
        p.setPen(active ? QColor(0x2e, 0x34, 0x36) : QColor(0x92, 0x95, 0x95));
        // The left 32 px hold the 16 px icon with 8 on either side. At width 300 the title gets x
        // 32 to 262, and the button starts at 274.
        const QRect text = area.adjusted(32, 0, -(kButton + 16), 0);
        p.drawText(text, Qt::AlignCenter,
                   p.fontMetrics().elidedText(owner_->windowTitle().trimmed(), Qt::ElideRight, text.width()));
        const QRectF button = CloseButton();
        p.setRenderHint(QPainter::Antialiasing);
        if (hover_) {
            p.setPen(Qt::NoPen);
            p.setBrush(pressed_ ? QColor(0xc0, 0xc0, 0xc0) : QColor(0xd6, 0xd6, 0xd6));
            p.drawEllipse(button);
        }
        p.setPen(QPen(active ? QColor(0x2e, 0x34, 0x36) : QColor(0x92, 0x95, 0x95), 1.5));
        const QRectF cross = button.adjusted(7, 7, -7, -7);
        p.drawLine(cross.topLeft(), cross.bottomRight());
        p.drawLine(cross.topRight(), cross.bottomLeft());
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        if (CloseButton().contains(event->position())) {
            pressed_ = true;
            update();
        } else if (QWindow* window = owner_->windowHandle()) {
            window->startSystemMove();
        }
    }

    // A click needs press and release both on the button; releasing elsewhere cancels it. pressed_
    // is cleared before close(), which can run the owner's own close handling.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !pressed_) return;
        pressed_ = false;
        update();
        if (CloseButton().contains(event->position())) owner_->close();
    }

    void mouseMoveEvent(QMouseEvent* event) override { SetHover(CloseButton().contains(event->position())); }

    bool event(QEvent* event) override {
        // Once the pointer is gone, no further move arrives to clear the highlight.
        if (event->type() == QEvent::Leave) SetHover(false);
        return QRasterWindow::event(event);
    }

private:
    // At width 300 the square spans x 274 to 296 and y 4 to 26. Hits are tested against it,
    // including the corners outside the drawn circle.
    QRectF CloseButton() const { return QRectF(width() - kButton - 4, (height() - kButton) / 2.0, kButton, kButton); }

    void SetHover(bool hover) {
        if (hover == hover_) return;
        hover_ = hover;
        update();
    }

    void Follow() { setGeometry(0, -kHeight, owner_->width(), kHeight); }

    QWidget* owner_;
    bool hover_ = false;
    bool pressed_ = false;
};

}  // namespace

void UseOwnTitleBar(QWidget* window) {
    if (!QtDrawsTheFrame()) return;
    // Asking for the id forces the native window into being; the bar needs it as its parent.
    window->winId();
    QWindow* native = window->windowHandle();
    if (native == nullptr ||
        native->findChild<QObject*>(QLatin1String(TitleBar::kName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    native->setFlag(Qt::FramelessWindowHint);
    new TitleBar(window);
}

QMargins OwnTitleBarMargins(const QWidget* window) {
    const QWindow* native = window->windowHandle();
    const bool has = native != nullptr &&
                     native->findChild<QObject*>(QLatin1String(TitleBar::kName), Qt::FindDirectChildrenOnly) != nullptr;
    // With a 30 px bar, 90 px stay free; a third of that above the window is exactly the bar's
    // height.
    return has ? QMargins(0, kHeight, 0, 2 * kHeight) : QMargins();
}
