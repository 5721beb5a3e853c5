// gifinfo: what a GIF file holds, as the engine reads it.
//   gifinfo [--json] [--max-memory MIB] [--indices DIR] [--frames DIR] FILE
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

namespace {

struct Warning {
    std::string Sender;
    std::string Message;
};

struct FrameInfo {
    TRect Rect;
    bool Interlaced = false;
    int LocalColors = 0;
    bool Transparent = false;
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
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out << buf;
        } else
            out << c;
    }
    out << '"';
    return out.str();
}

FrameInfo Describe(const TGIFSubImage& frame) {
    FrameInfo info;
    info.HasImage = !frame.IsEmptyFrame();
    info.Rect = frame.FrameRect();
    info.Interlaced = frame.IsInterlaced();
    info.LocalColors = frame.LocalColors()->Count();
    info.Transparent = frame.IsTransparent();
    if (frame.Control() != nullptr) {
        info.Delay = frame.Control()->FrameDelay();
        info.Disposal = frame.Control()->DisposalMethod();
        if (frame.IsTransparent()) info.TransparentIndex = frame.Control()->TransparentIndex();
    }
    for (int i = 0; i < frame.ExtensionItems->EntryCount(); ++i) {
        TGIFExtension* ext = frame.ExtensionItems->ExtensionAt(i);
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext)) info.LoopCount = loop->LoopCount;
        if (auto* comment = dynamic_cast<TGIFCommentExtension*>(ext))
            info.Comments.insert(info.Comments.end(), comment->TextLines.begin(), comment->TextLines.end());
    }
    return info;
}

void PrintText(const TGIFImage& picture, const std::vector<FrameInfo>& frames, const std::vector<Warning>& warnings,
               const std::string& error) {
    std::cout << "Logical screen: " << picture.PictureWidth() << " x " << picture.PictureHeight() << "\n";
    std::cout << "Global color table: " << picture.GlobalColors()->Count() << " entries\n";
    std::cout << "Frames: " << frames.size() << "\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameInfo& f = frames[i];
        std::cout << "Frame " << i << ": ";
        if (f.HasImage)
            std::cout << "rect " << f.Rect.Left << "," << f.Rect.Top << " " << f.Rect.Width() << "x" << f.Rect.Height();
        else
            std::cout << "no image";
        std::cout << ", interlaced " << (f.Interlaced ? "yes" : "no") << ", local colors " << f.LocalColors;
        std::cout << ", transparency ";
        if (f.Transparent)
            std::cout << "index " << f.TransparentIndex;
        else
            std::cout << "none";
        std::cout << ", delay " << (f.Delay < 0 ? std::string("none") : std::to_string(f.Delay));
        std::cout << ", disposal " << (f.Disposal < 0 ? std::string("none") : std::to_string(f.Disposal));
        if (f.LoopCount >= 0) std::cout << ", loop count " << f.LoopCount;
        std::cout << "\n";
        for (const auto& c : f.Comments) std::cout << "  comment: " << c << "\n";
    }
    for (const auto& w : warnings) std::cout << "Warning (" << w.Sender << "): " << w.Message << "\n";
    if (!error.empty()) std::cout << "Error: " << error << "\n";
}

void PrintJson(const TGIFImage& picture, const std::vector<FrameInfo>& frames, const std::vector<Warning>& warnings,
               const std::string& error) {
    std::ostringstream o;
    o << "{\"width\":" << picture.PictureWidth() << ",\"height\":" << picture.PictureHeight()
      << ",\"globalColors\":" << picture.GlobalColors()->Count() << ",\"frames\":[";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameInfo& f = frames[i];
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
        o << (i ? "," : "") << "{\"sender\":" << JsonString(warnings[i].Sender)
          << ",\"message\":" << JsonString(warnings[i].Message) << "}";
    o << "],\"error\":" << (error.empty() ? "null" : JsonString(error)) << "}\n";
    std::cout << o.str();
}

bool WriteIndices(const TGIFImage& picture, const std::string& dir) {
    for (int i = 0; i < picture.FrameCount(); ++i) {
        const TGIFSubImage& frame = *picture.FrameAt(i);
        if (frame.IsEmptyFrame()) continue;
        const std::string path = dir + "/frame" + std::to_string(i) + ".pgm";
        std::ofstream out(path, std::ios::binary);
        if (!out) {
            std::cerr << "gifinfo: cannot write " << path << "\n";
            return false;
        }
        out << "P5\n" << frame.FrameWidth() << " " << frame.FrameHeight() << "\n255\n";
        out.write(reinterpret_cast<const char*>(frame.Indices()), frame.IndexCount());
    }
    return true;
}

int Usage() {
    std::cerr << "usage: gifinfo [--json] [--max-memory MIB] [--indices DIR] [--frames DIR] FILE\n";
    return 2;
}

// A whole number of MiB, 0 for no limit.
bool ParseMiB(const std::string& text, std::uint64_t& bytes) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    bytes = std::strtoull(text.c_str(), nullptr, 10) << 20;
    return true;
}

int Run(int argc, char** argv);

}  // namespace

// Frames.cpp: the composed frames of the first pass as PNG files.
int WriteComposedFrames(TGIFImage& picture, const std::string& dir, std::string& error);

int main(int argc, char** argv) {
    // Whatever escapes is still a failure with a message, never a silent abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "gifinfo: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "gifinfo: " << e.what() << "\n";
    }
    return 1;
}

namespace {

int Run(int argc, char** argv) {
    AttachGIFRenderer();  // --frames draws
    bool json = false;
    std::uint64_t memoryLimit = DefaultMemoryLimit;
    std::string indicesDir, framesDir, file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json")
            json = true;
        else if (arg == "--indices" && i + 1 < argc)
            indicesDir = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            framesDir = argv[++i];
        else if (arg == "--max-memory" && i + 1 < argc) {
            if (!ParseMiB(argv[++i], memoryLimit)) return Usage();
        } else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else if (file.empty())
            file = arg;
        else
            return Usage();
    }
    if (file.empty()) return Usage();

    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(file, TFileMode::OpenRead);
    } catch (const Exception& e) {
        std::cerr << "gifinfo: " << e.what() << "\n";
        return 2;
    }
    // The handler's list outlives the picture, which may still warn while it goes.
    std::vector<Warning> warnings;
    TGIFImage picture;
    picture.Memory().SetLimit(memoryLimit);
    picture.WarningHandler = [&](TPersistent* sender, std::uint8_t, const std::string& message) {
        warnings.push_back({sender->ClassName(), message});
    };
    std::string error;
    try {
        picture.LoadFromStream(*stream);
    } catch (const GIFException& e) {
        error = e.what();
    } catch (const EOutOfMemory& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    std::vector<FrameInfo> frames;
    for (int i = 0; i < picture.FrameCount(); ++i) frames.push_back(Describe(*picture.FrameAt(i)));
    if (json)
        PrintJson(picture, frames, warnings, error);
    else
        PrintText(picture, frames, warnings, error);
    if (!error.empty()) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!indicesDir.empty() && !WriteIndices(picture, indicesDir)) return 2;
    if (!framesDir.empty()) {
        std::string framesError;
        const int result = WriteComposedFrames(picture, framesDir, framesError);
        if (result < 0) {
            std::cerr << "gifinfo: " << framesError << "\n";
            return result == -2 ? 2 : 1;
        }
    }
    return 0;
}

}  // namespace
