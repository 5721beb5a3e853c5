/*
 * Looks up and fills in the program's texts from one table of German and English pairs, where the
 * German form is the key. The current language is shared by the whole program and starts as
 * German; it is read at each call, so a text already handed out does not change when SetLanguage
 * is called later. Tr finds a whole text, TrFormat fills its placeholders afterwards, and
 * TrMessage goes the other way: it recognises a text that is already filled in and moves its parts
 * into the English pattern.
 */
#include "app/Texts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/os/Files.h"

namespace {
// clang-format off
constexpr TTextForms TextTable[] = {
    // Door messages: door 1 names the calendar, the others only their day.
    {"Es ist noch zu früh! Leider beginnt der Wintrelor erst am 1. Dezember.",
     "It is too early! Wintrelor only begins on 1 December."},
    {"Das Fenster öffnet sich erst am %d. Dezember!", "This door only opens on %d December!"},
    // Window caption and popup menu.
    {"        Wintrelor von %s", "        Wintrelor by %s"},
    {"Geöffnete Türchen merken", "Remember opened doors"},
    {"Im Advent beim Anmelden öffnen", "Open at login during Advent"},
    // Settings files that could not be read, written or removed, and why.
    {"Die geöffneten Türchen konnten nicht in %s gespeichert werden: %s.",
     "The opened doors could not be saved in %s: %s."},
    {"Die gemerkten Türchen konnten nicht aus %s gelöscht werden: %s.",
     "The remembered doors could not be deleted from %s: %s."},
    {"Die gemerkten Türchen konnten nicht aus %s gelesen werden: %s.",
     "The remembered doors could not be read from %s: %s."},
    {"Der Autostart-Eintrag %s konnte nicht angelegt werden: %s.", "The autostart entry %s could not be written: %s."},
    {"Der Autostart-Eintrag %s konnte nicht gelöscht werden: %s.", "The autostart entry %s could not be deleted: %s."},
    {"keine Berechtigung", "permission denied"},
    {"das Dateisystem ist schreibgeschützt", "the file system is read-only"},
    {"ein Teil des Pfades ist kein Ordner", "a part of the path is not a folder"},
    {"an ihrer Stelle steht ein Ordner", "a folder stands in its place"},
    {"kein Platz mehr auf dem Datenträger", "no space left on the device"},
    {"Ein-/Ausgabefehler", "input/output error"},
    {"der Ordner erlaubt keine neue Datei, und die alte an Ort und Stelle zu überschreiben ist nicht sicher",
     "the folder allows no new file, and overwriting the old one in place is not safe"},
    {"wintrelor: %s ist keine Einstellungsdatei des Kalenders (%s) und liegt jetzt unter %s",
     "wintrelor: %s is not the calendar's settings file (%s); set aside as %s"},
    {"größer als 64 KiB", "larger than 64 KiB"},
    {"kein lesbarer Inhalt", "no readable settings"},
    {"Die Startseite %s kann nicht geöffnet werden: Es ist kein Webbrowser eingerichtet.",
     "The home page %s cannot be opened: no web browser is set up."},
    // Doors as accessibility tools name them.
    {"Türchen %d", "Door %d"},
    {"geschlossen", "closed"},
    {"geöffnet", "open"},
    {"Drücken", "Press"},
    // The platform's messages that can reach the error box.
    {"Ressource %s wurde nicht gefunden", "Resource %s not found"},
    {"Das Fensterlayout ist beschädigt (%s)", "The window layout is damaged (%s)"},
    {"JPEG-Bild ist beschädigt: %s", "JPEG image is damaged: %s"},
    // The command line.
    {"Aufruf: wintrelor [OPTION]...\n"
     "Der Adventskalender mit bewegten Bildern.\n"
     "\n"
"  --date JJJJ-MM-TT  den Kalender an diesem Tag zeigen statt heute\n"
     "  --autostart        beim Anmelden gestartet: außerhalb vom 1. bis 24. Dezember gleich enden\n"
     "  --help             diese Hilfe zeigen und beenden\n"
     "  --version          die Version zeigen und beenden\n",
     "Usage: wintrelor [OPTION]...\n"
     "The advent calendar with animated pictures.\n"
     "\n"
     "  --date YYYY-MM-DD  show the calendar on that day instead of today\n"
     "  --autostart        started at login: end at once outside 1 to 24 December\n"
     "  --help             show this help and exit\n"
     "  --version          show the version and exit\n"},
    {"Einstellungen von Qt gehen über Umgebungsvariablen (QT_QPA_PLATFORM, QT_SCALE_FACTOR).\n",
     "Qt's settings go through environment variables (QT_QPA_PLATFORM, QT_SCALE_FACTOR).\n"},
    {"wintrelor: unbekannte Option '%s'", "wintrelor: unknown option '%s'"},
    {"wintrelor: unerwartetes Argument '%s'", "wintrelor: unexpected argument '%s'"},
    {"wintrelor: Option '%s' braucht einen Wert", "wintrelor: option '%s' needs a value"},
    {"wintrelor: ungültiges Datum '%s' (erwartet JJJJ-MM-TT)",
     "wintrelor: invalid date '%s' (expected YYYY-MM-DD)"},
    {"Mehr mit 'wintrelor --help'.", "Try 'wintrelor --help' for more information."},
};
// clang-format on

TLanguage current = TLanguage::German;

// An empty variable counts as unset, so an empty LC_ALL lets LC_MESSAGES or LANG decide. The
// result points into the environment, so the caller copies it at once.
const char* FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}

// Whether message matches pattern, where each "%s" stands for any run of characters;
// the runs are appended to captured.
bool Match(const char* pattern, const char* message, std::vector<std::string>& captured) {
    const char* hole = std::strstr(pattern, "%s");
    // Without a further hole the remainder must be equal to the last byte, which ties the match to
    // the end of the message.
    if (hole == nullptr) return std::strcmp(pattern, message) == 0;
    const std::size_t fixed = static_cast<std::size_t>(hole - pattern);
    // Once this passes, message has at least fixed bytes, so rest still points inside it or at its
    // end.
    if (std::strncmp(pattern, message, fixed) != 0) return false;
    const char* rest = message + fixed;
    // The shortest run that lets the rest match.
    for (std::size_t n = 1; n <= std::strlen(rest); ++n) {
        // Each attempt collects into its own vector, so one that fails leaves nothing behind in
        // captured. The run has at least one character: a message with nothing in the hole does
        // not match.
        std::vector<std::string> inner;
        if (Match(hole + 2, rest + n, inner)) {
            // This hole's run goes in before those found further right, which keeps captured in
            // the order of the pattern.
            captured.emplace_back(rest, n);
            captured.insert(captured.end(), inner.begin(), inner.end());
            return true;
        }
    }
    return false;
}
}  // namespace

TLanguage LanguageFromEnvironment() {
    const std::string locale = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    // "en_GB.UTF-8" and "en.UTF-8" are English. The separator is part of the test, so a longer
    // name that merely begins with "en" stays German.
    if (locale == "en" || locale.rfind("en_", 0) == 0 || locale.rfind("en.", 0) == 0) return TLanguage::English;
    return TLanguage::German;
}

TLanguage Language() {
    return current;
}

void SetLanguage(TLanguage language) {
    current = language;
}

const TTextForms* TextTableBegin() {
    return std::begin(TextTable);
}

const TTextForms* TextTableEnd() {
    return std::end(TextTable);
}

std::string Tr(const std::string& german) {
    if (current == TLanguage::German) return german;
    for (const TTextForms& forms : TextTable) {
        // The whole text has to be equal, byte for byte: a German text changed in the code must be
        // changed in the table too, or it comes back in German.
        if (german == forms.German) return forms.English;
    }
    return german;
}

// The table is asked for the pattern with its placeholders still in it, so callers must not fill
// in values beforehand.
std::string TrFormat(const std::string& german, std::initializer_list<std::string> arguments) {
    const std::string pattern = Tr(german);
    std::string result;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "%s" and "%d" are treated alike, as arguments are already strings. When they run out,
        // further placeholders stay as they stand; surplus arguments are ignored.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
            next != arguments.end()) {
            // Only the pattern is scanned, so a '%' inside an argument, such as a file name, is
            // not taken for a placeholder.
            result += *next++;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

// Door 1 has a sentence of its own in the table. The other doors share one pattern there, so their
// finished German text would not be found and the English is built from the number: door 5 gives
// "This door only opens on 5 December!".
std::string TooEarlyMessage(const TDoorInfo& door) {
    if (current == TLanguage::German) return door.TooEarlyText;
    if (door.Number == 1) return Tr(door.TooEarlyText);
    return TrFormat("Das Fenster öffnet sich erst am %d. Dezember!", {std::to_string(door.Number)});
}

// "Ressource Bild2 wurde nicht gefunden" fits the pattern "Ressource %s wurde nicht gefunden"; the
// run "Bild2" is captured and the result is "Resource Bild2 not found". The first fitting table
// entry wins.
std::string TrMessage(const std::string& message) {
    if (current == TLanguage::German) return message;
    for (const TTextForms& forms : TextTable) {
        // Only patterns with "%s" are tried; a fixed text or one with "%d" is passed over and
        // comes back as it was.
        if (std::strstr(forms.German, "%s") == nullptr) continue;
        std::vector<std::string> captured;
        if (!Match(forms.German, message.c_str(), captured)) continue;
        std::string result = forms.English;
        // Each part fills the leftmost "%s" still there, so an English form must have as many of
        // them as the German, with the same meaning in the same order.
        for (const std::string& part : captured) result.replace(result.find("%s"), 2, part);
        return result;
    }
    return message;
}

std::string StorageErrorText(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return Tr("keine Berechtigung");
        case EROFS:
            return Tr("das Dateisystem ist schreibgeschützt");
        case ENOTDIR:
            return Tr("ein Teil des Pfades ist kein Ordner");
        case EISDIR:
            return Tr("an ihrer Stelle steht ein Ordner");
        case ENOSPC:
#ifdef EDQUOT  // not on Windows
        // An exhausted quota is reported like a full disk.
        case EDQUOT:
#endif
            return Tr("kein Platz mehr auf dem Datenträger");
        case EIO:
            return Tr("Ein-/Ausgabefehler");
        // Shares the switch with the errno values, so its number must differ from those in the
        // other cases.
        case kNoSafeReplace:
            return Tr(
                "der Ordner erlaubt keine neue Datei, und die alte an Ort und Stelle zu überschreiben ist nicht "
                "sicher");
        default:
            // Any other error gets the C library's own wording, which does not follow SetLanguage.
            return std::strerror(error);
    }
}

std::string CutForMessage(const std::string& text) {
    constexpr std::size_t kKept = 40;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a UTF-8 continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Cuts where the 41st character starts, so no character is split: 40 characters come back
        // whole, 41 become the first 40 and "…". An "ü" takes two bytes but counts once.
        if (characters++ == kKept) return text.substr(0, i) + "…";
    }
    return text;
}
