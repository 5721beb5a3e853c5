// What the model tells the renderer, and the little it asks of it.
//
// The model holds what a GIF file says; what the renderer makes from it (a frame's
// bitmap, mask and palette, the picture's composed bitmap, its painters) is the
// renderer's, kept in a state of its own type that it attaches to a frame or a
// picture. The model holds that state without knowing it, frees it with its owner,
// and tells the renderer through these hooks when what it was built from changes.
// The renderer installs the hooks when the engine is set up, so a program that only
// reads GIFs links no drawing code. Before that no state is attached and no painter
// can exist: the notices have nothing to do, and asking for a drawing fails.
#pragma once

#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"

class TBitmap;
class TCanvas;
class TGIFImage;
class TGIFSubImage;

// The renderer's state of one frame or one picture; only render/ knows its type.
class TGIFRenderState {
public:
    virtual ~TGIFRenderState() = default;
};

struct TGIFRenderHooks {
    // Notices; the model sends those about a state only when one is attached.
    // Painters stop before frames are cleared, replaced or destroyed.
    void (*StopPainters)(TGIFImage& picture) = nullptr;
    // The picture is going: painters still listed lose their picture.
    void (*DetachPainters)(TGIFImage& picture) = nullptr;
    // The picture's composed bitmap is out of date (a painter drawing from it stops).
    void (*DropPictureBitmap)(TGIFImage& picture) = nullptr;
    // A palette handed to the picture (0: make one when asked).
    void (*ReplacePicturePalette)(TGIFImage& picture, HPALETTE palette) = nullptr;
    // The frame's size or indices changed: its bitmap and mask go.
    void (*FrameChanged)(TGIFSubImage& frame) = nullptr;
    // The frame's local colours changed: its palette goes, and a bitmap made with it.
    void (*FrameColorsChanged)(TGIFSubImage& frame) = nullptr;
    // A copied frame takes along the bitmap already built for its source.
    void (*CopyFrameRendering)(TGIFSubImage& frame, const TGIFSubImage& source) = nullptr;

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
