// Placeholders for the picture framework until it lands; each fails loudly.
#include <stdexcept>

#include "platform/Graphics.h"

namespace {
// Never returns, so members with a result, such as PictureWidth, need no return statement.
[[noreturn]] void Pending() { throw std::logic_error("not yet available"); }
}  // namespace

void TPersistent::CopyTo(TPersistent&) const { Pending(); }
void TPersistent::CopyFrom(const TPersistent*) { Pending(); }
void TGraphic::SignalChange(TPersistent*) { Pending(); }
void TCanvas::StretchDraw(const TRect&, TGraphic&) { Pending(); }

TWindowCanvas::TWindowCanvas(const TSurface&, TPoint, const TRect&) { Pending(); }
// The constructor above throws, so no object it starts reaches this destructor.
TWindowCanvas::~TWindowCanvas() = default;
TRect TWindowCanvas::ClipRect() { Pending(); }

// An empty but complete type, defined ahead of the destructor that may have to delete it.
struct TBitmap::Impl {};
TBitmap::TBitmap() { Pending(); }
TBitmap::~TBitmap() = default;
void TBitmap::DrawPicture(TCanvas&, const TRect&) { Pending(); }
bool TBitmap::IsEmptyPicture() const { Pending(); }
int TBitmap::PictureWidth() const { Pending(); }
int TBitmap::PictureHeight() const { Pending(); }
void TBitmap::LoadFromStream(TStream&) { Pending(); }
void TBitmap::SaveToStream(TStream&) { Pending(); }
void TBitmap::CopyTo(TPersistent&) const { Pending(); }
void TBitmap::CopyFrom(const TPersistent*) { Pending(); }

TPicture::~TPicture() = default;
void TPicture::Assign(const TGraphic*) { Pending(); }
void TPicture::SetGraphicOwned(std::unique_ptr<TGraphic> graphic) {
    // Only null gets past this line, and it clears the held graphic. Otherwise the throw leaves
    // graphic_ as it was, and the graphic passed in is freed with the parameter that owns it.
    if (graphic) Pending();
    graphic_.reset();
}
