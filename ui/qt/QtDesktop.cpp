#include "ui/qt/QtDesktop.h"

#include <QAction>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "platform/core/Resources.h"
#include "platform/core/Wave.h"
#include "platform/vcl/Controls.h"
#include "ui/qt/BmpIcoToQImage.h"
#include "ui/qt/CalendarWindow.h"
#include "ui/qt/SoundPlayer.h"
#include "ui/qt/ToolWindowBorder.h"
#include "ui/shared/ScreenPixels.h"

namespace {

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A box centred on the screen rather than over its parent. Qt places a dialog before
// showing it, so the centring happens in showEvent, once the box knows its size.
class ScreenCentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        RequestToolWindowBorder(this);
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        const QRect area = screen->availableGeometry();
        const QSize size = frameGeometry().size().expandedTo(this->size());
        move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
};

// The window store keeps 0x00BBGGRR per pixel, its fourth byte 0, which no Qt image
// format describes: as RGBX Qt reads that byte as alpha 0 and composes text over
// nothing. So text is drawn into a small copy in Qt's own 0xFFRRGGBB and copied back.
QImage CopyOfArea(const TSurface& surface, const QRect& area) {
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const std::uint32_t* from =
            surface.Pixels + static_cast<std::ptrdiff_t>(area.top() + y) * surface.Width + area.left();
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < area.width(); ++x) to[x] = ScreenPixel(from[x]);
    }
    return image;
}

void CopyBack(const QImage& image, const TSurface& surface, const QRect& area) {
    for (int y = 0; y < area.height(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::uint32_t* to = surface.Pixels + static_cast<std::ptrdiff_t>(area.top() + y) * surface.Width + area.left();
        for (int x = 0; x < area.width(); ++x) {
            const std::uint32_t v = from[x];
            to[x] = ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
        }
    }
}

}  // namespace

namespace {
// The shortest time between two hand-overs of changed areas to the window: one refresh
// of an ordinary screen.
constexpr int kRefreshMs = 16;
}  // namespace

QtDesktop::QtDesktop() : sound_(std::make_unique<SoundPlayer>()) {
    showTimer_.setSingleShot(true);
    showTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&showTimer_, &QTimer::timeout, [this] { ShowPending(); });
}

QtDesktop::~QtDesktop() = default;

void QtDesktop::SetWindow(QWidget* window) {
    window_ = window;
}

void QtDesktop::ShowBox(const std::string& title, const std::string& text, bool error) {
    ScreenCentredMessageBox box(window_.data());
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setWindowTitle(FromUtf8(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(FromUtf8(text));
    box.setIcon(error ? QMessageBox::Critical : QMessageBox::NoIcon);
    // Without an icon Qt still indents the text by a fixed spacer where the icon would be:
    // closed up, the text has the same margin on both sides.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()); grid != nullptr && !error) {
        for (int i = 0; i < grid->count(); ++i) {
            if (QSpacerItem* spacer = grid->itemAt(i)->spacerItem())
                spacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        grid->setHorizontalSpacing(0);
        grid->invalidate();
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);  // Enter
    box.setEscapeButton(ok);   // Esc
    // Modal over the whole program; exec() runs a nested event loop, so repaints and
    // the hand-overs of the animations go on while the box is up.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void QtDesktop::ShowMessage(const std::string& title, const std::string& text) {
    ShowBox(title, text, false);
}

void QtDesktop::ShowError(const std::string& title, const std::string& text) {
    ShowBox(title, text, true);
}

void QtDesktop::ShowPopup(TForm& /*form*/, TPopupMenu& menu, TPoint clientPos) {
    QMenu qmenu(window_.data());
    std::vector<std::pair<QAction*, TMenuItem*>> actions;
    for (const auto& item : menu.Items) {
        // The caption's leading spaces make room for the glyph where a menu draws it in
        // the text's place; Qt gives every item a column for its glyph or check mark.
        QAction* action = qmenu.addAction(FromUtf8(item->Caption).trimmed());
        const QImage glyph = WithBottomLeftColourTransparent(DecodeBmpFile(item->GlyphBmp));
        if (!glyph.isNull()) action->setIcon(QIcon(QPixmap::fromImage(glyph)));
        action->setCheckable(item->Checkable);
        action->setChecked(item->Checked);
        actions.emplace_back(action, item.get());
    }
    const QPoint at =
        window_ ? window_->mapToGlobal(WidgetPointOf(window_.data(), clientPos)) : QPoint(clientPos.X, clientPos.Y);
    QAction* chosen = qmenu.exec(at);
    if (chosen == nullptr) return;
    for (const auto& [action, item] : actions) {
        // Run the handler after the menu has closed, outside Qt's signal machinery, so an
        // error reaches the caller's error handling like any other handler's.
        if (action != chosen) continue;
        if (item->Checkable) item->Checked = action->isChecked();
        if (item->OnClick) item->OnClick();
    }
}

void QtDesktop::PlaySoundResource(const std::string& name) {
    try {
        sound_->Play(ParseWave(FindResource(name, "WAVE")));
    } catch (const std::exception&) {
        // A missing sound stays silent, like a sound that cannot be played.
        sound_->Stop();
    }
}

bool QtDesktop::OpenURL(const std::string& url) {
    // False when no browser (nor xdg-open) is there to ask.
    return QDesktopServices::openUrl(QUrl(FromUtf8(url)));
}

void QtDesktop::Invalidate(const TRect& rect) {
    if (!window_ || rect.IsEmpty()) return;
    // Logical coordinates: on a dense screen Qt scales the repainted area with the window.
    pending_ += QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
    if (showTimer_.isActive()) return;
    // A change is shown at once, unless the window was repainted less than a screen
    // refresh ago: then it goes with the others of that refresh. Two dozen animations
    // change the window over a hundred times a second, and each repaint of the window
    // costs more than the frame it shows.
    const qint64 since = sinceShown_.isValid() ? sinceShown_.elapsed() : kRefreshMs;
    showTimer_.start(static_cast<int>(std::max<qint64>(0, kRefreshMs - since)));
}

void QtDesktop::ShowPending() {
    if (window_ && !pending_.isEmpty()) window_->update(WidgetAreaOf(window_.data(), pending_));
    pending_ = QRegion();
    sinceShown_.restart();
}

QFont QtDesktop::FontOf(const TFontSpec& fontSpec) {
    QFont font(FromUtf8(fontSpec.Name));
    font.setPixelSize(fontSpec.PixelHeight);
    font.setBold(fontSpec.Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

TPoint QtDesktop::MeasureText(const TFontSpec& font, const std::string& text) {
    // Whole pixels covered by the text's cell, from the exact metrics: rounding ascent and
    // descent separately would make the box a pixel taller than the glyphs need.
    const QFontMetricsF metrics(FontOf(font));
    return TPoint{static_cast<int>(metrics.horizontalAdvance(FromUtf8(text))), static_cast<int>(metrics.height())};
}

void QtDesktop::DrawText(const TSurface& surface, const TRect& clip, TPoint at, const TFontSpec& font, COLORREF color,
                         const std::string& text) {
    if (surface.Pixels == nullptr || surface.Width <= 0 || surface.Height <= 0) return;
    const QFont qfont = FontOf(font);
    const QFontMetrics metrics(qfont);
    const QString qtext = FromUtf8(text);
    // Only the text's own box (with a little room for antialiased edges) is touched.
    constexpr int kMargin = 2;
    const QRect textBox(at.X - kMargin, at.Y - kMargin, metrics.horizontalAdvance(qtext) + 2 * kMargin,
                        metrics.height() + 2 * kMargin);
    const QRect area =
        QRect(clip.Left, clip.Top, clip.Width(), clip.Height()) & QRect(0, 0, surface.Width, surface.Height) & textBox;
    if (area.isEmpty()) return;
    QImage image = CopyOfArea(surface, area);
    {
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        painter.setClipRect(area);
        painter.setFont(qfont);
        painter.setPen(QColor(RedOf(color), GreenOf(color), BlueOf(color)));
        painter.drawText(QPoint(at.X, at.Y + metrics.ascent()), qtext);
    }
    CopyBack(image, surface, area);
}
