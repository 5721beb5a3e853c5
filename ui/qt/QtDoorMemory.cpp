#include "ui/qt/QtDoorMemory.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <algorithm>

namespace {
QSettings OpenSettings() {
    // The native format on Linux is an INI file named .conf under $XDG_CONFIG_HOME.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("wintrelor"),
                     QStringLiteral("wintrelor"));
}
}  // namespace

TRememberedDoors QtDoorMemory::Load() {
    const QSettings settings = OpenSettings();
    TRememberedDoors doors;
    doors.Enabled = settings.value(QStringLiteral("RememberOpenedDoors"), false).toBool();
    doors.Year = settings.value(QStringLiteral("Year"), 0).toInt();
    // Written as one quoted text; edited by hand it may come back as a list.
    QStringList numbers;
    for (const QString& part : settings.value(QStringLiteral("OpenedDoors")).toStringList())
        numbers += part.split(u',', Qt::SkipEmptyParts);
    for (const QString& number : numbers) {
        bool ok = false;
        const int door = number.trimmed().toInt(&ok);
        // A hand-edited file may hold anything; only door numbers count.
        if (ok && door >= 1 && door <= 24) doors.Doors.push_back(door);
    }
    std::sort(doors.Doors.begin(), doors.Doors.end());
    doors.Doors.erase(std::unique(doors.Doors.begin(), doors.Doors.end()), doors.Doors.end());
    return doors;
}

void QtDoorMemory::Store(const TRememberedDoors& doors) {
    QSettings settings = OpenSettings();
    QStringList numbers;
    for (int door : doors.Doors) numbers.append(QString::number(door));
    settings.setValue(QStringLiteral("RememberOpenedDoors"), doors.Enabled);
    settings.setValue(QStringLiteral("Year"), doors.Year);
    settings.setValue(QStringLiteral("OpenedDoors"), numbers.join(u','));
    settings.sync();
}

void QtDoorMemory::Clear() {
    QSettings settings = OpenSettings();
    const QString file = settings.fileName();
    settings.clear();
    settings.sync();
    QFile::remove(file);
}
