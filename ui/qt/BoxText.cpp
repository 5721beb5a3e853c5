#include "ui/qt/BoxText.h"

#include <QFontMetrics>
#include <algorithm>
#include <limits>
#include <vector>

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

// The words in at most maxLines lines of at most width each, with the least raggedness:
// the sum of each line's squared room to spare, the last line's included, so that a stub
// of a last line costs as much as a short line anywhere.
QStringList EvenLines(const QStringList& words, int width, qsizetype maxLines,
                      const std::function<int(const QString&)>& measure) {
    const qsizetype n = words.size();
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // best[k][i]: the least cost of the first i words in k lines; from[k][i]: where its last line starts.
    std::vector<std::vector<double>> best(static_cast<std::size_t>(maxLines + 1),
                                          std::vector<double>(static_cast<std::size_t>(n + 1), kNever));
    std::vector<std::vector<qsizetype>> from(best.size(), std::vector<qsizetype>(static_cast<std::size_t>(n + 1), 0));
    best[0][0] = 0;
    for (qsizetype k = 1; k <= maxLines; ++k) {
        for (qsizetype i = 1; i <= n; ++i) {
            QString line;
            for (qsizetype j = i - 1; j >= 0; --j) {
                line = line.isEmpty() ? words[j] : words[j] + QLatin1Char(' ') + line;
                const int used = measure(line);
                // A word wider than the line stands alone; more than one never overflows.
                if (used > width && j < i - 1) break;
                const double room = std::max(0, width - used);
                const double cost = best[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)] + room * room;
                if (cost < best[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)]) {
                    best[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = cost;
                    from[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = j;
                }
            }
        }
    }
    qsizetype lines = 1;
    for (qsizetype k = 1; k <= maxLines; ++k) {
        if (best[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)] <
            best[static_cast<std::size_t>(lines)][static_cast<std::size_t>(n)])
            lines = k;
    }
    QStringList result;
    for (qsizetype k = lines, i = n; k > 0; --k) {
        const qsizetype j = from[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        result.prepend(words.mid(j, i - j).join(QLatin1Char(' ')));
        i = j;
    }
    return result;
}

QStringList WrapParagraph(const QString& paragraph, int maxWidth, const std::function<int(const QString&)>& measure) {
    const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return {QString()};
    int widest = 0;
    for (const QString& word : words) widest = std::max(widest, measure(word));
    const qsizetype lines = FillLines(words, std::max(maxWidth, widest), measure).size();
    // The narrowest width that still takes no more lines, then the evenest lines in it.
    int low = widest, high = std::max(maxWidth, widest);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (FillLines(words, middle, measure).size() > lines) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return EvenLines(words, low, lines, measure);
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
