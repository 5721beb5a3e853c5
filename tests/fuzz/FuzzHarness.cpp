// The viewer's whole path over one input: load, render every frame, compose the first
// pass. The engine's own errors are expected for damaged input; a crash, a sanitizer
// report or a malformed warning (it aborts) is a finding.
#include "FuzzHarness.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codec/GIFStream.h"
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

// What each pixel of each frame shows: its colour from the frame's table, transparency,
// or (marked) the index itself where it lies past the table's end.
std::vector<std::uint32_t> ShownColors(TGIFImage& picture) {
    constexpr std::uint32_t Transparent = 0x80000100;
    constexpr std::uint32_t PastTheEnd = 0x80000000;
    std::vector<std::uint32_t> shown;
    for (int i = 0; i < picture.FrameCount(); ++i) {
        TGIFSubImage& frame = *picture.FrameAt(i);
        const std::uint8_t* indices = frame.Indices();
        TGIFColorMap* map = frame.EffectiveMap();
        if (indices == nullptr || map == nullptr) continue;
        const int transparent = frame.IsTransparent() && frame.Control() ? frame.Control()->TransparentIndex() : -1;
        for (std::uint32_t k = 0; k < frame.IndexCount(); ++k) {
            const int index = indices[k];
            if (index == transparent) {
                shown.push_back(Transparent);
            } else if (index >= map->Count()) {
                shown.push_back(PastTheEnd | static_cast<std::uint32_t>(index));
            } else {
                shown.push_back(map->ColorAt(index));
            }
        }
    }
    return shown;
}

// Ordering the colour tables by use (as an optimiser does before saving) rewrites the
// indices, never what a pixel shows.
void SortColorsByUse(TGIFImage& picture) {
    const std::vector<std::uint32_t> before = ShownColors(picture);
    try {
        picture.GlobalColors()->SortByUsage();
        for (int i = 0; i < picture.FrameCount(); ++i) picture.FrameAt(i)->LocalColors()->SortByUsage();
    } catch (const GIFException&) {
        return;
    }
    if (ShownColors(picture) != before) std::abort();
}

// The encoder's sub-block writer over the raw bytes, in bulk and byte by byte: full
// blocks of 255 but the last, a zero terminator, and every byte back in its order.
void WriteSubBlocks(const std::uint8_t* data, std::size_t size) {
    TMemoryStream out;
    TGIFSubBlockWriter writer(out);
    writer.Write(data, static_cast<std::int64_t>(size / 2));
    for (std::size_t i = size / 2; i < size; ++i) writer.PutByte(data[i]);
    writer.Finish();
    const std::vector<std::uint8_t>& blocks = out.Bytes();
    std::size_t at = 0;
    std::size_t read = 0;
    while (at < blocks.size() && blocks[at] != 0) {
        const std::size_t length = blocks[at++];
        if (at + length > blocks.size() || (length != 255 && read + length != size)) std::abort();
        for (std::size_t k = 0; k < length; ++k)
            if (blocks[at + k] != data[read + k]) std::abort();
        at += length;
        read += length;
    }
    if (read != size || at + 1 != blocks.size()) std::abort();
}

// Draws the picture onto a canvas of its own as a viewer does, the synchronous painter
// on a clock that jumps to each deadline; each frame at most once per draw (a pass
// never runs longer than the picture). draw gets the canvas and its size.
template <typename Draw>
void OnCanvas(TGIFImage& picture, int width, int height, TGIFPaintFlags flags, Draw draw) {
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
    picture.PaintFlags = flags;
    int steps = 0;
    PictureRender(picture).StartPaintHandler = [&](TGIFPainter*) { steps = 0; };
    PictureRender(picture).AfterPaintHandler = [&](TGIFPainter*) {
        if (++steps > picture.FrameCount()) std::abort();
    };
    try {
        draw(canvas, width, height);
    } catch (const GIFException&) {
    }
    // No painter may outlive the canvas and the clock.
    PictureRender(picture).StopPainters();
    PictureRender(picture).StartPaintHandler = nullptr;
    PictureRender(picture).AfterPaintHandler = nullptr;
}

// The first pass as a viewer composes it: straight onto the canvas, with the painter's
// disposal buffers.
void Compose(TGIFImage& picture) {
    OnCanvas(picture, picture.PictureWidth(), picture.PictureHeight(), gpTransparent | gpAnimate | gpDirectPaint,
             [&](TCanvas& canvas, int width, int height) {
                 picture.DrawPicture(canvas, TRect{0, 0, width, height});
             });
}

// As a picture control draws it: through the picture's cached bitmap into a rectangle
// of another size (the scaled, masked blits), again (the cache is shown), into another
// rectangle (the cache goes, the pass runs again), then tiled.
void DrawScaled(TGIFImage& picture) {
    const int width = picture.PictureWidth() * 3 / 2 + 1;
    const int height = picture.PictureHeight() / 2 + 1;
    OnCanvas(picture, width, height, gpTransparent | gpAnimate, [&](TCanvas& canvas, int w, int h) {
        picture.DrawPicture(canvas, TRect{0, 0, w, h});
        picture.DrawPicture(canvas, TRect{0, 0, w, h});
        picture.DrawPicture(canvas, TRect{1, 0, w, h});
        picture.PaintFlags |= gpTile;
        picture.DrawPicture(canvas, TRect{0, 0, w, h});
    });
}

// With a painter thread of its own, as the calendar plays it: the first draw waits for
// the first frame, serving the painter's hand-overs; a draw into another rectangle
// stops that painter and starts another, which the picture's own stop ends.
void DrawAsync(TGIFImage& picture) {
    OnCanvas(picture, picture.PictureWidth(), picture.PictureHeight(), gpAsync | gpTransparent | gpAnimate,
             [&](TCanvas& canvas, int width, int height) {
                 picture.DrawPicture(canvas, TRect{0, 0, width, height});
                 picture.DrawPicture(canvas, TRect{0, 0, width - 1, height});
             });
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

    WriteSubBlocks(data, size);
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
        SortColorsByUse(copy);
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
    DrawScaled(picture);
    DrawAsync(picture);
}
