// A program that only reads GIFs: it links the model and the codec, never the
// renderer. That it links at all is the check; it also loads the file it is given
// and prints the frame count, so the reader really runs without drawing code.
#include <cstdio>
#include <exception>

#include "gif/GIFImage.h"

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
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "decode_only: %s\n", e.what());
        return 1;
    }
}
