// make-assets: writes the calendar's assets from code, the same bytes every run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/FormLayout.h"
#include "render/Render.h"
#include "tools/ToolLanguage.h"
#include "tools/make-assets/AppIcons.h"
#include "tools/make-assets/AssetFiles.h"
#include "tools/make-assets/Background.h"
#include "tools/make-assets/Icons.h"
#include "tools/make-assets/Pictures.h"
#include "tools/make-assets/Sound.h"

namespace {

// Refused command lines exit with 2, so a script can tell them from a run that failed while
// writing, which exits with 1.
constexpr int kUsageError = 2;

void PrintHelp() {
    std::fputs(Say("Usage: make-assets [--background FILE.jpg] DIR\n"
                   "       make-assets --contact-sheet FILE.png\n"
                   "       make-assets --icons DIR\n"
                   "Writes every asset of the calendar from code into DIR (GIF/, WAVE/, ICON/, RCDATA/),\n"
                   "the same bytes every run.\n"
                   "\n"
                   "  --background FILE.jpg     also write the background JPEG on its own to FILE.jpg\n"
                   "  --contact-sheet FILE.png  write every frame of every picture, as the calendar\n"
                   "                            shows it, into one PNG instead of the assets\n"
                   "  --icons DIR               write the desktop icons at every size into DIR\n"
                   "                            (hicolor/NxN/apps/, as packaging/icons holds them)\n"
                   "  --help                    show this help and exit\n",
                   "Aufruf: make-assets [--background DATEI.jpg] ORDNER\n"
                   "        make-assets --contact-sheet DATEI.png\n"
                   "        make-assets --icons ORDNER\n"
                   "Schreibt alle Dateien des Kalenders aus dem Code in ORDNER (GIF/, WAVE/, ICON/, RCDATA/),\n"
                   "bei jedem Lauf dieselben Bytes.\n"
                   "\n"
                   "  --background DATEI.jpg     das Hintergrund-JPEG zusätzlich einzeln nach DATEI.jpg schreiben\n"
                   "  --contact-sheet DATEI.png  jedes Einzelbild aller Bilder, wie der Kalender es zeigt, in ein\n"
                   "                             PNG schreiben statt der Dateien des Kalenders\n"
                   "  --icons ORDNER             die Desktop-Symbole in allen Größen nach ORDNER schreiben\n"
                   "                             (hicolor/NxN/apps/, wie packaging/icons sie enthält)\n"
                   "  --help                     diese Hilfe zeigen und beenden\n"),
               stdout);
}

// Prints the reason and a hint at --help to stderr, then answers the exit status, so that Parse
// can refuse in a single return statement.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "make-assets: %s\n%s\n", why.c_str(),
                 Say("Try 'make-assets --help' for more information.", "Mehr mit 'make-assets --help'."));
    return kUsageError;
}

// What Parse read from the command line. An unset optional means the option was not given, and an
// empty AssetsDir means the same for the folder. Once Parse has accepted a line without --help,
// exactly one of AssetsDir, ContactSheet and Icons is filled.
struct Options {
    std::string AssetsDir;
    std::optional<std::string> Background;
    std::optional<std::string> ContactSheet;
    std::optional<std::string> Icons;
    bool Help = false;
};

// Answers the options, or the exit status of a refusal (its message printed).
std::optional<int> Parse(const std::vector<std::string>& args, Options& options) {
    // An option with a value uses up two arguments, and ++i steps over the second. When an option
    // is given twice, the later value replaces the earlier one.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            options.Help = true;
        } else if (arg == "--background" || arg == "--contact-sheet" || arg == "--icons") {
            // The value must exist, must not be empty and must not start with a dash, so a
            // forgotten value cannot swallow the next option: '--icons --help' is refused instead
            // of writing into a folder named --help. A name that does start with a dash can be
            // given as ./-name.
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '-')
                return Refuse(std::string(Say("option '", "Option '")) + arg +
                              (arg == "--icons" ? Say("' needs a folder", "' braucht einen Ordner")
                                                : Say("' needs a file name", "' braucht einen Dateinamen")));
            (arg == "--background"      ? options.Background
             : arg == "--contact-sheet" ? options.ContactSheet
                                        : options.Icons) = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            // '--icons=DIR' ends up here too, since values are taken from the next argument only.
            return Refuse(std::string(Say("unknown option '", "unbekannte Option '")) + arg + "'");
        } else if (options.AssetsDir.empty()) {
            // An empty argument leaves AssetsDir empty, so it counts as no folder given.
            options.AssetsDir = arg;
        } else {
            return Refuse(std::string(Say("unexpected argument '", "unerwartetes Argument '")) + arg + "'");
        }
    }
    // Help skips the checks on combinations and on the missing folder, but an unknown option on
    // the same line has already been refused in the loop.
    if (options.Help) return std::nullopt;
    if (options.ContactSheet && options.Icons)
        return Refuse(
            Say("--contact-sheet and --icons are separate runs", "--contact-sheet und --icons sind getrennte Läufe"));
    if (options.Icons) {
        if (!options.AssetsDir.empty() || options.Background)
            return Refuse(Say("--icons writes only the icons: no folder, no --background",
                              "--icons schreibt nur die Symbole: kein Ordner, kein --background"));
    } else if (options.ContactSheet) {
        if (!options.AssetsDir.empty() || options.Background)
            return Refuse(Say("--contact-sheet writes only the sheet: no folder, no --background",
                              "--contact-sheet schreibt nur die Übersicht: kein Ordner, kein --background"));
    } else if (options.AssetsDir.empty()) {
        return Refuse(Say("missing the assets folder", "der Ordner für die Dateien fehlt"));
    }
    return std::nullopt;
}

void WriteAssets(const Options& options) {
    const std::filesystem::path assets = options.AssetsDir;
    // The background is made once and used twice, in the form layout and, with --background, as a
    // file of its own, so both get the same bytes. The icon is shared in the same way between
    // MAINICON.ico and the layout.
    const auto background = MakeBackgroundJPEG();
    const auto icon = MakeMainIcon();
    const auto glyph = MakeMenuGlyph();

    WritePictures((assets / "GIF").string());
    WriteAssetFile(assets, "WAVE", "SOUND1.wav", MakeDoorSound());
    WriteAssetFile(assets, "ICON", "MAINICON.ico", icon);
    WriteAssetFile(assets, "RCDATA", "TFORM1.bin", WriteFormLayout(TFormLayout{"TJPEGImage", background, icon, glyph}));

    if (options.Background) {
        std::ofstream file(*options.Background, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(background.data()), static_cast<std::streamsize>(background.size()));
        // An open that failed leaves the stream in a failed state and write then does nothing, so
        // this test catches that case as well.
        if (!file)
            throw std::runtime_error(std::string(Say("cannot write ", "kann nicht schreiben: ")) + *options.Background);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // argv[0] is the program's name, so the arguments start one later. A request for help comes
    // back as no refusal and is answered next, before anything is written.
    if (const std::optional<int> refused = Parse(std::vector<std::string>(argv + 1, argv + argc), options))
        return *refused;
    if (options.Help) {
        PrintHelp();
        return 0;
    }
    try {
        AttachGIFRenderer();  // the contact sheet draws every frame
        // Parse lets only one of the three modes through, so the order of these tests decides
        // nothing.
        if (options.Icons) {
            WriteAppIcons(*options.Icons);
        } else if (options.ContactSheet) {
            WriteContactSheet(*options.ContactSheet);
        } else {
            WriteAssets(options);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
