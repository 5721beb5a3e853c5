// Placeholders for the rendering, draw entry and painter operations, which live in
// render/ and are not in this tree yet. Remove each one when the real one arrives.
//
// TEMPORARY minimal versions (marked below) drop caches only, so that the model can
// be cleared, copied and destroyed before render/ exists: no painter can run without
// the draw entry, so there is nothing to stop or detach yet.
#include <stdexcept>

#include "gif/GIFImage.h"

namespace {
[[noreturn]] void NotYet() { throw std::logic_error("not yet available"); }
}  // namespace

// --- TEMPORARY minimal cache dropping --------------------------------------------------
void TGIFImage::StopPainters() { FreeCachedBitmap(); }
void TGIFImage::DetachPainters() { std::lock_guard<std::recursive_mutex> lock(PainterList.Lock); }
void TGIFImage::FreeCachedBitmap() { CachedBitmap.reset(); }
void TGIFSubImage::ReleaseBitmap() { FrameBitmap.reset(); }
void TGIFSubImage::ReleaseMask() {
    if (MaskHandle != 0) DeleteObject(MaskHandle);
    MaskHandle = 0;
    MaskStale = true;
}
void TGIFSubImage::ReplaceFramePalette(HPALETTE palette) {
    if (palette == FramePaletteHandle) return;
    if (FramePaletteHandle != 0) DeleteObject(FramePaletteHandle);
    const bool bitmapOutdated = FrameBitmap && FrameBitmap->Palette() != palette;
    FramePaletteHandle = palette;
    if (bitmapOutdated) {
        ReleaseBitmap();
        if (OwnerPicture != nullptr) {
            OwnerPicture->PaletteModified = true;
            OwnerPicture->SignalChange(this);
        }
    }
}

// --- throw-only placeholders -------------------------------------------------------------
TBitmap* TGIFSubImage::ObtainBitmap() { NotYet(); }
void TGIFSubImage::RenewBitmap() { NotYet(); }
bool TGIFSubImage::MaskReady() { NotYet(); }
HPALETTE TGIFSubImage::QueryFramePalette() { NotYet(); }
std::uint8_t TGIFSubImage::PixelAt(int, int) { NotYet(); }
std::uint8_t* TGIFSubImage::IndexRow(int) { NotYet(); }
void TGIFSubImage::DrawFrame(TCanvas&, const TRect&, bool, bool) { NotYet(); }
TRect TGIFSubImage::ScaleFrameRect(const TRect&) const { NotYet(); }
void TGIFSubImage::StretchFrame(TCanvas&, const TRect&, bool, bool) { NotYet(); }
std::unique_ptr<TBitmap> TGIFSubImage::RenderPlainBitmap() { NotYet(); }
std::unique_ptr<TBitmap> TGIFSubImage::RenderDitheredBitmap() { NotYet(); }
void TGIFSubImage::CopyTo(TPersistent&) const { NotYet(); }
void TGIFImage::CopyTo(TPersistent&) const { NotYet(); }
void TGIFImage::DrawPicture(TCanvas&, const TRect&) { NotYet(); }
HPALETTE TGIFImage::QueryPicturePalette() { NotYet(); }
TBitmap* TGIFImage::ObtainCachedBitmap() { NotYet(); }
TBitmap* TGIFImage::PrepareCachedBitmap() { NotYet(); }
void TGIFImage::StopCurrentPainter() { NotYet(); }
TGIFPainter* TGIFImage::StartPainter(TGIFPainter**, TCanvas&, TGIFPaintFlags, const TRect&) { NotYet(); }
void TGIFImage::KillAsyncPainters() { NotYet(); }
void TGIFImage::DrawCachedBitmap(TCanvas&, const TRect&, TBitmap&) { NotYet(); }
void InitializeGIFEngine() { NotYet(); }
void FinalizeGIFEngine() { NotYet(); }
