// Writes the calendar's pictures through the engine's own model and writer, so that the
// files are exactly what the engine itself would save.
#include "tools/make-assets/Pictures.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/core/Stream.h"
#include "render/Render.h"

namespace {

// No picture may grow past this; the slots load them on the window's thread.
constexpr size_t MaxPictureBytes = 16 * 1024;

void AppendColors(TGIFColorMap& map, const std::vector<art::Rgb>& colours) {
    for (const art::Rgb& c : colours) map.AppendColor(RGBColor(c.R, c.G, c.B));
}

// Appends a new extension to the frame and returns a plain pointer for setting its fields. The
// unique_ptr gives the object up on appending, so the caller must not delete it.
template <typename T>
T* AddExtension(TGIFSubImage& frame) {
    auto ext = std::make_unique<T>(&frame);
    T* raw = ext.get();
    frame.ExtensionItems->Append(ext.release());
    return raw;
}

}  // namespace

std::vector<std::uint8_t> EncodePicture(const art::Picture& picture) {
    const std::vector<art::StoredFrame> stored = art::StoreFrames(picture);
    TGIFImage image;
    image.ScreenHeader->ScreenDescriptor.LogicalWidth = static_cast<std::uint16_t>(picture.Width);
    image.ScreenHeader->ScreenDescriptor.LogicalHeight = static_cast<std::uint16_t>(picture.Height);
    AppendColors(*image.GlobalColors(), picture.GlobalColors);

    for (size_t i = 0; i < stored.size(); ++i) {
        const art::Frame& f = picture.Frames[i];
        const art::StoredFrame& s = stored[i];
        auto frame = std::make_unique<TGIFSubImage>(&image);
        // The loop count concerns the whole picture, so only the first frame carries it. A picture
        // without frames gets none.
        if (i == 0) AddExtension<TGIFAppExtNSLoop>(*frame)->LoopCount = static_cast<std::uint16_t>(picture.LoopCount);
        for (const std::string& text : f.Comments)
            AddExtension<TGIFCommentExtension>(*frame)->TextLines.push_back(text);
        AppendColors(*frame->LocalColors(), f.LocalColors);
        auto* control = AddExtension<TGIFGraphicControlExtension>(*frame);
        control->SetFrameDelay(static_cast<std::uint16_t>(f.Delay));
        control->SetDisposalMethod(static_cast<std::uint8_t>(f.Disposal));
        // Without a transparent index, an opaque frame can use art::Clear as an ordinary colour,
        // which is also how PlayFrames treats it.
        if (!f.Opaque) {
            control->SetHasTransparentColor(true);
            control->SetTransparentIndex(art::Clear);
        }
        // The rectangle comes first: memcpy writes every stored index without a check, so the
        // frame's buffer must have room for them by then.
        frame->SetFrameRect(s.Left, s.Top, s.Width, s.Height);
        std::memcpy(frame->Indices(), s.Indices.data(), s.Indices.size());
        image.AddFrame(frame.release());
    }
    TMemoryStream out;
    image.SaveToStream(out);
    // Exactly 16384 bytes still pass.
    if (out.Bytes().size() > MaxPictureBytes)
        throw std::runtime_error(picture.Name + " is larger than 16 KB (" + std::to_string(out.Bytes().size()) +
                                 " bytes)");
    return out.Bytes();
}

void WritePictures(const std::string& outputDir) {
    std::filesystem::create_directories(outputDir);
    int number = 1;
    // Files are numbered in the order DrawPictures returns, so moving a picture renames its file.
    // If a later picture is too large, the earlier files have already been written.
    for (const art::Picture& picture : DrawPictures()) {
        const std::vector<std::uint8_t> bytes = EncodePicture(picture);
        const std::string file = outputDir + "/BILD" + std::to_string(number++) + ".gif";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file that could not be opened is caught here too, since writing to a failed stream
        // leaves it failed.
        if (!out) throw std::runtime_error("cannot write " + file);
    }
}
