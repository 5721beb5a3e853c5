#include "ui/qt/CalendarWindow.h"

#include <QContextMenuEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "platform/Controls.h"
#include "ui/qt/Diagnostics.h"
#include "ui/qt/DibImage.h"

namespace {

QIcon IconFrom(const std::vector<std::uint8_t>& ico) {
    QIcon icon;
    for (const QImage& image : DecodeIcoFile(ico)) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace

CalendarWindow::CalendarWindow(TForm& form, ErrorHandler onError)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      form_(form),
      onError_(std::move(onError)) {
    setWindowTitle(QString::fromUtf8(form.Caption.data(), static_cast<qsizetype>(form.Caption.size())));
    const QIcon icon = IconFrom(form.IconIco);
    if (!icon.isNull()) setWindowIcon(icon);
    // A tool window of fixed size: no maximise, no resizing.
    setFixedSize(form.ClientWidth, form.ClientHeight);
    // Every pixel comes from the backing store; Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Qt answers an expose from its own copy of the window and never asks us to paint;
    // watching the native window is the only way to hear of it.
    create();
    if (QWindow* native = windowHandle()) native->installEventFilter(this);
}

void CalendarWindow::ShowCentred() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    show();
}

template <class F>
void CalendarWindow::Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        if (onError_) onError_(e);
    }
}

bool CalendarWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) {
        // Qt 6 deprecates the exposed region in favour of paint events, which a widget's
        // window on X11 never receives.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QRegion region = static_cast<QExposeEvent*>(event)->region();
        QT_WARNING_POP
        RepaintExposed(region);
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarWindow::RepaintExposed(const QRegion& region) {
    // The first expose shows the window: the form has just painted all of it.
    if (!painted_) return;
    for (const QRect& r : region) {
        Guarded([&] { form_.PaintRect(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}); });
    }
}

void CalendarWindow::paintEvent(QPaintEvent* event) {
    painted_ = true;
    NoteWindowPaint();
    const TSurface store = form_.BackingStore();
    QPainter painter(this);
    if (store.Pixels == nullptr) {
        painter.fillRect(event->rect(), palette().button());
        return;
    }
    // Wraps the store without copying it; the store outlives the paint.
    const QImage image(reinterpret_cast<const uchar*>(store.Pixels), store.Width, store.Height, store.Width * 4,
                       QImage::Format_RGBX8888);
    for (const QRect& rect : event->region()) painter.drawImage(rect, image, rect);
}

void CalendarWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        Guarded([&] { form_.MouseDown(TMouseButton::Left, TPoint{pos.x(), pos.y()}); });
    } else if (event->button() == Qt::RightButton) {
        Guarded([&] { form_.MouseDown(TMouseButton::Right, TPoint{pos.x(), pos.y()}); });
    }
    event->accept();
}

void CalendarWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The right button already opened the menu through MouseDown; only the keyboard's
    // menu key comes this way.
    if (event->reason() == QContextMenuEvent::Keyboard) Guarded([&] { form_.ContextMenuKey(); });
    event->accept();
}
