#include "app/Texts.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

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
    {"Die Startseite %s kann nicht geöffnet werden: Es ist kein Webbrowser eingerichtet.",
     "The home page %s cannot be opened: no web browser is set up."},
    // Doors as accessibility tools name them.
    {"Türchen %d", "Door %d"},
    {"geschlossen", "closed"},
    {"geöffnet", "open"},
    // The platform's messages that can reach the error box.
    {"Ressource %s wurde nicht gefunden", "Resource %s not found"},
    {"Das Fensterlayout ist beschädigt (%s)", "The window layout is damaged (%s)"},
    {"JPEG-Bild ist beschädigt: %s", "JPEG image is damaged: %s"},
    // The command line.
    {"Aufruf: wintrelor [OPTION]...\n"
     "Der Adventskalender mit bewegten Bildern.\n"
     "\n"
     "  --date JJJJ-MM-TT  den Kalender an diesem Tag zeigen statt heute\n"
     "  --help             diese Hilfe zeigen und beenden\n"
     "  --version          die Version zeigen und beenden\n"
     "\n"
     "Einstellungen von Qt gehen über Umgebungsvariablen (QT_QPA_PLATFORM, QT_SCALE_FACTOR).\n",
     "Usage: wintrelor [OPTION]...\n"
     "The advent calendar with animated pictures.\n"
     "\n"
     "  --date YYYY-MM-DD  show the calendar on that day instead of today\n"
     "  --help             show this help and exit\n"
     "  --version          show the version and exit\n"
     "\n"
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
    if (hole == nullptr) return std::strcmp(pattern, message) == 0;
    const std::size_t fixed = static_cast<std::size_t>(hole - pattern);
    if (std::strncmp(pattern, message, fixed) != 0) return false;
    const char* rest = message + fixed;
    // The shortest run that lets the rest match.
    for (std::size_t n = 1; n <= std::strlen(rest); ++n) {
        std::vector<std::string> inner;
        if (Match(hole + 2, rest + n, inner)) {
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
        if (german == forms.German) return forms.English;
    }
    return german;
}

std::string TrFormat(const std::string& german, std::initializer_list<std::string> arguments) {
    const std::string pattern = Tr(german);
    std::string result;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
            next != arguments.end()) {
            result += *next++;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

std::string TooEarlyMessage(const TDoorInfo& door) {
    if (current == TLanguage::German) return door.TooEarlyText;
    if (door.Number == 1) return Tr(door.TooEarlyText);
    return TrFormat("Das Fenster öffnet sich erst am %d. Dezember!", {std::to_string(door.Number)});
}

std::string TrMessage(const std::string& message) {
    if (current == TLanguage::German) return message;
    for (const TTextForms& forms : TextTable) {
        if (std::strstr(forms.German, "%s") == nullptr) continue;
        std::vector<std::string> captured;
        if (!Match(forms.German, message.c_str(), captured)) continue;
        std::string result = forms.English;
        for (const std::string& part : captured) result.replace(result.find("%s"), 2, part);
        return result;
    }
    return message;
}
