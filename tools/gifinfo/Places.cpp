/*
 * Turns the object that raised a warning into a place name, and an exception into text for the
 * run's language. The place is found by run-time type: a frame, an extension or a local colour map
 * leads to its frame, whose position in the picture's list gives the number. Other senders get a
 * fixed word or, failing that, their class name.
 */
#include "tools/gifinfo/Places.h"

#include <cstring>

#include "tools/ToolLanguage.h"

namespace {

int IndexOf(const TGIFImage& picture, const TGIFSubImage* frame) {
    for (int i = 0; i < picture.FrameCount(); ++i) {
        if (picture.FrameAt(i) == frame) return i;
    }
    return picture.FrameCount();  // still being read
}

// With three frames in the list the last is number 2, which gives "after frame 2".
std::string AfterTheFrames(const TGIFImage& picture) {
    const int last = picture.FrameCount() - 1;
    return last < 0 ? Say("after the header", "nach dem Kopf")
                    : std::string(Say("after frame ", "nach Bild ")) + std::to_string(last);
}

}  // namespace

std::string PlaceOf(const TGIFImage& picture, const TPersistent* sender, int* frame) {
    *frame = -1;
    const TGIFSubImage* owner = dynamic_cast<const TGIFSubImage*>(sender);
    if (const auto* extension = dynamic_cast<const TGIFExtension*>(sender)) owner = extension->OwnerFrame;
    if (const auto* map = dynamic_cast<const TGIFLocalColorMap*>(sender)) owner = map->OwnerFrame;
    // The extensions of a frame are read before the frame has anything else to tell.
    if (owner == nullptr && dynamic_cast<const TGIFExtensionList*>(sender)) {
        *frame = picture.FrameCount();
    } else if (owner != nullptr) {
        *frame = IndexOf(picture, owner);
    }
    // Frame 0 is a valid number, so only -1 goes on to the other places.
    if (*frame >= 0) return Say("frame ", "Bild ") + std::to_string(*frame);
    if (dynamic_cast<const TGIFImageList*>(sender)) return AfterTheFrames(picture);
    if (dynamic_cast<const TGIFTrailer*>(sender)) return Say("trailer", "Abschluss");
    if (dynamic_cast<const TGIFHeader*>(sender) || dynamic_cast<const TGIFGlobalColorMap*>(sender))
        return Say("header", "Kopf");
    return sender->ClassName();
}

std::string ErrorText(const std::exception& error) {
    if (dynamic_cast<const GIFException*>(&error) || ToolSpeaksGerman()) return error.what();
    // The platform's texts gifinfo can meet, in English.
    static const struct {
        const char* German;
        const char* English;
    } texts[] = {
        {"Zu wenig Arbeitsspeicher", "out of memory"},
        {"Ungültige Stream-Operation", "invalid stream operation"},
        {"Bereichsüberschreitung bei Zeilenindex", "row index out of range"},
        {"Bitmap ist ungültig", "invalid bitmap"},
    };
    for (const auto& text : texts) {
        // Only an exact match of the whole text is translated; a text with anything added passes
        // through unchanged.
        if (std::strcmp(error.what(), text.German) == 0) return text.English;
    }
    return error.what();
}
