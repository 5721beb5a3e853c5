// Boxes that fit their text: lines broken only at spaces, even, of a reading width, and
// every box the calendar can show laid out with balanced margins in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/BuildInfo.h"
#include "app/DoorTable.h"
#include "app/Texts.h"
#include "app/Unit1.h"
#include "tests/gui/QtTestApplication.h"
#include "ui/qt/BoxText.h"
#include "ui/qt/QtDesktop.h"

namespace {

// Seven pixels a character, spaces included.
int Monospace(const QString& text) {
    return static_cast<int>(text.size()) * 7;
}

struct TWrapCase {
    const char* Text;
    int MaxWidth;
    std::vector<const char*> Lines;
};

TEST(WrapAtSpaces, BreaksOnlyAtSpacesIntoEvenLinesAndKeepsParagraphs) {
    const TWrapCase cases[] = {
        {"short", 700, {"short"}},
        // Greedy filling would give "aaaa bbbb cccc" and "dd"; even lines take three each.
        {"aaaa bbbb cccc dd", 100, {"aaaa bbbb", "cccc dd"}},
        // An address wider than the limit stays whole on a line of its own.
        {"Die Startseite https://wintrelor.example.org/a/very/long/path/ ist weg",
         140,
         {"Die Startseite", "https://wintrelor.example.org/a/very/long/path/", "ist weg"}},
        {"one\n\ntwo  words", 700, {"one", "", "two words"}},
        // After a path on a line of its own, the rest in even lines, not a long one and a stub.
        {"The entry /home/someone/.config/autostart/wintrelor.desktop could not be written: a part of the "
         "path is not a folder.",
         280,
         {"The entry", "/home/someone/.config/autostart/wintrelor.desktop", "could not be written: a part",
          "of the path is not a folder."}},
    };
    for (const TWrapCase& c : cases) {
        QStringList want;
        for (const char* line : c.Lines) want.append(QString::fromUtf8(line));
        // Lines joined by "|", so that a failure reads as text.
        EXPECT_EQ(WrapAtSpaces(QString::fromUtf8(c.Text), c.MaxWidth, Monospace).join(QLatin1Char('|')).toStdString(),
                  want.join(QLatin1Char('|')).toStdString());
    }
}

struct TBoxLook {
    QSize Size;
    QRect Text;  // the label, in the box
    QStringList Lines;
};

// Shows the text through the desktop as the calendar does and answers how the box came out;
// with WINTRELOR_BOX_SHOTS set, a picture of each box is saved there.
TBoxLook ShowAndMeasure(const std::string& text, bool error, const QString& shotName) {
    QtDesktop desktop;
    TBoxLook look;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        look.Size = box->size();
        if (label != nullptr) {
            look.Text = label->geometry();
            look.Lines = label->text().split(QLatin1Char('\n'));
        }
        if (const QByteArray dir = qgetenv("WINTRELOR_BOX_SHOTS"); !dir.isEmpty())
            box->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(shotName + QStringLiteral(".png")));
        box->accept();
    });
    if (error) {
        desktop.ShowError("Wintrelor", text);
    } else {
        desktop.ShowMessage("Wintrelor", text);
    }
    return look;
}

struct TBoxCase {
    const char* Name;
    std::string Text;
    bool Error;
    std::string Unbroken;  // must stand whole on one line
};

std::vector<TBoxCase> EveryBox() {
    const std::string file = "/home/maria.musterfrau/.config/wintrelor/wintrelor.conf";
    const std::string entry = "/home/maria.musterfrau/.config/autostart/wintrelor.desktop";
    const std::string reason = StorageErrorText(EROFS);
    return {
        {"door1", TooEarlyMessage(DoorByNumber(1)), false, ""},
        {"door12", TooEarlyMessage(DoorByNumber(12)), false, ""},
        {"no-browser",
         TrFormat("Die Startseite %s kann nicht geöffnet werden: Es ist kein Webbrowser eingerichtet.", {HomepageURL}),
         false, HomepageURL},
        {"store", TrFormat("Die geöffneten Türchen konnten nicht in %s gespeichert werden: %s.", {file, reason}), false,
         file},
        {"clear", TrFormat("Die gemerkten Türchen konnten nicht aus %s gelöscht werden: %s.", {file, reason}), false,
         file},
        {"read", TrFormat("Die gemerkten Türchen konnten nicht aus %s gelesen werden: %s.", {file, reason}), false,
         file},
        {"autostart-on", TrFormat("Der Autostart-Eintrag %s konnte nicht angelegt werden: %s.", {entry, reason}), false,
         entry},
        {"autostart-off", TrFormat("Der Autostart-Eintrag %s konnte nicht gelöscht werden: %s.", {entry, reason}),
         false, entry},
        {"about", AboutText(), false, HomepageURL},
        {"error-resource", ErrorBoxText(TrMessage("Ressource Bild2 wurde nicht gefunden")), true, ""},
        {"error-gif", ErrorBoxText("Premature end of data"), true, ""},
    };
}

TEST(Boxes, EveryBoxFitsItsTextWithEvenMarginsInBothLanguages) {
    EnsureApplication();
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (TLanguage language : {TLanguage::German, TLanguage::English}) {
        SetLanguage(language);
        for (const TBoxCase& c : EveryBox()) {
            const QString name = QString::fromUtf8(c.Name) +
                                 (language == TLanguage::German ? QStringLiteral("-de") : QStringLiteral("-en"));
            SCOPED_TRACE(name.toStdString());
            const TBoxLook look = ShowAndMeasure(c.Text, c.Error, name);
            ASSERT_FALSE(look.Lines.isEmpty()) << "no box came up";
            EXPECT_EQ(look.Lines.join(QLatin1Char(' ')).simplified(), QString::fromStdString(c.Text).simplified())
                << "the text changed on its way into lines";
            if (!c.Unbroken.empty()) {
                EXPECT_EQ(look.Lines.filter(QString::fromStdString(c.Unbroken)).size(), 1) << "broken: " << c.Unbroken;
            }
            EXPECT_LE(look.Size.width(), screenWidth / 2 + 100) << "wider than a box should be";
            EXPECT_LE(look.Lines.size(), 8) << "squeezed into too many lines";
            // The label spans the box; without an icon the text has the same margin on
            // both sides (the label may be a few pixels wider than its widest line).
            const int left = look.Text.left();
            const int right = look.Size.width() - 1 - look.Text.right();
            if (!c.Error) {
                EXPECT_NEAR(left, right, 4) << "margins " << left << " and " << right;
            }
            EXPECT_GT(right, 4);
        }
    }
    SetLanguage(TLanguage::German);
}

}  // namespace
