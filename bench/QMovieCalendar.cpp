// The comparator of the calendar benchmarks: the same 800 x 500 window, background,
// slots and pictures, shown the plain Qt way, one QMovie in a QLabel per slot. It is
// not part of the program; it only gives the calendar's figures something to stand
// against.
//
// usage: qmovie_calendar ASSETS_DIR [--all]
//   without --all: Bild1 plays in its slot and the 24 door numbers show, as the
//   calendar starts; with --all: the same, and half a second later every door opens
//   at once (its number goes, its picture plays, the chime sounds), as a click on each
//   would. The chime is the calendar's own WAVE, played the plain Qt way
//   (QSoundEffect), so that both programs carry an audio stack.
// WINTRELOR_REPORT_FIRST_PAINT=1 prints the monotonic instant of the first paint, in
// the calendar's words.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Each door's slot, its picture, whether the slot scales its picture, and its number's place.
struct Slot {
    int Left, Top, Width, Height;
    bool Scaled;
    int LabelLeft, LabelTop;
    int Picture;  // BildN
};
constexpr Slot kDoors[24] = {
    {88, 120, 33, 41, false, 96, 128, 2},    {264, 275, 105, 121, false, 320, 312, 3},
    {64, 0, 57, 57, false, 80, 16, 4},       {328, 192, 49, 49, false, 344, 200, 5},
    {680, 416, 73, 81, false, 704, 440, 6},  {144, 368, 41, 57, false, 160, 384, 7},
    {608, 256, 49, 57, false, 624, 272, 8},  {200, 392, 81, 97, false, 249, 432, 9},
    {0, 384, 105, 113, false, 40, 432, 10},  {736, 272, 49, 65, false, 744, 296, 11},
    {0, 248, 81, 113, false, 16, 296, 12},   {136, 128, 81, 81, false, 160, 152, 13},
    {144, 304, 33, 41, false, 144, 312, 14}, {672, 48, 57, 57, false, 680, 56, 15},
    {240, 152, 33, 33, false, 240, 160, 16}, {752, 360, 49, 57, false, 760, 384, 18},
    {280, 216, 33, 49, false, 280, 224, 17}, {608, 212, 38, 38, true, 617, 222, 19},
    {368, 392, 57, 81, false, 384, 424, 21}, {496, 288, 73, 73, false, 520, 312, 20},
    {280, 16, 97, 81, false, 320, 56, 22},   {496, 432, 89, 65, false, 528, 456, 23},
    {544, 96, 65, 82, true, 577, 127, 24},   {364, 176, 137, 217, true, 424, 272, 25},
};
constexpr Slot kDecoration{528, 24, 49, 49, false, 0, 0, 1};

// Our painter waits 12 ms per hundredth of a second of stored delay, QMovie 10 ms:
// 83 % speed gives QMovie the same frame timing.
constexpr int kSpeedPercent = 83;

double MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

quint32 Le32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}

// The background JPEG, out of the window's stored layout: "WLF1", a class name, then the picture.
QByteArray BackgroundJpeg(const QString& assets) {
    QFile file(assets + "/RCDATA/TFORM1.bin");
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray layout = file.readAll();
    if (layout.size() < 5 || !layout.startsWith("WLF1")) return {};
    const qsizetype at = 5 + static_cast<uchar>(layout[4]);
    if (layout.size() < at + 4) return {};
    const quint32 size = Le32(layout, at);
    return layout.mid(at + 4, size);
}

class Window : public QWidget {
public:
    explicit Window(QImage background) : background_(std::move(background)) {
        setFixedSize(800, 500);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!reported_) {
            reported_ = true;
            if (std::getenv("WINTRELOR_REPORT_FIRST_PAINT"))
                std::fprintf(stderr, "qmovie_calendar: first paint at monotonic %.3f ms\n", MonotonicMs());
        }
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().button());
        // Centred, proportional, stretched to fit, as the calendar's background.
        const QSize size = background_.size().scaled(width(), height(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                          background_);
    }

private:
    QImage background_;
    bool reported_ = false;
};

void AddPicture(QWidget& window, const QString& assets, const Slot& slot,
                std::vector<std::unique_ptr<QMovie>>& movies) {
    auto* label = new QLabel(&window);
    label->setGeometry(slot.Left, slot.Top, slot.Width, slot.Height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto movie = std::make_unique<QMovie>(assets + QStringLiteral("/GIF/BILD%1.gif").arg(slot.Picture));
    movie->setSpeed(kSpeedPercent);
    movie->setCacheMode(QMovie::CacheNone);
    if (slot.Scaled) {
        movie->jumpToFrame(0);
        const QSize size = movie->currentImage().size().scaled(slot.Width, slot.Height, Qt::KeepAspectRatio);
        movie->setScaledSize(size);
    }
    label->setMovie(movie.get());
    label->show();
    movie->start();
    movies.push_back(std::move(movie));
}

QLabel* AddNumber(QWidget& window, const Slot& slot, int door) {
    auto* label = new QLabel(QString::number(door), &window);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(16);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #ffff00"));
    label->move(slot.LabelLeft, slot.LabelTop);
    label->adjustSize();
    return label;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qmovie_calendar ASSETS_DIR [--all]\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    const bool all = argc > 2 && QByteArray(argv[2]) == "--all";
    QImage background;
    background.loadFromData(BackgroundJpeg(assets), "JPEG");
    Window window(background);
    window.setWindowTitle(QStringLiteral("QMovie calendar"));
    std::vector<std::unique_ptr<QMovie>> movies;
    AddPicture(window, assets, kDecoration, movies);
    std::vector<QLabel*> numbers;
    for (int door = 1; door <= 24; ++door) numbers.push_back(AddNumber(window, kDoors[door - 1], door));
    window.show();
    QSoundEffect chime;
    if (all) {
        chime.setSource(QUrl::fromLocalFile(assets + QStringLiteral("/WAVE/SOUND1.wav")));
        QTimer::singleShot(500, &window, [&] {
            for (int door = 1; door <= 24; ++door) {
                numbers[door - 1]->hide();
                AddPicture(window, assets, kDoors[door - 1], movies);
                // A new chime stops the one before, as in the calendar.
                chime.stop();
                chime.play();
            }
        });
    }
    return QApplication::exec();
}
