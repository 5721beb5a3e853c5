// The engine's one-time set-up and shut-down: the GIF picture kind, the display test
// for automatic dithering, and the idle dummy thread.
#include <memory>

#include "gif/RenderHooks.h"
#include "platform/core/Thread.h"
#include "platform/gdi/HandleGuards.h"
#include "platform/vcl/Graphics.h"
#include "render/FrameRender.h"
#include "render/Painter.h"
#include "render/PictureRender.h"
#include "render/Render.h"

namespace {

// Connects the renderer to the GIF model through a table of callbacks, registers the GIF picture
// class for files and the clipboard, and measures the display's colour depth. InitializeGIFEngine
// runs these steps in order; FinalizeGIFEngine frees the extension registries, unregisters the
// class and ends the dummy thread. Callbacks that stop, detach or drop something look up existing
// render state and do nothing without it, while those that draw or deliver a result attach the
// state on demand.
const std::string kGIFImageClass = "TGIFImage";
const std::string kGIFImageDescription = "GIF Image";

std::unique_ptr<TGIFImage> NewGIFImage() {
    return std::make_unique<TGIFImage>();
}

// Colour depth is bits per pixel times planes, so 4 planes of 1 bit give 4 and need dithering,
// while 1 plane of 24 bits does not. Exactly 8 still counts as needing it.
bool MeasureDisplayNeedsDither() {
    const gdi::TScreenDC screen;
    return GetDeviceCaps(screen.Handle(), BITSPIXEL) * GetDeviceCaps(screen.Handle(), PLANES) <= 8;
}

// Created suspended at set-up and never resumed while the program runs. Freeing it tells
// it to stop and lets it start, so its empty body runs once and ends at once; the wait
// happens here, while the object is still whole.
class TDummyThread final : public TThread {
public:
    ~TDummyThread() override {
        Terminate();
        // A suspended thread cannot reach its end, so without this the wait below would never
        // return.
        Resume();
        WaitFor();
    }

protected:
    void Execute() override {}
};

std::unique_ptr<TDummyThread> DummyThreadObject;

}  // namespace

void AttachGIFRenderer() {
    TGIFRenderHooks hooks;
    hooks.StopPainters = [](TGIFImage& picture) {
        // The painter list lives in the render state, so a picture without one has no painters to
        // stop.
        if (TGIFPictureRender* render = FindPictureRender(picture)) render->StopPainters();
    };
    hooks.DetachPainters = [](TGIFImage& picture) {
        if (TGIFPictureRender* render = FindPictureRender(picture)) render->DetachPainters();
    };
    hooks.DropPictureBitmap = [](TGIFImage& picture) {
        if (TGIFPictureRender* render = FindPictureRender(picture)) render->FreeCachedBitmap();
    };
    hooks.ReplacePicturePalette = [](TGIFImage& picture, HPALETTE palette) {
        PictureRender(picture).ReplacePalette(palette);
    };
    hooks.FrameChanged = [](TGIFSubImage& frame) {
        if (TGIFFrameRender* render = FindFrameRender(frame)) {
            render->ReleaseBitmap();
            render->ReleaseMask();
        }
    };
    hooks.FrameColorsChanged = [](TGIFSubImage& frame) {
        if (TGIFFrameRender* render = FindFrameRender(frame)) render->ReplaceFramePalette(0);
    };
    hooks.CopyFrameRendering = [](TGIFSubImage& frame, const TGIFSubImage& source) {
        // The target gets render state only when the source already holds a bitmap; copying an
        // undrawn frame builds nothing.
        if (const TGIFFrameRender* built = FindFrameRender(source); built && built->FrameBitmap)
            FrameRender(frame).CopyBitmapFrom(*built);
    };
    hooks.DrawPicture = [](TGIFImage& picture, TCanvas& canvas, const TRect& rect) {
        PictureRender(picture).PaintPicture(canvas, rect);
    };
    hooks.QueryPicturePalette = [](TGIFImage& picture) { return PictureRender(picture).BuildPicturePalette(); };
    hooks.ObtainFrameBitmap = [](TGIFSubImage& frame) { return FrameRender(frame).ObtainBitmap(); };
    hooks.ObtainPictureBitmap = [](TGIFImage& picture) { return PictureRender(picture).ObtainCachedBitmap(); };
    InstallGIFRenderHooks(hooks);
}

void InitializeGIFEngine() {
    AttachGIFRenderer();
    RegisterFileFormat("GIF", kGIFImageDescription, kGIFImageClass, NewGIFImage);
    GIFClipboardFormat = RegisterClipboardFormatA(kGIFImageDescription);
    // Needs the format number from the line above, so the two calls cannot be swapped.
    RegisterClipboardFormatClass(GIFClipboardFormat, kGIFImageClass, NewGIFImage);
    DisplayNeedsDither = MeasureDisplayNeedsDither();
    DummyThreadObject = std::make_unique<TDummyThread>();
}

void FinalizeGIFEngine() {
    FreeExtensionRegistries();
    UnregisterGraphicClass(kGIFImageClass);
    // Blocks until the thread has ended.
    DummyThreadObject.reset();
}
