// Placeholders for the draw entry and the painters, which are not in this tree yet.
// Remove each one when the real one arrives.
//
// The two TEMPORARY minimal versions only drop the cached bitmap: without the draw
// entry no painter can run, so there is nothing to stop or detach yet.
#include <stdexcept>

#include "gif/GIFImage.h"

namespace {
[[noreturn]] void NotYet() { throw std::logic_error("not yet available"); }
}  // namespace

void RequestPainterStop(TGIFPainter&) { NotYet(); }

// --- TEMPORARY minimal versions ---------------------------------------------------------
void TGIFImage::StopPainters() { FreeCachedBitmap(); }
void TGIFImage::DetachPainters() { std::lock_guard<std::recursive_mutex> lock(PainterList.Lock); }

// --- throw-only placeholders -------------------------------------------------------------
void TGIFImage::DrawPicture(TCanvas&, const TRect&) { NotYet(); }
void TGIFImage::StopCurrentPainter() { NotYet(); }
TGIFPainter* TGIFImage::StartPainter(TGIFPainter**, TCanvas&, TGIFPaintFlags, const TRect&) { NotYet(); }
void TGIFImage::KillAsyncPainters() { NotYet(); }
void TGIFImage::DrawCachedBitmap(TCanvas&, const TRect&, TBitmap&) { NotYet(); }
