// A program that only reads GIFs: it links the model and the codec, never the
// renderer. That it links at all is the check, so it calls what the model declares:
// frames and their geometry, indices by row and by pixel, colour maps, extensions,
// building a frame, copying, saving and loading again, and the memory ledger. A model
// operation defined anywhere but gif/ fails to link here.
#include <cstdio>
#include <exception>

#include "gif/GIFImage.h"

namespace {

// Every index of every frame, read through the model's row and pixel access.
unsigned long IndexSum(TGIFImage& picture) {
    unsigned long sum = 0;
    for (int i = 0; i < picture.FrameCount(); ++i) {
        TGIFSubImage& frame = *picture.FrameAt(i);
        if (frame.IsEmptyFrame()) continue;
        for (int y = 0; y < frame.FrameHeight(); ++y) {
            const std::uint8_t* row = frame.IndexRow(y);
            for (int x = 0; x < frame.FrameWidth(); ++x) sum += row[x];
        }
        sum += frame.PixelAt(frame.FrameWidth() - 1, frame.FrameHeight() - 1);
    }
    return sum;
}

int ExtensionCount(const TGIFImage& picture, int& delays) {
    int count = 0;
    for (int i = 0; i < picture.FrameCount(); ++i) {
        const TGIFSubImage& frame = *picture.FrameAt(i);
        count += frame.ExtensionItems->EntryCount();
        if (frame.Control() != nullptr) delays += frame.Control()->FrameDelay();
    }
    return count;
}

// A frame made through the model's operations, with a colour of its own.
void AddBuiltFrame(TGIFImage& picture) {
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    frame->SetFrameRect(0, 0, 2, 2);
    frame->SetInterlaced(true);
    frame->LocalColors()->AppendColorUnique(0x0000FF);
    frame->LocalColors()->AppendColorUnique(0x00FF00);
    frame->IndexRow(1)[1] = 1;
    frame->RecomputeDescriptorFlags();
    auto* comment = new TGIFCommentExtension(frame);
    comment->TextLines.push_back("decode only");
    frame->ExtensionItems->Append(comment);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: decode_only FILE.gif\n");
        return 2;
    }
    try {
        TFileStream stream(argv[1], TFileMode::OpenRead);
        TGIFImage picture;
        picture.LoadFromStream(stream);
        std::printf("%d x %d, %d frames\n", picture.PictureWidth(), picture.PictureHeight(), picture.FrameCount());

        int delays = 0;
        const int extensions = ExtensionCount(picture, delays);
        const TGIFColorMap* global = picture.GlobalColors();
        std::printf("global colours %d, background %06X, extensions %d, delays %d, indices %lu, ledger %llu bytes\n",
                    global->Count(), static_cast<unsigned>(picture.ScreenBackgroundColor()), extensions, delays,
                    IndexSum(picture), static_cast<unsigned long long>(picture.Memory().Charged()));

        TGIFImage copy;
        copy.CopyFrom(&picture);
        AddBuiltFrame(copy);
        TMemoryStream saved;
        copy.SaveToStream(saved);
        saved.SetPosition(0);
        TGIFImage again;
        again.LoadFromStream(saved);
        const TGIFSubImage& built = *again.FrameAt(again.FrameCount() - 1);
        std::printf("copied and saved: %d frames, version %d, last frame interlaced %d with %d colours\n",
                    again.FrameCount(), again.RequiredVersion(), built.IsInterlaced() ? 1 : 0,
                    built.LocalColors()->Count());
        if (IndexSum(again) != IndexSum(picture) + 2) {
            std::fprintf(stderr, "decode_only: indices changed on the way\n");
            return 1;
        }
        again.ClearPicture();
        if (again.Memory().Charged() != 0) {
            std::fprintf(stderr, "decode_only: a cleared picture still holds memory\n");
            return 1;
        }
        std::printf("model operations ran\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "decode_only: %s\n", e.what());
        return 1;
    }
}
