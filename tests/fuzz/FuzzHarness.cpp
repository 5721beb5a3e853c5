// The viewer's whole path over one input: load, render every frame, compose the first
// pass. The engine's own errors are expected for damaged input; a crash, a sanitizer
// report or a malformed warning (it aborts) is a finding.
#include "FuzzHarness.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/MainThread.h"
#include "render/Painter.h"
#include "render/Render.h"

namespace {

struct ClockInstalled {
    explicit ClockInstalled(TClock& clock) { SetCurrentClock(&clock); }
    ~ClockInstalled() { SetCurrentClock(nullptr); }
};

// Every frame's bitmap and mask, and the picture's own bitmap.
void RenderAll(TGIFImage& picture) {
    for (int i = 0; i < picture.FrameCount(); ++i) {
        TGIFSubImage* frame = picture.FrameAt(i);
        try {
            FrameRender(*frame).ObtainBitmap();
            FrameRender(*frame).MaskReady();
        } catch (const GIFException&) {
        }
    }
    try {
        PictureRender(picture).ObtainCachedBitmap();
    } catch (const GIFException&) {
    }
}

// The first pass as a viewer composes it: the synchronous painter, its disposal
// buffers, on a clock that jumps to each deadline.
void Compose(TGIFImage& picture) {
    const int width = picture.PictureWidth();
    const int height = picture.PictureHeight();
    if (width <= 0 || height <= 0) return;
    try {
        picture.Memory().Check(std::uint64_t{4} * static_cast<std::uint64_t>(width) * height, "Canvas");
    } catch (const GIFException&) {
        return;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x00FFFFFF);
    TSurface surface{pixels.data(), width, height};
    TWindowCanvas canvas(surface, TPoint{0, 0}, TRect{0, 0, width, height});
    TVirtualClock clock(0);
    clock.SetAutoAdvance(1);
    ClockInstalled installed(clock);
    picture.PaintFlags = gpTransparent | gpAnimate | gpDirectPaint;
    int steps = 0;
    // Each frame at most once: a pass never runs longer than the picture.
    PictureRender(picture).AfterPaintHandler = [&](TGIFPainter* painter) {
        if (++steps > picture.FrameCount()) std::abort();
        (void)painter;
    };
    try {
        picture.DrawPicture(canvas, TRect{0, 0, width, height});
    } catch (const GIFException&) {
    }
    PictureRender(picture).AfterPaintHandler = nullptr;
}

}  // namespace

void RunGifHarness(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        AttachGIFRenderer();
        BindMainThread();
        // Every picture here answers to a limit of 4 MiB rather than 256: the checks are
        // the same, and a frame of 100 MB (or 15), decoded, rendered twice, encoded and
        // decoded again under the sanitizers on a busy machine, outlasts the timeout
        // without being a fault. The default limit is tried natively by
        // mutate_gifinfo.py and worst_inputs.py.
        DefaultMemoryLimit = std::uint64_t{4} << 20;
        return true;
    }();
    (void)ready;

    // Declared before the pictures, so that it outlives them.
    std::size_t warnings = 0;
    const TGIFWarningCallback handler = [&warnings](TPersistent* sender, std::uint8_t severity,
                                                    const std::string& message) {
        // Every warning names its sender, has severity 1 and says something.
        if (sender == nullptr || severity != 1 || message.empty()) std::abort();
        ++warnings;
    };

    TReadOnlyMemoryStream input(data, static_cast<std::int64_t>(size));
    TGIFImage picture;
    picture.WarningHandler = handler;
    try {
        picture.LoadFromStream(input);
    } catch (const GIFException&) {
    }
    if (picture.IsEmptyPicture()) return;
    RenderAll(picture);

    TGIFImage copy;
    copy.WarningHandler = handler;
    try {
        // A copy re-reads each frame's extensions from their written form, which
        // can read differently (a 10-byte application block comes back as 11).
        copy.CopyFrom(&picture);
    } catch (const GIFException&) {
    }
    copy.WarningHandler = handler;
    if (!copy.IsEmptyPicture()) {
        TMemoryStream saved;
        bool written = true;
        try {
            copy.SaveToStream(saved);
        } catch (const GIFException&) {
            written = false;
        }
        if (written) {
            saved.SetPosition(0);
            TGIFImage reloaded;
            reloaded.WarningHandler = handler;
            try {
                reloaded.LoadFromStream(saved);
            } catch (const GIFException&) {
            }
            reloaded.PaintFlags = static_cast<TGIFPaintFlags>((reloaded.PaintFlags | gpDither) & ~gpAutoDither);
            RenderAll(reloaded);
        }
    }
    Compose(picture);
}
