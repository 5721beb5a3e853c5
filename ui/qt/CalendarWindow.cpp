#include "ui/qt/CalendarWindow.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <optional>

#include "platform/vcl/Controls.h"
#include "ui/qt/BmpIcoToQImage.h"
#include "ui/qt/CalendarAccessibility.h"
#include "ui/qt/DenseFrame.h"
#include "ui/qt/QtRects.h"
#include "ui/qt/ToolWindowBorder.h"
#include "ui/shared/Diagnostics.h"
#include "ui/shared/ScreenPixels.h"
#include "ui/shared/WindowPlacement.h"

namespace {

QIcon IconFrom(const std::vector<std::uint8_t>& ico) {
    QIcon icon;
    for (const QImage& image : DecodeIcoFile(ico)) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// The store's pixels are converted here rather than by Qt: Qt would convert any other
// format itself, span by span, handing tall areas to a pool of threads it starts for the
// purpose: at a hundred frames a second that costs more than the frames.
void CopyToScreenFormat(const TSurface& store, const QRect& rect, QImage& screen) {
    uchar* const bits = screen.bits();
    const qsizetype stride = screen.bytesPerLine();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const std::uint32_t* from = store.Pixels + static_cast<std::ptrdiff_t>(y) * store.Width + rect.left();
        ToScreenPixels(from, reinterpret_cast<std::uint32_t*>(bits + y * stride) + rect.left(), rect.width());
    }
}

// Qt's own backing store of the window when this paint goes straight to it, as a
// plain image of one of the 0xAARRGGBB formats at one device pixel per pixel; else none
// (a grab, a dense screen, a window system that keeps it otherwise).
QImage* DirectTarget(QWidget& widget, QPainter& painter) {
    QBackingStore* store = widget.isWindow() ? widget.backingStore() : nullptr;
    QPaintEngine* engine = painter.paintEngine();
    if (store == nullptr || engine == nullptr || engine->paintDevice() != store->paintDevice()) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (image->devicePixelRatio() != 1.0 || image->width() < widget.width() || image->height() < widget.height())
        return nullptr;
    return image;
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
    // The doors take the keyboard's focus, and the pointer's shape follows the doors.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    InstallCalendarAccessibility();
    form_.OnFocusChange = [this](TControl* control) { NotifyDoorFocus(this, control); };
    // Qt answers an expose from its own copy of the window and never asks us to paint;
    // watching the native window is the only way to hear of it.
    create();
    if (QWindow* native = windowHandle()) native->installEventFilter(this);
    RequestToolWindowBorder(this);
}

CalendarWindow::~CalendarWindow() {
    // The form may outlive the window.
    form_.OnFocusChange = nullptr;
}

void CalendarWindow::ShowCentred() {
    // The frame is not known before the window manager has framed the window: centre
    // without it now, and again once it is known (eventFilter).
    Place(QMargins());
    show();
}

void CalendarWindow::Place(const QMargins& frame) {
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const TWindowPlacement placement = PlaceWindow(
        RectOf(screen->availableGeometry()), TFrameMargins{frame.left(), frame.top(), frame.right(), frame.bottom()},
        form_.ClientWidth, form_.ClientHeight);
    const QRect client = QRectOf(placement.Client);
    if (placement.Scale != scale_) {
        scale_ = placement.Scale;
        setFixedSize(client.size());
        update();
    }
    setGeometry(client);
    UpdateLayering();
}

QSize CalendarWindow::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
}

void CalendarWindow::UpdateLayering() {
    // At one device pixel per form pixel the store is the window as it is.
    const bool dense = DeviceSize() != QSize(form_.ClientWidth, form_.ClientHeight);
    if (dense != form_.Layered()) Guarded([&] { form_.SetLayered(dense); });
}

QRegion CalendarWindow::WidgetAreaOf(const QRegion& formArea) const {
    if (scale_ == 1.0) return formArea;
    QRegion area;
    for (const QRect& r : formArea) area += QRectOf(WindowRectOf(RectOf(r), scale_));
    return area;
}

QPoint CalendarWindow::WidgetPointOf(const TPoint& formPoint) const {
    const TPoint p = WindowPointOf(formPoint, scale_);
    return QPoint(p.X, p.Y);
}

TPoint CalendarWindow::FormPointOf(const QPointF& widgetPoint) const {
    return ::FormPointOf(widgetPoint.x(), widgetPoint.y(), scale_);
}

QRect CalendarWindow::FormRectOf(const QRect& widgetRect) const {
    return QRectOf(::FormRectOf(RectOf(widgetRect), scale_, form_.ClientRect()));
}

QRegion WidgetAreaOf(QWidget* window, const QRegion& formArea) {
    const auto* calendar = dynamic_cast<const CalendarWindow*>(window);
    return calendar != nullptr ? calendar->WidgetAreaOf(formArea) : formArea;
}

QPoint WidgetPointOf(QWidget* window, const TPoint& formPoint) {
    const auto* calendar = dynamic_cast<const CalendarWindow*>(window);
    return calendar != nullptr ? calendar->WidgetPointOf(formPoint) : QPoint(formPoint.X, formPoint.Y);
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
    if (!placedWithFrame_ && watched == windowHandle() &&
        (event->type() == QEvent::Expose || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QMargins frame = windowHandle()->frameMargins();
        if (!frame.isNull()) {
            placedWithFrame_ = true;
            Place(frame);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarWindow::RepaintExposed(const QRegion& region) {
    // The first expose shows the window: the form has just painted all of it.
    if (!painted_) return;
    for (const QRect& widgetRect : region) {
        const QRect r = FormRectOf(widgetRect);
        Guarded([&] { form_.PaintRect(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}); });
    }
}

void CalendarWindow::paintEvent(QPaintEvent* event) {
    painted_ = true;
    NoteWindowPaint();
    UpdateLayering();
    const TSurface store = form_.BackingStore();
    QPainter painter(this);
    if (store.Pixels == nullptr) {
        painter.fillRect(event->rect(), palette().button());
        return;
    }
    if (form_.Layered()) {
        PaintDense(painter, event->region());
        return;
    }
    // The changed areas go from the form's store into Qt's in one pass, converted on the
    // way: no image of our own in between, no second copy.
    QImage* target = DirectTarget(*this, painter);
    if (target != nullptr) {
        painter.end();
        const QRect bounds(0, 0, store.Width, store.Height);
        for (const QRect& area : event->region()) {
            const QRect rect = area & bounds;
            if (!rect.isEmpty()) CopyToScreenFormat(store, rect, *target);
        }
        return;
    }
    if (screen_.size() != QSize(store.Width, store.Height))
        screen_ = QImage(store.Width, store.Height, QImage::Format_RGB32);
    const QRect bounds(0, 0, store.Width, store.Height);
    for (const QRect& area : event->region()) {
        const QRect rect = area & bounds;
        if (rect.isEmpty()) continue;
        CopyToScreenFormat(store, rect, screen_);
        // Only this area's part, wrapped without copying. Qt blits an image of the screen's
        // own format straight into its backing store, but only under a clip of one rectangle.
        painter.setClipRect(rect);
        const QImage part(screen_.constScanLine(rect.top()) + rect.left() * 4, rect.width(), rect.height(),
                          screen_.bytesPerLine(), QImage::Format_RGB32);
        painter.drawImage(rect.topLeft(), part);
    }
}

void CalendarWindow::PaintDense(QPainter& painter, const QRegion& region) {
    const QSize device = DeviceSize();
    if (dense_.size() != device) dense_ = QImage(device, QImage::Format_RGB32);
    dense_.setDevicePixelRatio(1.0);
    const qreal ratio = devicePixelRatioF();
    DenseFrame frame(form_, dense_);
    for (const QRect& area : region) {
        const QRect source = FormRectOf(area);
        if (!source.isEmpty()) frame.Compose(source);
    }
    // One device pixel per pixel of the composed frame: no scaling on the way out.
    dense_.setDevicePixelRatio(ratio);
    for (const QRect& area : region) {
        painter.drawImage(QRectF(area), dense_,
                          QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    }
}

void CalendarWindow::mousePressEvent(QMouseEvent* event) {
    const TPoint at = FormPointOf(event->position());
    if (event->button() == Qt::LeftButton) {
        Guarded([&] { form_.MousePress(TMouseButton::Left, at); });
    } else if (event->button() == Qt::RightButton) {
        Guarded([&] { form_.MousePress(TMouseButton::Right, at); });
    }
    event->accept();
}

void CalendarWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt keeps sending the pointer to the window that was pressed, even outside it:
    // a release off the door's number lands on no control and clicks nothing.
    if (event->button() == Qt::LeftButton) {
        const TPoint at = FormPointOf(event->position());
        Guarded([&] { form_.MouseRelease(TMouseButton::Left, at); });
    }
    event->accept();
}

void CalendarWindow::mouseMoveEvent(QMouseEvent* event) {
    const bool hand = form_.CursorAt(FormPointOf(event->position())) == TCursor::HandPoint;
    if (hand && cursor().shape() != Qt::PointingHandCursor) {
        setCursor(Qt::PointingHandCursor);
    } else if (!hand && testAttribute(Qt::WA_SetCursor)) {
        unsetCursor();
    }
    event->accept();
}

bool CalendarWindow::focusNextPrevChild(bool /*next*/) {
    // Tab moves among the doors, not out of the window.
    return false;
}

void CalendarWindow::keyPressEvent(QKeyEvent* event) {
    std::optional<TKey> key;
    switch (event->key()) {
        case Qt::Key_Tab:
            key = (event->modifiers() & Qt::ShiftModifier) ? TKey::BackTab : TKey::Tab;
            break;
        case Qt::Key_Backtab:
            key = TKey::BackTab;
            break;
        case Qt::Key_Left:
            key = TKey::Left;
            break;
        case Qt::Key_Right:
            key = TKey::Right;
            break;
        case Qt::Key_Up:
            key = TKey::Up;
            break;
        case Qt::Key_Down:
            key = TKey::Down;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = TKey::Enter;
            break;
        case Qt::Key_Space:
            key = TKey::Space;
            break;
        default:
            break;
    }
    bool used = false;
    if (key && !event->isAutoRepeat()) Guarded([&] { used = form_.KeyDown(*key); });
    if (used) {
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CalendarWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The right button already opened the menu through MouseDown; only the keyboard's
    // menu key comes this way.
    if (event->reason() == QContextMenuEvent::Keyboard) Guarded([&] { form_.ContextMenuKey(); });
    event->accept();
}
