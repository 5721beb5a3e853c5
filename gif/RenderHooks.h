// What the model tells the renderer, and the little it asks of it.
//
// A picture owns its frames, their caches and the list of its painters, but
// building bitmaps, drawing and the painters themselves belong to render/. The
// renderer installs these hooks when the engine is set up, so a program that only
// reads GIFs links no drawing code. Before that no painter can exist and no bitmap
// has been built: the notices have nothing to do, and asking for a drawing fails.
#pragma once

#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"

class TBitmap;
class TCanvas;
class TGIFImage;
class TGIFSubImage;

struct TGIFRenderHooks {
    // Notices. Painters stop before frames are cleared, replaced or destroyed.
    void (*StopPainters)(TGIFImage& picture) = nullptr;
    // The picture is going: painters still listed lose their picture.
    void (*DetachPainters)(TGIFImage& picture) = nullptr;
    // The picture's composed bitmap is dropped: a painter drawing from it stops.
    void (*CachedBitmapDropped)(TGIFImage& picture) = nullptr;

    // Requests.
    void (*DrawPicture)(TGIFImage& picture, TCanvas& canvas, const TRect& rect) = nullptr;
    HPALETTE (*QueryPicturePalette)(TGIFImage& picture) = nullptr;
    TBitmap* (*ObtainFrameBitmap)(TGIFSubImage& frame) = nullptr;
    TBitmap* (*ObtainPictureBitmap)(TGIFImage& picture) = nullptr;
};

const TGIFRenderHooks& GIFRenderHooks();
// The hooks, for a request: without a renderer, GIFException.
const TGIFRenderHooks& RequireGIFRenderer();
void InstallGIFRenderHooks(const TGIFRenderHooks& hooks);
