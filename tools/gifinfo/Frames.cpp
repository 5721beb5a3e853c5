// gifinfo --frames DIR: the picture as a viewer shows it, one PNG per frame step of the
// first pass, composed by the real painter and its disposal buffers on a virtual clock
// (so no delay is waited out) over the picture's background colour.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/MainThread.h"
#include "render/Painter.h"
#include "render/Render.h"
#include "tools/ToolLanguage.h"
#include "tools/gifinfo/Places.h"

namespace {

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[static_cast<std::size_t>(y) * width + x];
            row[3 * x] = RedOf(c);
            row[3 * x + 1] = GreenOf(c);
            row[3 * x + 2] = BlueOf(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// What a viewer shows under the picture before its first frame.
COLORREF BackgroundOf(TGIFImage& picture) {
    if (picture.GlobalColors() && picture.GlobalColors()->Count() > 0) return picture.ScreenBackgroundColor();
    return RGBColor(255, 255, 255);
}

// Puts the given clock in place for as long as it lives.
struct ClockInstalled {
    explicit ClockInstalled(TClock& clock) { SetCurrentClock(&clock); }
    ~ClockInstalled() { SetCurrentClock(nullptr); }
};

}  // namespace

// Writes DIR/frame000.png, frame001.png, ... and answers how many, or on failure -1
// for the picture and -2 for a file that could not be written (message in error).
int WriteComposedFrames(TGIFImage& picture, const std::string& dir, std::string& error) {
    const int width = picture.PictureWidth();
    const int height = picture.PictureHeight();
    if (width <= 0 || height <= 0 || picture.FrameCount() == 0) {
        error = Say("the picture has nothing to show", "das Bild zeigt nichts");
        return -1;
    }
    BindMainThread();
    try {
        // The canvas counts against the picture's limit like the painter's own buffers.
        picture.Memory().Check(
            std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
            "Canvas of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
        // One picture of the whole screen per frame step: what that writes is bounded
        // too (by four times the memory limit, as raw pixels), or a few bytes declaring
        // a big screen and many frames would keep us writing for hours.
        const std::uint64_t output = std::uint64_t{3} * static_cast<std::uint64_t>(width) *
                                     static_cast<std::uint64_t>(height) *
                                     static_cast<std::uint64_t>(picture.FrameCount());
        if (picture.Memory().Limit() != 0 && output / 4 > picture.Memory().Limit()) {
            error = std::to_string(picture.FrameCount()) + Say(" frames of ", " Bilder zu ") + std::to_string(width) +
                    " x " + std::to_string(height) + Say(" pixels would make ", " Pixeln ergäben ") +
                    std::to_string(output >> 20) +
                    Say(" MiB of pictures, over four times the memory limit",
                        " MiB Bilder, über das Vierfache der Speichergrenze");
            return -1;
        }
        // Built here, where a failure can be told: the painter keeps its errors to itself.
        for (int i = 0; i < picture.FrameCount(); ++i) FrameRender(*picture.FrameAt(i)).ObtainBitmap();
    } catch (const std::bad_alloc&) {
        error = Say("out of memory", "Speicher erschöpft");
        return -1;
    } catch (const std::exception& e) {
        error = ErrorText(e);
        return -1;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, BackgroundOf(picture));
    const TSurface surface{pixels.data(), width, height};
    TWindowCanvas canvas(surface, TPoint{0, 0}, TRect{0, 0, width, height});

    int written = 0;
    auto writeStep = [&]() {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%03d.png", written);
        if (!WritePng(dir + name, pixels, width, height)) {
            throw std::runtime_error(Say("cannot write ", "kann nicht schreiben: ") + dir + name);
        }
        ++written;
    };

    // The painter runs inside the draw call on this thread; the clock jumps to each
    // deadline as soon as it is asked to wait. One pass, no dithering, as stored.
    TVirtualClock clock(0);
    clock.SetAutoAdvance(1);
    ClockInstalled installed(clock);
    const TGIFPaintFlags savedFlags = picture.PaintFlags;
    picture.PaintFlags = gpTransparent | gpAnimate | gpDirectPaint;
    std::string stepError;
    bool writeFailed = false;
    bool passEnded = false;
    PictureRender(picture).AfterPaintHandler = [&](TGIFPainter* painter) {
        try {
            writeStep();
        } catch (const std::exception& e) {
            stepError = e.what();
            writeFailed = true;
            painter->RequestStop();
        }
    };
    PictureRender(picture).EndPaintHandler = [&](TGIFPainter*) { passEnded = true; };
    try {
        picture.DrawPicture(canvas, TRect{0, 0, width, height});
        // A single frame is drawn directly, without a painter.
        if (picture.FrameCount() == 1) {
            if (written == 0 && stepError.empty()) {
                try {
                    writeStep();
                } catch (const std::exception& e) {
                    stepError = e.what();
                    writeFailed = true;
                }
            }
        } else if (!passEnded && stepError.empty()) {
            // The painter ends its pass with the end notice unless an error stopped it.
            stepError = Say("the animation stopped with an error after frame step ",
                            "die Animation endete mit einem Fehler nach Bildschritt ") +
                        std::to_string(written);
        }
    } catch (const std::bad_alloc&) {
        stepError = Say("out of memory", "Speicher erschöpft");
    } catch (const std::exception& e) {
        stepError = ErrorText(e);
    }
    PictureRender(picture).AfterPaintHandler = nullptr;
    PictureRender(picture).EndPaintHandler = nullptr;
    picture.PaintFlags = savedFlags;
    if (!stepError.empty()) {
        error = stepError;
        return writeFailed ? -2 : -1;
    }
    return written;
}
