// Writes the program's icon as a PNG for the desktop's icon theme, at build time.
// usage: wintrelor-icon-png ICON.ico OUT.png SIZE
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "platform/core/FileBytes.h"
#include "ui/qt/BmpIcoToQImage.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.ico OUT.png SIZE\n", argv[0]);
        return 2;
    }
    const auto ico = ReadFileBytes(argv[1]);
    if (!ico) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const int size = std::atoi(argv[3]);
    // The theme's folder names the size: take the image of exactly that size.
    for (const QImage& image : DecodeIcoFile(*ico)) {
        if (image.width() != size || image.height() != size) continue;
        if (image.save(QString::fromLocal8Bit(argv[2]), "PNG")) return 0;
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::fprintf(stderr, "%s: %s holds no %d x %d image\n", argv[0], argv[1], size, size);
    return 1;
}
