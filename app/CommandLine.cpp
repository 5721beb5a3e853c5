/*
 * Turns the arguments into one TCommandLine: what to do and, for help, version or a refusal, the
 * finished text to print. ParseCommandLine walks the arguments once from left to right and returns
 * at the first one that settles the outcome; mistakes go through Refuse, which words them and adds
 * the hint about --help. A date passes through ParseIsoDate, which checks the shape of the text
 * before its value.
 */
#include "app/CommandLine.h"

#include "app/Texts.h"
#include "app/VersionRecord.h"

namespace {
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1..12, since it indexes the table; ParseIsoDate checks that first. February 2024
// gives 29, February 1900 gives 28.
int DaysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TCommandLine Refuse(const std::string& why) {
    TCommandLine result;
    result.Action = TCommandLine::TAction::Refuse;
    result.Output = why + "\n" + Tr("Mehr mit 'wintrelor --help'.") + "\n";
    return result;
}
}  // namespace

std::optional<TLocalDate> ParseIsoDate(const std::string& text) {
    // The length test comes first, so that the fixed positions read here and below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Digits only: std::stoi would also take signs and leading spaces. With at most four digits it
    // cannot throw either.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    const TLocalDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2))};
    if (date.Year < 1 || date.Month < 1 || date.Month > 12) return std::nullopt;
    if (date.Day < 1 || date.Day > DaysInMonth(date.Year, date.Month)) return std::nullopt;
    return date;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.Action = TCommandLine::TAction::Help;
            result.Output =
                Tr("Aufruf: wintrelor [OPTION]...\n"
                   "Der Adventskalender mit bewegten Bildern.\n"
                   "\n"
                   "  --date JJJJ-MM-TT  den Kalender an diesem Tag zeigen statt heute\n"
                   "  --autostart        beim Anmelden gestartet: außerhalb vom 1. bis 24. Dezember gleich enden\n"
                   "  --help             diese Hilfe zeigen und beenden\n"
                   "  --version          die Version zeigen und beenden\n");
#ifndef _WIN32
            // The Linux program runs on Qt, whose own settings are not options.
            result.Output +=
                "\n" + Tr("Einstellungen von Qt gehen über Umgebungsvariablen (QT_QPA_PLATFORM, QT_SCALE_FACTOR).\n");
#endif
            // Arguments after --help are not looked at, but a mistake before it has already been
            // refused.
            return result;
        }
        if (arg == "--version") {
            result.Action = TCommandLine::TAction::Version;
            result.Output = "wintrelor " + ProgramVersionRecord().StringValue("ProductVersion") + "\n";
            return result;
        }
        if (arg == "--autostart") {
            result.Autostart = true;
            continue;
        }
        if (arg == "--date" || arg.rfind("--date=", 0) == 0) {
            std::string value;
            if (arg == "--date") {
                if (i + 1 >= args.size()) return Refuse(TrFormat("wintrelor: Option '%s' braucht einen Wert", {arg}));
                // Takes the next argument whatever it looks like and steps past it: "--date
                // --help" is an invalid date, not a request for help.
                value = args[++i];
            } else {
                value = arg.substr(7);
            }
            // A repeated --date replaces the earlier one. "--date=" gives an empty value, which is
            // no date and is refused below.
            result.Date = ParseIsoDate(value);
            if (!result.Date)
                return Refuse(
                    TrFormat("wintrelor: ungültiges Datum '%s' (erwartet JJJJ-MM-TT)", {CutForMessage(value)}));
            continue;
        }
        // A lone "-" is no option and falls through to the unexpected arguments.
        if (arg.size() > 1 && arg[0] == '-')
            return Refuse(TrFormat("wintrelor: unbekannte Option '%s'", {CutForMessage(arg)}));
        return Refuse(TrFormat("wintrelor: unerwartetes Argument '%s'", {CutForMessage(arg)}));
    }
    return result;
}
