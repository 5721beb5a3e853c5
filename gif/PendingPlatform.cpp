// Placeholders for the picture framework of platform/Graphics.h, which is not in
// this tree yet. Remove this file when the real one arrives. The persistent-object
// and picture-base parts are simple working versions the model's tests rely on.
#include <stdexcept>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"

namespace {
// [[noreturn]] lets members that owe a result, such as Canvas, end in this call without a return
// statement.
[[noreturn]] void NotYet() { throw std::logic_error("not yet available"); }
}  // namespace

// End of the copy chain: CopyFrom asks the source to copy itself into the destination, and a
// source with no conversion of its own lands here, so the error names both classes.
void TPersistent::CopyTo(TPersistent& dest) const { throw AssignError(ClassName(), dest.ClassName()); }
void TPersistent::CopyFrom(const TPersistent* source) {
    // The copy is a call on the source, so null is refused first.
    if (source == nullptr) throw AssignError("nil", ClassName());
    source->CopyTo(*this);
}

void TGraphic::SignalChange(TPersistent*) {
    // Set before the handler runs, so a handler that reads Modified finds it true; the handler
    // gets this graphic, whatever sender came in.
    Modified = true;
    if (OnChange) OnChange(this);
}
void TGraphic::ReportProgress(TPersistent* sender, TProgressStage stage, std::uint8_t percent, bool redrawNow,
                              const TRect& r, const std::string& msg) {
    if (OnProgress) OnProgress(sender, stage, percent, redrawNow, r, msg);
}
void TGraphic::LoadFromNamedFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::OpenRead);
    LoadFromStream(file);
}
void TGraphic::SaveToNamedFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::Create);
    SaveToStream(file);
}

// Complete before the constructor and destructor below, which create and delete it.
struct TBitmap::Impl {};
TBitmap::TBitmap() : impl_(std::make_unique<Impl>()) {}
TBitmap::~TBitmap() = default;
TCanvas& TBitmap::Canvas() { NotYet(); }
HBITMAP TBitmap::Handle() const { NotYet(); }
// Answers 0, no palette, where its neighbours throw.
HPALETTE TBitmap::Palette() const { return 0; }
void TBitmap::SetPalette(HPALETTE) { NotYet(); }
TPixelFormat TBitmap::PixelFormat() const { NotYet(); }
void TBitmap::SetPixelFormat(TPixelFormat) { NotYet(); }
void TBitmap::SetWidth(int) { NotYet(); }
void TBitmap::SetHeight(int) { NotYet(); }
void TBitmap::SetSize(int, int) { NotYet(); }
void TBitmap::Assign(const TBitmap*) { NotYet(); }
void TBitmap::DrawPicture(TCanvas&, const TRect&) { NotYet(); }
bool TBitmap::IsEmptyPicture() const { NotYet(); }
int TBitmap::PictureWidth() const { NotYet(); }
int TBitmap::PictureHeight() const { NotYet(); }
void TBitmap::LoadFromStream(TStream&) { NotYet(); }
void TBitmap::SaveToStream(TStream&) { NotYet(); }
void TBitmap::CopyTo(TPersistent&) const { NotYet(); }
void TBitmap::CopyFrom(const TPersistent*) { NotYet(); }
