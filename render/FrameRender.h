// What the renderer keeps for one frame: the 8-bit bitmap built from its indices, the
// transparency mask and the palette, with what they charge to the picture's memory
// ledger; and drawing the frame from them. Attached to the frame on first use; the
// frame frees it, and tells the renderer when its indices or colours change.
#pragma once

#include <memory>

#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

// Calls fn(left, top) for each tile of the frame over rect (tiles at the frame's offset,
// every picture width and height): column by column, each top to bottom. A picture with
// no width or height has no tile spacing; it gets one tile in that direction rather than
// an endless loop. The draw and the disposal's restore both follow this.
template <typename Fn>
void ForEachFrameTile(const TGIFSubImage& frame, const TRect& rect, Fn fn) {
    const int stepX = frame.OwnerPicture->PictureWidth();
    const int stepY = frame.OwnerPicture->PictureHeight();
    for (int left = rect.Left + frame.FrameLeft(); left < rect.Right; left += stepX) {
        for (int top = rect.Top + frame.FrameTop(); top < rect.Bottom; top += stepY) {
            fn(left, top);
            if (stepY <= 0) break;
        }
        if (stepX <= 0) break;
    }
}

class TGIFFrameRender final : public TGIFRenderState {
public:
    explicit TGIFFrameRender(TGIFSubImage& frame);
    ~TGIFFrameRender() override;
    TGIFFrameRender(const TGIFFrameRender&) = delete;
    TGIFFrameRender& operator=(const TGIFFrameRender&) = delete;

    // The bitmap, built on first use (nullptr for an empty frame or a cancelled build).
    TBitmap* ObtainBitmap();
    bool BitmapPresent() const { return FrameBitmap != nullptr; }
    void ReleaseBitmap();
    void ReleaseMask();
    // Whether the frame has a mask, building it (and the bitmap) when it is stale.
    bool MaskReady();
    HPALETTE QueryFramePalette();
    // Takes palette over (0: make one when asked); a bitmap made with another goes.
    void ReplaceFramePalette(HPALETTE palette);
    // Takes over a copy of the bitmap source has built, charged as the source's.
    void CopyBitmapFrom(const TGIFFrameRender& source);

    // Placed and scaled like the logical screen in rect, or tiled at natural size.
    void DrawFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);
    void StretchFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);

    TGIFSubImage& Frame;
    std::unique_ptr<TBitmap> FrameBitmap;
    HBITMAP MaskHandle = 0;
    bool MaskStale = true;
    HPALETTE FramePaletteHandle = 0;
    TGIFMemoryCharge BitmapCharge;
    TGIFMemoryCharge MaskCharge;

private:
    std::unique_ptr<TBitmap> RenderPlainBitmap();
    std::unique_ptr<TBitmap> RenderDitheredBitmap();
};

// The frame's render state, attached when it has none yet. Attach on the main thread:
// a painter's thread only finds what the painter's start attached.
TGIFFrameRender& FrameRender(TGIFSubImage& frame);
// The frame's render state, or nullptr when nothing was built for it yet.
inline TGIFFrameRender* FindFrameRender(const TGIFSubImage& frame) {
    return static_cast<TGIFFrameRender*>(frame.RenderState());
}

// The frame's place in rect when the logical screen is scaled to fill it; each edge is
// scaled on its own so that neighbouring frames meet without gaps.
TRect ScaleFrameRect(const TGIFSubImage& frame, const TRect& rect);

// Whether pictures are drawn dithered to the web palette: asked for, and (with
// gpAutoDither) needed by the display.
bool DitherWanted(const TGIFImage& picture);
