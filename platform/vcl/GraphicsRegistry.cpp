// The registry of picture kinds: file extensions and clipboard formats, each with
// the class that loads it. Later registrations of the same key win.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/JPEGImage.h"

namespace {

// Maps file extensions, clipboard format numbers and class names to factories that create empty
// pictures. One process-wide Registry holds the tables, and its mutex is taken for each access.
// Registering inserts at the front and lookups take the first match, so a newer entry hides an
// older one without removing it. The Create functions copy the factory under the lock and call it
// after release, answering nullptr when nothing matches.
struct FileFormat {
    std::string Extension;  // lower case, without the dot
    std::string Description;
    std::string ClassName;
    TGraphicFactory Factory;
};

struct ClipboardFormat {
    std::uint16_t Format;
    std::string ClassName;
    TGraphicFactory Factory;
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can give for non-ASCII letters.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Registration and lookup both go through this, so ".BMP" and "bmp" meet at the same key. Only one
// leading dot is removed.
std::string ExtensionKey(const std::string& extension) {
    return Lower(!extension.empty() && extension[0] == '.' ? extension.substr(1) : extension);
}

struct GraphicClass {
    std::string ClassName;
    TGraphicFactory Factory;
};

struct Registry {
    // Guards all the vectors below. It is not recursive, so code holding it must not call back
    // into the functions of this registry.
    std::mutex Lock;
    // The platform's own picture classes, which stored pictures may name.
    std::vector<GraphicClass> BuiltInClasses{
        {"TBitmap", [] { return std::make_unique<TBitmap>(); }},
        {"TJPEGImage", [] { return std::make_unique<TJPEGImage>(); }},
    };
    std::vector<FileFormat> FileFormats;  // newest first
    std::vector<ClipboardFormat> ClipboardFormats;
    // Names are kept in lower case and only ever appended; removing or reordering them would
    // change numbers already handed out.
    std::vector<std::string> ClipboardNames;  // index + 0xC000 is the format number

    Registry() {
        FileFormats.push_back({"bmp", "Bitmaps", "TBitmap", [] { return std::make_unique<TBitmap>(); }});
    }
};

// Never destroyed, so that registrations undone by other static destructors still find it.
Registry& TheRegistry() {
    // Initialisation of a local static is thread-safe, and creating it on first use lets static
    // constructors elsewhere register whatever their order.
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace

void RegisterFileFormat(const std::string& extension, const std::string& description, const std::string& className,
                        TGraphicFactory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    registry.FileFormats.insert(registry.FileFormats.begin(),
                                FileFormat{ExtensionKey(extension), description, className, std::move(factory)});
}

void RegisterClipboardFormatClass(std::uint16_t format, const std::string& className, TGraphicFactory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    registry.ClipboardFormats.insert(registry.ClipboardFormats.begin(),
                                     ClipboardFormat{format, className, std::move(factory)});
}

// Drops every entry under this exact, case-sensitive name, built-in ones included. An older
// registration of another class for the same extension becomes visible again.
void UnregisterGraphicClass(const std::string& className) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    std::erase_if(registry.FileFormats, [&](const FileFormat& f) { return f.ClassName == className; });
    std::erase_if(registry.ClipboardFormats, [&](const ClipboardFormat& f) { return f.ClassName == className; });
    std::erase_if(registry.BuiltInClasses, [&](const GraphicClass& c) { return c.ClassName == className; });
}

// Registering a name again, in whatever case, answers the same number. 0 means failure, for an
// empty name or a full range.
std::uint16_t RegisterClipboardFormatA(const std::string& name) {
    if (name.empty()) return 0;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    const std::string key = Lower(name);
    auto& names = registry.ClipboardNames;
    auto it = std::find(names.begin(), names.end(), key);
    if (it == names.end()) {
        if (names.size() >= 0x4000) return 0;  // the range 0xC000..0xFFFF is full
        it = names.insert(names.end(), key);
    }
    // The third distinct name has index 2 and gets 0xC002; the last possible index, 0x3FFF, gives
    // 0xFFFF, so the cast never cuts anything off.
    return static_cast<std::uint16_t>(0xC000 + (it - names.begin()));
}

std::unique_ptr<TGraphic> CreateGraphicForExtension(const std::string& extension) {
    TGraphicFactory factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.Lock);
        const std::string key = ExtensionKey(extension);
        for (const auto& f : registry.FileFormats) {
            if (f.Extension == key) {
                factory = f.Factory;
                break;
            }
        }
    }
    // Runs without the lock, so a picture's constructor may itself use the registry without
    // deadlock.
    return factory ? factory() : nullptr;
}

std::unique_ptr<TGraphic> CreateGraphicForClipboardFormat(std::uint16_t format) {
    TGraphicFactory factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.Lock);
        for (const auto& f : registry.ClipboardFormats) {
            if (f.Format == format) {
                factory = f.Factory;
                break;
            }
        }
    }
    return factory ? factory() : nullptr;
}

// Searches file formats, then clipboard formats, then the built-in classes, so a registered class
// takes precedence over a built-in one of the same name. The !factory test keeps the first hit
// while the loops run on.
std::unique_ptr<TGraphic> CreateGraphicForClassName(const std::string& className) {
    TGraphicFactory factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.Lock);
        for (const auto& f : registry.FileFormats)
            if (!factory && f.ClassName == className) factory = f.Factory;
        for (const auto& f : registry.ClipboardFormats)
            if (!factory && f.ClassName == className) factory = f.Factory;
        for (const auto& c : registry.BuiltInClasses)
            if (!factory && c.ClassName == className) factory = c.Factory;
    }
    return factory ? factory() : nullptr;
}

// An unknown extension gives an empty string. The description is copied while the lock is held, so
// it outlives a later unregistration.
std::string FileFormatDescription(const std::string& extension) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Lock);
    const std::string key = ExtensionKey(extension);
    for (const auto& f : registry.FileFormats) {
        if (f.Extension == key) return f.Description;
    }
    return {};
}
