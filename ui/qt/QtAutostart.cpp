/*
 * Turns starting at login on and off by writing or deleting one desktop entry file. That file is
 * the only state: nothing is cached, so IsOn also sees changes made outside the program. SetOn
 * takes the text from AutostartEntry, which passes the program path through ExecQuoted.
 */
#include "ui/qt/QtAutostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <cerrno>
#include <utility>

#include "ui/qt/SettingsFiles.h"

namespace {
// The Exec key's quoting: the path in double quotes, with ", `, $ and \ escaped by a
// backslash, % doubled, and then every backslash doubled again as a string value asks.
std::string ExecQuoted(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
        } else if (c == '\\') {
            // Three here and the character itself below make four: quoting turns one backslash
            // into two, and the string value doubles both.
            quoted += "\\\\\\";
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + "\"";
}
}  // namespace

std::string AutostartEntry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Wintrelor\n"
           "Comment=Opens the advent calendar at login from 1 to 24 December\n"
           "Comment[de]=Öffnet den Adventskalender beim Anmelden vom 1. bis 24. Dezember\n"
           "Exec=" +
           ExecQuoted(program) +
           " --autostart\n"
           "Icon=wintrelor\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

QtAutostart::QtAutostart()
    : QtAutostart(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
                      "/autostart/wintrelor.desktop",
                  QCoreApplication::applicationFilePath().toStdString()) {}

QtAutostart::QtAutostart(std::string file, std::string program)
    : file_(std::move(file)), program_(std::move(program)) {}

bool QtAutostart::IsOn() {
    struct stat info {};
    // stat follows links, so a dangling link or a folder of that name counts as off.
    return ::stat(file_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool QtAutostart::SetOn(bool on, TStorageFailure& failure) {
    // The folder comes first, and failing to make it skips the write. Switching off succeeds when
    // the entry or its folder is already missing.
    const bool done = on ? MakeFolder(FolderOf(file_)) && ReplaceFile(file_, AutostartEntry(program_))
                         : ::unlink(file_.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
    if (!done) failure = TStorageFailure{file_, errno};
    return done;
}
