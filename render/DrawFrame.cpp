// Drawing one frame onto a canvas: placed and scaled like the logical screen, or
// tiled at natural size, with or without its transparent colour.
#include "render/BitmapRows.h"
#include "render/Blit.h"
#include "render/FrameRender.h"
#include "render/Render.h"

// Draws one frame by fitting its place on the logical screen to the target, or by repeating it at
// natural size. Both ways end in StretchFrame, which blits through the mask when transparency is
// wanted and a mask exists, and otherwise copies the bitmap opaquely. Bitmap and mask are built on
// demand and cached, so a first draw may render.
void TGIFFrameRender::DrawFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile) {
    // Tiling takes the raw rect because ForEachFrameTile adds the frame's offset itself.
    StretchFrame(canvas, tile ? rect : ScaleFrameRect(Frame, rect), transparent, tile);
}

TRect ScaleFrameRect(const TGIFSubImage& frame, const TRect& rect) {
    const int destWidth = rect.Width();
    const int destHeight = rect.Height();
    const int pictureWidth = frame.OwnerPicture->PictureWidth();
    const int pictureHeight = frame.OwnerPicture->PictureHeight();
    // MulDiv rounds to nearest: in a picture 3 wide shown 100 wide, a frame at 1 with width 1
    // spans 33 to 67.
    return TRect{rect.Left + MulDiv(frame.FrameLeft(), destWidth, pictureWidth),
                 rect.Top + MulDiv(frame.FrameTop(), destHeight, pictureHeight),
                 rect.Left + MulDiv(frame.FrameLeft() + frame.FrameWidth(), destWidth, pictureWidth),
                 rect.Top + MulDiv(frame.FrameTop() + frame.FrameHeight(), destHeight, pictureHeight)};
}

void TGIFFrameRender::StretchFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile) {
    const int width = Frame.FrameWidth();
    const int height = Frame.FrameHeight();
    // MaskReady must run before the bitmap is fetched, since a stale mask makes it free and
    // rebuild the bitmap. Without any transparent pixel there is no mask, and the opaque path
    // below draws.
    if (transparent && Frame.IsTransparent() && MaskReady()) {
        TBitmap* bitmap = ObtainBitmap();
        if (bitmap == nullptr) return;
        const HDC sourceDC = bitmap->Canvas().Handle();
        const HDC destDC = canvas.Handle();
        const HDC maskDC = CheckGdiHandle(CreateCompatibleDC(0));
        const HGDIOBJ replaced = SelectObject(maskDC, MaskHandle);
        try {
            if (!tile) {
                MaskedStretchBlit(destDC, rect.Left, rect.Top, rect.Width(), rect.Height(), sourceDC, 0, 0, width,
                                  height, maskDC, 0, 0);
            } else {
                ForEachFrameTile(Frame, rect, [&](int left, int top) {
                    MaskedStretchBlit(destDC, left, top, width, height, sourceDC, 0, 0, width, height, maskDC, 0, 0);
                });
            }
            canvas.Changed();
        } catch (...) {
            SelectObject(maskDC, replaced);
            DeleteDC(maskDC);
            throw;
        }
        // The mask outlives this DC, so it is deselected first; GDI cannot delete a bitmap still
        // selected.
        SelectObject(maskDC, replaced);
        DeleteDC(maskDC);
        return;
    }

    TBitmap* bitmap = ObtainBitmap();
    if (bitmap == nullptr) return;
    if (!tile) {
        canvas.StretchDraw(rect, *bitmap);
    } else {
        ForEachFrameTile(Frame, rect,
                         [&](int left, int top) { canvas.StretchDraw(MakeRect(left, top, width, height), *bitmap); });
    }
}
