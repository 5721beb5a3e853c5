// A box's text broken into lines as a person would set it: only at spaces, so that an
// address or a file's path is never cut inside, at most a comfortable reading width,
// and with lines of even length rather than a long one and a stub.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFontMetrics;

// The lines of text, each at most maxWidth wide as measure tells, unless a single word is
// wider (it then stands alone on its line). Each "\n" starts a new paragraph; a paragraph
// is as narrow as it can be without needing another line.
QStringList WrapAtSpaces(const QString& text, int maxWidth, const std::function<int(const QString&)>& measure);

// The widest text line of a box on a screen availableWidth wide: about 60 characters of
// the font, and no more than half the screen.
int BoxTextWidth(const QFontMetrics& metrics, int availableWidth);
