#include "ui/qt/BoxText.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// A reading width that platforms' own boxes keep to.
constexpr int kCharactersPerLine = 60;

// The first-fit lines of one paragraph's words within width.
QStringList FillLines(const QStringList& words, int width, const std::function<int(const QString&)>& measure) {
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && measure(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    lines.append(line);
    return lines;
}

QStringList WrapParagraph(const QString& paragraph, int maxWidth, const std::function<int(const QString&)>& measure) {
    const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return {QString()};
    int widest = 0;
    for (const QString& word : words) widest = std::max(widest, measure(word));
    const qsizetype lines = FillLines(words, std::max(maxWidth, widest), measure).size();
    // The narrowest width that still takes no more lines: the lines come out even.
    int low = widest, high = std::max(maxWidth, widest);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (FillLines(words, middle, measure).size() > lines) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return FillLines(words, low, measure);
}

}  // namespace

QStringList WrapAtSpaces(const QString& text, int maxWidth, const std::function<int(const QString&)>& measure) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) lines += WrapParagraph(paragraph, maxWidth, measure);
    return lines;
}

int BoxTextWidth(const QFontMetrics& metrics, int availableWidth) {
    return std::min(metrics.averageCharWidth() * kCharactersPerLine, availableWidth / 2);
}
