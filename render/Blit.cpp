// Two ways to a masked stretch: a single MaskBlt when nothing is scaled and the
// platform has it, otherwise the classic AND/OR composition through two scratch
// bitmaps. Every object made here is released on every path, newest first.
#include "render/Blit.h"

#include <optional>

#include "platform/gdi/HandleGuards.h"
#include "render/BitmapRows.h"

namespace {

using gdi::TColorGuard;
using gdi::TOwnedDC;
using gdi::TOwnedObject;
using gdi::TPaletteSelection;
using gdi::TSelection;

// MaskBlt wants the mask bitmap not selected anywhere, so a 1 x 1 stand-in takes its
// place in the mask DC for the duration of the blit.
void MaskBlitUnscaled(HDC destDC, int destLeft, int destTop, int width, int height, HDC sourceDC, int sourceLeft,
                      int sourceTop, HDC maskDC, int maskLeft, int maskTop) {
    TOwnedObject standIn(CheckGdiHandle(CreateCompatibleBitmap(sourceDC, 1, 1)));
    TSelection maskOut(maskDC, standIn.Handle());
    const HBITMAP mask = maskOut.Replaced();
    MaskBlt(destDC, destLeft, destTop, width, height, sourceDC, sourceLeft, sourceTop, mask, maskLeft, maskTop,
            MakeRop4(DSTCOPY, SRCCOPY));
}

// The palette selected into a DC, found by swapping a stock one in and straight back.
HPALETTE SelectedPalette(HDC dc) {
    const HPALETTE current = SelectPalette(dc, GetStockPalette(), false);
    SelectPalette(dc, current, false);
    return current;
}

// A monochrome scratch bitmap selected into a DC of its own.
struct TMonoScratch {
    TMonoScratch(HDC compatibleWith, int width, int height)
        : DC(CheckGdiHandle(CreateCompatibleDC(compatibleWith))),
          Bitmap(CheckGdiHandle(CreateBitmap(width, height, 1, 1, nullptr))),
          Selected(DC.Handle(), Bitmap.Handle()) {}
    TOwnedDC DC;
    TOwnedObject Bitmap;
    TSelection Selected;
};

// Destination := (destination AND mask) OR (source with black under the mask).
void MaskBlitGeneral(HDC destDC, int destLeft, int destTop, int destWidth, int destHeight, HDC sourceDC, int sourceLeft,
                     int sourceTop, int sourceWidth, int sourceHeight, HDC maskDC, int maskLeft, int maskTop) {
    TOwnedDC colorDC(CheckGdiHandle(CreateCompatibleDC(destDC)));
    TOwnedObject colorBitmap(CheckGdiHandle(CreateCompatibleBitmap(destDC, sourceWidth, sourceHeight)));
    TSelection colorSelected(colorDC.Handle(), colorBitmap.Handle());
    std::optional<TMonoScratch> inverse(std::in_place, destDC, sourceWidth, sourceHeight);
    // 1 where the source is opaque.
    BitBlt(inverse->DC.Handle(), 0, 0, sourceWidth, sourceHeight, maskDC, maskLeft, maskTop, NOTSRCCOPY);

    HPALETTE sourcePalette = SelectedPalette(sourceDC);
    if (sourcePalette == 0) sourcePalette = GetStockPalette();
    TPaletteSelection paletteSelected(colorDC.Handle(), sourcePalette);
    RealizePalette(colorDC.Handle());

    // White where opaque, black where transparent (a fresh DC draws black text on
    // white), then the source ANDed in.
    BitBlt(colorDC.Handle(), 0, 0, sourceWidth, sourceHeight, inverse->DC.Handle(), 0, 0, SRCCOPY);
    BitBlt(colorDC.Handle(), 0, 0, sourceWidth, sourceHeight, sourceDC, sourceLeft, sourceTop, SRCAND);
    inverse.reset();

    // The mono -> colour rules map mask bit 1 to white and 0 to black only with black
    // text on a white background.
    TColorGuard colors(destDC, 0x000000, 0xFFFFFF);
    StretchBlt(destDC, destLeft, destTop, destWidth, destHeight, maskDC, maskLeft, maskTop, sourceWidth, sourceHeight,
               SRCAND);
    StretchBlt(destDC, destLeft, destTop, destWidth, destHeight, colorDC.Handle(), 0, 0, sourceWidth, sourceHeight,
               SRCPAINT);
}

}  // namespace

bool MaskedStretchBlit(HDC destDC, int destLeft, int destTop, int destWidth, int destHeight, HDC sourceDC,
                       int sourceLeft, int sourceTop, int sourceWidth, int sourceHeight, HDC maskDC, int maskLeft,
                       int maskTop) {
    if (IsNTFamily() && destWidth == sourceWidth && destHeight == sourceHeight) {
        MaskBlitUnscaled(destDC, destLeft, destTop, destWidth, destHeight, sourceDC, sourceLeft, sourceTop, maskDC,
                         maskLeft, maskTop);
    } else {
        MaskBlitGeneral(destDC, destLeft, destTop, destWidth, destHeight, sourceDC, sourceLeft, sourceTop, sourceWidth,
                        sourceHeight, maskDC, maskLeft, maskTop);
    }
    return true;
}
