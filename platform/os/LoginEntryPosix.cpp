#include <cerrno>
#include <cstdlib>

#include "platform/os/Files.h"
#include "platform/os/LoginEntry.h"

namespace {

// The Exec key's quoting: the path in double quotes, with ", `, $ and \ escaped by a
// backslash, % doubled, and then every backslash doubled again as a string value asks.
std::string ExecQuoted(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
        } else if (c == '\\') {
            quoted += "\\\\\\";
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string DesktopEntry(const std::string& program) {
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

}  // namespace

std::string LoginEntryPlace() {
    // The autostart folder sits beside the program's own configuration folder.
    return InFolder(InFolder(FolderOf(ConfigurationFolder()), "autostart"), "wintrelor.desktop");
}

bool LoginEntryPresent(const std::string& place) {
    return IsRegularFile(place);
}

bool WriteLoginEntry(const std::string& place, const std::string& program) {
    return MakeFolder(FolderOf(place)) && ReplaceFileContent(place, DesktopEntry(program));
}

bool RemoveLoginEntry(const std::string& place) {
    return RemoveFile(place) || errno == ENOTDIR;
}
