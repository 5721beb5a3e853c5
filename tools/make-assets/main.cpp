// make-assets: writes the calendar's assets from code, the same bytes every run.
//   make-assets <assets-dir> [--background <file.jpg>]
//   make-assets --contact-sheet <file.png>
//   make-assets --icons <dir>   the desktop icons (packaging/icons)
// --background also writes the background JPEG on its own, for looking at it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/FormLayout.h"
#include "render/Render.h"
#include "tools/make-assets/AppIcons.h"
#include "tools/make-assets/AssetFiles.h"
#include "tools/make-assets/Background.h"
#include "tools/make-assets/Icons.h"
#include "tools/make-assets/Pictures.h"
#include "tools/make-assets/Sound.h"

int main(int argc, char** argv) {
    AttachGIFRenderer();  // the contact sheet draws every frame
    if (argc == 3 && std::string(argv[1]) == "--contact-sheet") {
        try {
            WriteContactSheet(argv[2]);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make-assets: %s\n", e.what());
            return 1;
        }
    }
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        try {
            WriteAppIcons(argv[2]);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make-assets: %s\n", e.what());
            return 1;
        }
    }
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--background")) {
        std::fprintf(stderr,
                     "usage: make-assets <assets-dir> [--background <file.jpg>] | --contact-sheet <file.png> | "
                     "--icons <dir>\n");
        return 2;
    }
    try {
        const std::filesystem::path assets = argv[1];
        const auto background = MakeBackgroundJPEG();
        const auto icon = MakeMainIcon();
        const auto glyph = MakeMenuGlyph();

        WritePictures((assets / "GIF").string());
        WriteAssetFile(assets, "WAVE", "SOUND1.wav", MakeDoorSound());
        WriteAssetFile(assets, "ICON", "MAINICON.ico", icon);
        WriteAssetFile(assets, "RCDATA", "TFORM1.bin",
                       WriteFormLayout(TFormLayout{"TJPEGImage", background, icon, glyph}));

        if (argc == 4) {
            std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(background.data()),
                       static_cast<std::streamsize>(background.size()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
