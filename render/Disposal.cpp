// Off-screen buffers of a painter and painting a frame through them with its
// disposal method.
#include <algorithm>

#include "platform/core/SystemColors.h"
#include "render/FrameRender.h"
#include "render/Painter.h"

namespace {

// The copy mode is set here so that later copies into the buffer replace its pixels.
std::unique_ptr<TBitmap> MakeBuffer(int width, int height) {
    auto buffer = std::make_unique<TBitmap>();
    buffer->SetPixelFormat(TPixelFormat::pf32bit);
    buffer->SetSize(width, height);
    buffer->Canvas().CopyMode = SRCCOPY;
    return buffer;
}

}  // namespace

// Scans every frame's disposal method and makes only the buffers those methods call for.
// ComposeBuffer holds the state the next frame builds on, ScratchBuffer takes a frame that must
// not alter that state, and Underlay keeps what the target showed beforehand. With no method 2 or
// 3 and gpClearOnLoop off, none is made.
void TGIFPainter::PrepareBuffers() {
    TGIFImage& picture = *PaintedPicture;
    if (picture.BackgroundFillColor != NoBackgroundFillColor) {
        FillColor = PlainRGB(picture.BackgroundFillColor);
    } else if (picture.GlobalColors() && picture.GlobalColors()->Count() > 0) {
        FillColor = picture.ScreenBackgroundColor();
    } else {
        FillColor = PlainRGB(SystemWindowColor);
    }

    // Clearing on a loop counts like method 2, because PaintBuffered then calls ClearFrameArea
    // before frame 0 and that needs the same buffers.
    bool restoresBackground = (PaintFlags & gpClearOnLoop) != 0;
    bool restoresPrevious = false;
    for (int i = 0; i < picture.FrameCount(); ++i) {
        if (const TGIFGraphicControlExtension* control = picture.FrameAt(i)->Control()) {
            restoresBackground |= control->DisposalMethod() == 2;
            restoresPrevious |= control->DisposalMethod() == 3;
        }
    }

    const int width = TargetRect.Width();
    const int height = TargetRect.Height();
    const TRect full{0, 0, width, height};
    // Asked before any buffer is made: the target rectangle can be as large as the caller likes.
    const int buffers =
        (restoresBackground && (PaintFlags & gpTransparent) ? 1 : 0) + (restoresBackground || restoresPrevious ? 2 : 0);
    // Four bytes per pixel: an opaque 200 x 100 target with a method 3 frame needs two buffers, so
    // 160,000 bytes are asked for. The 64-bit factor comes first so that the product is not formed
    // in int.
    if (buffers > 0 && width > 0 && height > 0) {
        picture.Memory().Check(
            std::uint64_t{4} * buffers * static_cast<std::uint64_t>(width) * height,
            "Painter buffers of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    }
    if (restoresBackground && (PaintFlags & gpTransparent)) {
        // Taken before a frame is drawn, since ComposeBuffer starts with the same pixels but is
        // then painted over.
        Underlay = MakeBuffer(width, height);
        Underlay->Canvas().CopyRect(full, *TargetCanvas, TargetRect);
    }
    if (restoresBackground || restoresPrevious) {
        ComposeBuffer = MakeBuffer(width, height);
        ComposeBuffer->Canvas().SetBrushColor(FillColor);
        ComposeBuffer->Canvas().CopyRect(full, *TargetCanvas, TargetRect);
        // Left without pixels here: PaintBuffered copies ComposeBuffer over it before each use.
        ScratchBuffer = MakeBuffer(width, height);
        ScratchBuffer->Canvas().SetBrushColor(FillColor);
    }
}

// Draws the current frame on a surface chosen from its own and the previous frame's disposal
// method, then brings the target up to date. Methods up to 2 draw into ComposeBuffer without
// testing it, so PrepareBuffers must have made it.
void TGIFPainter::PaintBuffered() {
    if ((PaintFlags & gpValidateCanvas) && GetObjectType(WatchedDC) != OBJ_DC) {
        Terminate();
        return;
    }
    TGIFImage* picture = PaintedPicture;
    // DetachPainters sets this pointer to null, and then there is nothing left to paint.
    if (!picture) return;
    TGIFSubImage& frame = *picture->FrameAt(CurrentFrame);
    TGIFFrameRender& render = FrameRender(frame);
    const bool clearFirst = (PaintFlags & gpClearOnLoop) && CurrentFrame == 0;
    const TRect full{0, 0, TargetRect.Width(), TargetRect.Height()};

    // The surface the frame is drawn on, and whether it is then copied to the target.
    TCanvas* surface = nullptr;
    TRect surfaceRect = full;
    bool copyOut = false;
    bool scratchFromCompose = false;
    if (ThisDisposal <= 2) {
        surface = &ComposeBuffer->Canvas();
        copyOut = true;
    } else if (ThisDisposal == 3) {
        if (LastDisposal <= 1) {
            // The target shows exactly ComposeBuffer: draw straight onto it.
            surface = TargetCanvas;
            surfaceRect = TargetRect;
        } else if (LastDisposal <= 3) {
            // After method 2 or 3 the target still shows the previous frame, which ComposeBuffer
            // no longer has or never had. The frame is therefore drawn over a fresh copy of
            // ComposeBuffer, which itself stays as it was.
            surface = &ScratchBuffer->Canvas();
            copyOut = true;
            scratchFromCompose = true;
        }
    }

    HDC surfaceDC = 0;
    HPALETTE replaced = 0;
    if (surface) {
        HPALETTE palette = render.QueryFramePalette();
        surfaceDC = surface->Handle();
        replaced = SelectPalette(surfaceDC, palette ? palette : GetStockPalette(), false);
        RealizePalette(surfaceDC);
    }
    try {
        // The clear has to precede the copy, or ScratchBuffer would start from the uncleared
        // state.
        if (clearFirst) ClearFrameArea();
        if (scratchFromCompose) ScratchBuffer->Canvas().CopyRect(full, ComposeBuffer->Canvas(), full);
        if (surface) {
            render.DrawFrame(*surface, surfaceRect, (PaintFlags & gpTransparent) != 0, (PaintFlags & gpTile) != 0);
        }
        if (copyOut) {
            // Unlike the buffers, this canvas comes from outside and may carry another copy mode.
            TargetCanvas->CopyMode = SRCCOPY;
            TargetCanvas->CopyRect(TargetRect, *surface, surfaceRect);
        }
    } catch (...) {
        if (replaced) SelectPalette(surfaceDC, replaced, false);
        throw;
    }
    if (replaced) SelectPalette(surfaceDC, replaced, false);
    // Only ComposeBuffer is cleared, so the frame stays visible on the target until the next one
    // is painted.
    if (ThisDisposal == 2) ClearFrameArea();
    HasPainted = true;
}

// Resets the current frame's area in ComposeBuffer, from Underlay when transparent and with the
// fill colour otherwise. The target is not touched.
void TGIFPainter::ClearFrameArea() {
    TGIFImage* picture = PaintedPicture;
    if (!picture || !ComposeBuffer) return;
    TGIFSubImage& frame = *picture->FrameAt(CurrentFrame);
    const int width = TargetRect.Width();
    const int height = TargetRect.Height();
    const TRect full{0, 0, width, height};
    const bool tile = (PaintFlags & gpTile) != 0;
    TCanvas& compose = ComposeBuffer->Canvas();

    if (PaintFlags & gpTransparent) {
        // Back to what lay under the picture when the painter was made.
        if (!Underlay) return;
        // One rectangle serves both sides because the two buffers have the same size and origin.
        auto restore = [&](const TRect& area) { compose.CopyRect(area, Underlay->Canvas(), area); };
        if (tile) {
            ForEachFrameTile(frame, full, [&](int left, int top) {
                restore(MakeRect(left, top, frame.FrameWidth(), frame.FrameHeight()));
            });
        } else {
            restore(ScaleFrameRect(frame, full));
        }
        return;
    }
    // Uses the brush that PrepareBuffers set to FillColor.
    auto fill = [&](const TRect& area) { compose.FillRect(area); };
    if (tile && frame.FrameWidth() != picture->PictureWidth() && frame.FrameHeight() != picture->PictureHeight()) {
        ForEachFrameTile(frame, full, [&](int left, int top) {
            fill(MakeRect(left, top, frame.FrameWidth(), frame.FrameHeight()));
        });
    } else {
        fill(ScaleFrameRect(frame, full));
    }
}
