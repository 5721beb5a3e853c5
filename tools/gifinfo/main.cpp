// gifinfo: what a GIF file holds, as the engine reads it (--help says how to call it).
// Exit 0 when loaded (warnings allowed), 1 on a GIF error (the memory limit and running
// out of memory included), 2 on usage or file errors. Every failure prints a message.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "render/Render.h"
#include "tools/ToolLanguage.h"
#include "tools/gifinfo/Places.h"

namespace {

// One warning, copied out as text when it is raised, so that it can be printed after the load
// without going back to its sender.
struct Warning {
    std::string Place;  // the frame, or the header or trailer
    int Frame;          // -1 when the place is no frame
    std::string Sender;
    std::string Message;
};

// What both printers show of a frame, gathered once by Describe so that the text and the JSON rest
// on the same values. The -1 defaults mark what the frame does not state; the printers turn them
// into "none" or null, or leave the item out.
struct FrameInfo {
    TRect Rect;
    bool Interlaced = false;
    int LocalColors = 0;
    bool Transparent = false;
    // Counts only when Transparent is set: the printers test that flag, not the -1.
    int TransparentIndex = -1;
    int Delay = -1;  // hundredths of a second; -1 without a graphic control extension
    int Disposal = -1;
    int LoopCount = -1;  // -1 without a looping extension
    std::vector<std::string> Comments;
    bool HasImage = false;
};

std::string JsonString(const std::string& s) {
    std::ostringstream out;
    out << '"';
    // Unsigned, because a signed char from 0x80 up would be negative and be taken for a control
    // character below.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (c < 0x20) {
            // Six characters and the terminator fit into these eight bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out << buf;
        } else
            out << c;
    }
    out << '"';
    return out.str();
}

// Takes the frame's own values first, then walks its extensions for the loop count and the
// comments.
FrameInfo Describe(const TGIFSubImage& frame) {
    FrameInfo info;
    info.HasImage = !frame.IsEmptyFrame();
    info.Rect = frame.FrameRect();
    info.Interlaced = frame.IsInterlaced();
    info.LocalColors = frame.LocalColors()->Count();
    info.Transparent = frame.IsTransparent();
    // A frame need not have a graphic control extension; without one, delay and disposal keep
    // their -1.
    if (frame.Control() != nullptr) {
        info.Delay = frame.Control()->FrameDelay();
        info.Disposal = frame.Control()->DisposalMethod();
        if (frame.IsTransparent()) info.TransparentIndex = frame.Control()->TransparentIndex();
    }
    // With several looping extensions the last one's count stands, while the lines of all comment
    // extensions are collected in list order.
    for (int i = 0; i < frame.ExtensionItems->EntryCount(); ++i) {
        TGIFExtension* ext = frame.ExtensionItems->ExtensionAt(i);
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext)) info.LoopCount = loop->LoopCount;
        if (auto* comment = dynamic_cast<TGIFCommentExtension*>(ext))
            info.Comments.insert(info.Comments.end(), comment->TextLines.begin(), comment->TextLines.end());
    }
    return info;
}

// Also called after a failed load: it then lists the frames that were read, the warnings, and the
// error at the end.
void PrintText(const TGIFImage& picture, const std::vector<FrameInfo>& frames, const std::vector<Warning>& warnings,
               const std::string& error) {
    std::cout << Say("Logical screen: ", "Logischer Bildschirm: ") << picture.PictureWidth() << " x "
              << picture.PictureHeight() << "\n";
    std::cout << Say("Global color table: ", "Globale Farbtabelle: ") << picture.GlobalColors()->Count()
              << Say(" entries\n", " Einträge\n");
    std::cout << Say("Frames: ", "Bilder: ") << frames.size() << "\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameInfo& f = frames[i];
        std::cout << Say("Frame ", "Bild ") << i << ": ";
        if (f.HasImage)
            std::cout << Say("rect ", "Rechteck ") << f.Rect.Left << "," << f.Rect.Top << " " << f.Rect.Width() << "x"
                      << f.Rect.Height();
        else
            std::cout << Say("no image", "kein Bild");
        std::cout << Say(", interlaced ", ", Zeilensprung ") << (f.Interlaced ? Say("yes", "ja") : Say("no", "nein"))
                  << Say(", local colors ", ", lokale Farben ") << f.LocalColors;
        std::cout << Say(", transparency ", ", Transparenz ");
        if (f.Transparent)
            std::cout << Say("index ", "Index ") << f.TransparentIndex;
        else
            std::cout << Say("none", "keine");
        // A delay of 0 is a value and prints as 0; only a negative one means that there is no
        // control extension.
        std::cout << Say(", delay ", ", Verzögerung ")
                  << (f.Delay < 0 ? Say("none", "keine") : std::to_string(f.Delay));
        std::cout << Say(", disposal ", ", Entsorgung ")
                  << (f.Disposal < 0 ? Say("none", "keine") : std::to_string(f.Disposal));
        // A count of 0 is printed too; the item is left out only when it is negative, as without a
        // looping extension.
        if (f.LoopCount >= 0) std::cout << Say(", loop count ", ", Wiederholungen ") << f.LoopCount;
        std::cout << "\n";
        for (const auto& c : f.Comments) std::cout << Say("  comment: ", "  Kommentar: ") << c << "\n";
    }
    for (const auto& w : warnings) std::cout << Say("Warning (", "Warnung (") << w.Place << "): " << w.Message << "\n";
    if (!error.empty()) std::cout << Say("Error: ", "Fehler: ") << error << "\n";
}

// Builds the whole object first and prints it as a single line. The keys are the same in either
// language, while places and error texts follow the run's language. What the frame does not state
// becomes null, so a reader need not know about the -1 markers.
void PrintJson(const TGIFImage& picture, const std::vector<FrameInfo>& frames, const std::vector<Warning>& warnings,
               const std::string& error) {
    std::ostringstream o;
    o << "{\"width\":" << picture.PictureWidth() << ",\"height\":" << picture.PictureHeight()
      << ",\"globalColors\":" << picture.GlobalColors()->Count() << ",\"frames\":[";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameInfo& f = frames[i];
        // The comma goes before every element but the first, since JSON allows none after the
        // last.
        if (i > 0) o << ",";
        o << "{\"hasImage\":" << (f.HasImage ? "true" : "false") << ",\"left\":" << f.Rect.Left
          << ",\"top\":" << f.Rect.Top << ",\"width\":" << f.Rect.Width() << ",\"height\":" << f.Rect.Height()
          << ",\"interlaced\":" << (f.Interlaced ? "true" : "false") << ",\"localColors\":" << f.LocalColors
          << ",\"transparentIndex\":";
        if (f.Transparent)
            o << f.TransparentIndex;
        else
            o << "null";
        o << ",\"delay\":";
        if (f.Delay >= 0)
            o << f.Delay;
        else
            o << "null";
        o << ",\"disposal\":";
        if (f.Disposal >= 0)
            o << f.Disposal;
        else
            o << "null";
        o << ",\"loopCount\":";
        if (f.LoopCount >= 0)
            o << f.LoopCount;
        else
            o << "null";
        o << ",\"comments\":[";
        for (std::size_t k = 0; k < f.Comments.size(); ++k) o << (k ? "," : "") << JsonString(f.Comments[k]);
        o << "]}";
    }
    o << "],\"warnings\":[";
    for (std::size_t i = 0; i < warnings.size(); ++i)
        o << (i ? "," : "") << "{\"frame\":" << (warnings[i].Frame < 0 ? "null" : std::to_string(warnings[i].Frame))
          << ",\"place\":" << JsonString(warnings[i].Place) << ",\"sender\":" << JsonString(warnings[i].Sender)
          << ",\"message\":" << JsonString(warnings[i].Message) << "}";
    o << "],\"error\":" << (error.empty() ? "null" : JsonString(error)) << "}\n";
    std::cout << o.str();
}

// Writes the stored colour indices as binary PGM, one byte per pixel: grey level 5 is colour index
// 5, not a colour. The directory must exist already. The first file that cannot be opened ends the
// work with a message and false; files written before it stay.
bool WriteIndices(const TGIFImage& picture, const std::string& dir) {
    for (int i = 0; i < picture.FrameCount(); ++i) {
        const TGIFSubImage& frame = *picture.FrameAt(i);
        // A frame without an image writes no file but keeps its number: if frame 1 is empty, the
        // files are frame000.pgm and frame002.pgm.
        if (frame.IsEmptyFrame()) continue;
        char name[32];
        std::snprintf(name, sizeof name, "/frame%03d.pgm", i);
        const std::string path = dir + name;
        std::ofstream out(path, std::ios::binary);
        if (!out) {
            std::cerr << "gifinfo: " << Say("cannot write ", "kann nicht schreiben: ") << path << "\n";
            return false;
        }
        // The maximum of 255 makes a PGM sample exactly one byte, so the indices can be written
        // out unscaled in one block.
        out << "P5\n" << frame.FrameWidth() << " " << frame.FrameHeight() << "\n255\n";
        out.write(reinterpret_cast<const char*>(frame.Indices()), frame.IndexCount());
    }
    return true;
}

// Both texts are written out by hand: a new option in Run, or another DefaultMemoryLimit, has to
// be carried over here in each language.
void PrintHelp() {
    std::cout << Say(
        "Usage: gifinfo [OPTION]... FILE\n"
        "Prints what a GIF file holds: its logical screen, colour tables and per frame its\n"
        "rectangle, interlace, transparency, delay, disposal, loop count and comments, then any\n"
        "warnings and errors.\n"
        "\n"
        "  --json             print the same as JSON\n"
        "  --indices DIR      write each frame's colour indices to DIR/frame000.pgm, frame001.pgm, ...\n"
        "  --frames DIR       write each frame step as a viewer shows it to DIR/frame000.png, ...\n"
        "  --max-memory MIB   the picture's memory limit in MiB (256 by default, 0 for none)\n"
        "  --help             show this help and exit\n"
        "\n"
        "Exit status: 0 when the file was read (warnings allowed), 1 on an error in the GIF,\n"
        "2 on a wrong call or a file that cannot be read or written.\n",
        "Aufruf: gifinfo [OPTION]... DATEI\n"
        "Zeigt, was eine GIF-Datei enthält: den logischen Bildschirm, die Farbtabellen und je Bild\n"
        "Rechteck, Zeilensprung, Transparenz, Verzögerung, Entsorgung, Wiederholungen und\n"
        "Kommentare, danach Warnungen und Fehler.\n"
        "\n"
        "  --json             dasselbe als JSON ausgeben\n"
        "  --indices ORDNER   die Farbindizes jedes Bildes nach ORDNER/frame000.pgm, frame001.pgm, ...\n"
        "  --frames ORDNER    jeden Bildschritt, wie ein Betrachter ihn zeigt, nach ORDNER/frame000.png, ...\n"
        "  --max-memory MIB   Speichergrenze des Bildes in MiB (256 ohne Angabe, 0 für keine)\n"
        "  --help             diese Hilfe zeigen und beenden\n"
        "\n"
        "Rückgabewert: 0, wenn die Datei gelesen wurde (auch mit Warnungen), 1 bei einem Fehler im GIF,\n"
        "2 bei falschem Aufruf oder einer Datei, die nicht gelesen oder geschrieben werden kann.\n");
}

// Reports a wrong call and answers exit status 2, so that Run can simply return the result.
int Refuse(const std::string& why) {
    std::cerr << "gifinfo: " << why << "\n"
              << Say("Try 'gifinfo --help' for more information.", "Mehr mit 'gifinfo --help'.") << "\n";
    return 2;
}

// A whole number of MiB, 0 for no limit.
bool ParseMiB(const std::string& text, std::uint64_t& bytes) {
    // Digits only, as strtoull itself would also take leading blanks and a sign. Nine digits keep
    // the shift below from overflowing: 999999999 is less than 2^30, so the result stays under
    // 2^50.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Shifting by 20 turns MiB into bytes: 256 becomes 268435456. On a refused text, bytes is left
    // untouched.
    bytes = std::strtoull(text.c_str(), nullptr, 10) << 20;
    return true;
}

// Declared here so that main can call it; the definition further down belongs to the same unnamed
// namespace.
int Run(int argc, char** argv);

}  // namespace

// Frames.cpp: the composed frames of the first pass as PNG files.
int WriteComposedFrames(TGIFImage& picture, const std::string& dir, std::string& error);

int main(int argc, char** argv) {
    // Whatever escapes is still a failure with a message, never a silent abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is itself a std::exception, so its handler has to come first to give this
        // message.
        std::cerr << "gifinfo: " << Say("out of memory", "Speicher erschöpft") << "\n";
    } catch (const std::exception& e) {
        std::cerr << "gifinfo: " << ErrorText(e) << "\n";
    }
    return 1;
}

namespace {

// Reads all arguments, opens and loads the file, prints the listing and only then writes the files
// asked for. The listing comes before the error is acted on, so a damaged GIF still shows what
// could be read, but nothing is exported from it.
int Run(int argc, char** argv) {
    AttachGIFRenderer();  // --frames draws
    bool json = false;
    std::uint64_t memoryLimit = DefaultMemoryLimit;
    // An empty string means "not given" for all three.
    std::string indicesDir, framesDir, file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--indices" || arg == "--frames" || arg == "--max-memory";
        // Checked once ahead of the branches, so that each argv[++i] below stays within the
        // arguments.
        if (takesValue && i + 1 >= argc)
            return Refuse(std::string(Say("option '", "Option '")) + arg +
                          Say("' needs a value", "' braucht einen Wert"));
        // Ends the run at once: arguments after it are not looked at, but a wrong one before it
        // has already been refused.
        if (arg == "--help") {
            PrintHelp();
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--indices") {
            // The next argument is taken whatever it looks like, even with a leading dash; a
            // repeated option replaces the earlier value.
            indicesDir = argv[++i];
        } else if (arg == "--frames") {
            framesDir = argv[++i];
        } else if (arg == "--max-memory") {
            const std::string value = argv[++i];
            if (!ParseMiB(value, memoryLimit))
                return Refuse(std::string(Say("not a whole number of MiB: '", "keine ganze Zahl von MiB: '")) + value +
                              "'");
        } else if (!arg.empty() && arg[0] == '-') {
            // A file name that starts with a dash therefore has to be given with a path, as in
            // ./-a.gif.
            return Refuse(std::string(Say("unknown option '", "unbekannte Option '")) + arg + "'");
        } else if (file.empty()) {
            // An empty argument lands here too and leaves file empty, so alone it ends as a
            // missing file.
            file = arg;
        } else {
            return Refuse(std::string(Say("unexpected argument '", "unerwartetes Argument '")) + arg + "'");
        }
    }
    if (file.empty()) return Refuse(Say("missing the GIF file", "die GIF-Datei fehlt"));

    // A pointer, so that the stream can be opened inside the try and still be there for the load.
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(file, TFileMode::OpenRead);
    } catch (const Exception&) {
        // The platform's own message is German; say it in the run's language.
        std::cerr << "gifinfo: " << Say("cannot open ", "kann nicht geöffnet werden: ") << file << "\n";
        return 2;
    }
    // The handler's list outlives the picture, which may still warn while it goes.
    std::vector<Warning> warnings;
    TGIFImage picture;
    // Has to be set before the load, which is where the file's declared sizes begin to cost
    // memory.
    picture.Memory().SetLimit(memoryLimit);
    // Called in the middle of the load, so the place is worked out against the list as it stands
    // then: with two frames in the list, a warning from the one being read is filed under frame 2.
    picture.WarningHandler = [&](TPersistent* sender, std::uint8_t, const std::string& message) {
        int frame = -1;
        const std::string place = PlaceOf(picture, sender, &frame);
        warnings.push_back({place, frame, sender->ClassName(), message});
    };
    std::string error;
    try {
        // The errors caught here are kept as text and the run goes on to the listing. Any other
        // exception leaves Run for main, and then no listing is printed.
        picture.LoadFromStream(*stream);
    } catch (const GIFException& e) {
        error = e.what();
    } catch (const EOutOfMemory& e) {
        error = ErrorText(e);
    } catch (const std::bad_alloc&) {
        error = Say("out of memory", "Speicher erschöpft");
    }
    // Filled after a failed load as well, with the frames that reached the list.
    std::vector<FrameInfo> frames;
    for (int i = 0; i < picture.FrameCount(); ++i) frames.push_back(Describe(*picture.FrameAt(i)));
    if (json)
        PrintJson(picture, frames, warnings, error);
    else
        PrintText(picture, frames, warnings, error);
    // The error is already part of the listing; it is repeated on standard error so that it is
    // seen when the output goes to a file or a pipe.
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    // WriteIndices has printed its own message by then; a failure here also means that no composed
    // frames are written.
    if (!indicesDir.empty() && !WriteIndices(picture, indicesDir)) return 2;
    if (!framesDir.empty()) {
        std::string framesError;
        const int result = WriteComposedFrames(picture, framesDir, framesError);
        // Zero or more is the number of files written. Of the failures, -2 (a file could not be
        // written) becomes exit status 2 and -1 (the picture itself) becomes 1.
        if (result < 0) {
            std::cerr << "gifinfo: " << framesError << "\n";
            return result == -2 ? 2 : 1;
        }
    }
    return 0;
}

}  // namespace
