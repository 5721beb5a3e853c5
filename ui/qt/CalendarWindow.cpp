#include "ui/qt/CalendarWindow.h"

#include <QBackingStore>
#include <QContextMenuEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/vcl/Controls.h"
#include "ui/qt/Diagnostics.h"
#include "ui/qt/DibImage.h"

namespace {

QIcon IconFrom(const std::vector<std::uint8_t>& ico) {
    QIcon icon;
    for (const QImage& image : DecodeIcoFile(ico)) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// The store's 0x00BBGGRR pixels as Qt's 0xFFRRGGBB. Qt would convert any other format
// itself, span by span, handing tall areas to a pool of threads it starts for the
// purpose: at a hundred frames a second that costs more than the frames.
std::uint32_t ScreenPixel(std::uint32_t v) {
    return 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

void CopyToScreenFormat(const TSurface& store, const QRect& rect, QImage& screen) {
    uchar* const bits = screen.bits();
    const qsizetype stride = screen.bytesPerLine();
    const int width = rect.width();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const std::uint32_t* from = store.Pixels + static_cast<std::ptrdiff_t>(y) * store.Width + rect.left();
        auto* to = reinterpret_cast<std::uint32_t*>(bits + y * stride) + rect.left();
        int x = 0;
#ifdef __SSE2__
        // Four pixels at a time: red and blue trade places, alpha is set.
        const __m128i green = _mm_set1_epi32(0x0000FF00);
        const __m128i low = _mm_set1_epi32(0x000000FF);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; x + 4 <= width; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            const __m128i red = _mm_slli_epi32(_mm_and_si128(v, low), 16);
            const __m128i blue = _mm_and_si128(_mm_srli_epi32(v, 16), low);
            const __m128i out = _mm_or_si128(_mm_or_si128(alpha, _mm_and_si128(v, green)), _mm_or_si128(red, blue));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
        }
#endif
        for (; x < width; ++x) to[x] = ScreenPixel(from[x]);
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
    // The changed areas go from the form's store into Qt's in one pass, converted on the
    // way: no image of our own in between, no second copy.
    if (QImage* target = DirectTarget(*this, painter)) {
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
