// What the renderer keeps for one picture: the composed bitmap of its first frame and
// the palette, the draw entry's state and the picture's painters. Attached to the
// picture on first use; the picture frees it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

class TGIFPainter;

using TGIFPainterHandler = std::function<void(TGIFPainter* sender)>;

// The painters of one picture, under one re-entrant lock taken only on the main thread.
struct TPainterList {
    std::recursive_mutex Lock;
    std::vector<TGIFPainter*> Items;
};

class TGIFPictureRender final : public TGIFRenderState {
public:
    explicit TGIFPictureRender(TGIFImage& picture);
    ~TGIFPictureRender() override;
    TGIFPictureRender(const TGIFPictureRender&) = delete;
    TGIFPictureRender& operator=(const TGIFPictureRender&) = delete;

    // The composed bitmap: frame 0 on the logical screen (nullptr for an empty picture).
    TBitmap* ObtainCachedBitmap();
    // An empty one of the picture's size, for a painter to compose into.
    TBitmap* PrepareCachedBitmap();
    // Drops it; a painter drawing into it stops.
    void FreeCachedBitmap();
    HPALETTE BuildPicturePalette();
    void ReplacePalette(HPALETTE palette);

    // The draw entry: one frame, the composed bitmap, or a painter that plays the picture.
    void PaintPicture(TCanvas& canvas, const TRect& rect);
    void DrawCachedBitmap(TCanvas& canvas, const TRect& rect, TBitmap& bitmap);
    TGIFPainter* StartPainter(TGIFPainter** slot, TCanvas& canvas, TGIFPaintFlags flags, const TRect& rect);
    void StopPainters();
    void StopCurrentPainter();
    void KillAsyncPainters();
    // Destruction: under the PainterList lock, clears PaintedPicture of every listed painter.
    void DetachPainters();

    TGIFImage& Picture;
    bool DrawActive = false;
    bool PaletteQueryActive = false;
    HPALETTE PicturePaletteHandle = 0;
    TPainterList PainterList;
    std::unique_ptr<TBitmap> CachedBitmap;
    TGIFMemoryCharge CachedBitmapCharge;
    TGIFPainter* CurrentPainter = nullptr;
    // Handed to each painter this picture starts.
    TGIFPainterHandler StartPaintHandler;
    TGIFPainterHandler PaintHandler;
    TGIFPainterHandler AfterPaintHandler;
    TGIFPainterHandler LoopHandler;
    TGIFPainterHandler EndPaintHandler;
};

// The picture's render state, attached when it has none yet (main thread).
TGIFPictureRender& PictureRender(TGIFImage& picture);
// The picture's render state, or nullptr when nothing was drawn or built for it yet.
inline TGIFPictureRender* FindPictureRender(const TGIFImage& picture) {
    return static_cast<TGIFPictureRender*>(picture.RenderState());
}
