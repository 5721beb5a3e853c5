// The picture framework's bases: persistent objects, pictures, canvases and the
// picture holder of a slot.
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Exceptions.h"

// --- TPersistent -------------------------------------------------------------

void TPersistent::CopyTo(TPersistent& dest) const {
    throw AssignError(ClassName(), dest.ClassName());
}

// Double dispatch: the target hands itself to the source's CopyTo, so either side can supply the
// conversion by overriding its half. Ending in the base CopyTo means neither did, and that one
// throws.
void TPersistent::CopyFrom(const TPersistent* source) {
    // There is no source object to ask for a class name, so the error names it "nil".
    if (source == nullptr) throw AssignError("nil", ClassName());
    source->CopyTo(*this);
}

// --- TGraphic ----------------------------------------------------------------

void TGraphic::LoadFromNamedFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::OpenRead);
    LoadFromStream(stream);
}

void TGraphic::SaveToNamedFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::Create);
    SaveToStream(stream);
}

void TGraphic::DefineProperties(TFiler& filer) {
    // An empty picture is declared with hasData false, so a writer has nothing to store for it.
    filer.DefineBinaryProperty(
        "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
        !IsEmptyPicture());
}

void TGraphic::SignalChange(TPersistent*) {
    // Set before the callback, so a handler already sees the picture as modified.
    Modified = true;
    if (OnChange) OnChange(this);
}

void TGraphic::ReportProgress(TPersistent* sender, TProgressStage stage, std::uint8_t percent, bool redrawNow,
                              const TRect& r, const std::string& msg) {
    if (OnProgress) OnProgress(sender, stage, percent, redrawNow, r, msg);
}

// --- TCanvas -----------------------------------------------------------------

void TCanvas::FillRect(const TRect& r) {
    // The brush lives for this one fill, so a new brush colour takes effect on the next call.
    const HBRUSH brush = CreateSolidBrush(brushColor_);
    PatBltFill(Handle(), r, brush);
    DeleteObject(brush);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    StretchBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), source.Handle(), sourceRect.Left,
               sourceRect.Top, sourceRect.Width(), sourceRect.Height(), CopyMode);
    Changed();
}

void TCanvas::StretchDraw(const TRect& r, TGraphic& graphic) {
    graphic.DrawPicture(*this, r);
    Changed();
}

// --- TWindowCanvas -----------------------------------------------------------

TWindowCanvas::TWindowCanvas(const TSurface& surface, TPoint origin, const TRect& clip)
    : dc_(CreateWindowDC(surface, origin, clip)),
      clip_{std::max(clip.Left, 0), std::max(clip.Top, 0), std::min(clip.Right, surface.Width),
            std::min(clip.Bottom, surface.Height)},
      origin_(origin) {
    // A constructor that throws never runs its destructor, so DeleteDC is not reached with a zero
    // handle.
    if (dc_ == 0) throw EOutOfResources();
}

TWindowCanvas::~TWindowCanvas() {
    DeleteDC(dc_);
}

TRect TWindowCanvas::ClipRect() {
    if (clip_.IsEmpty()) return TRect{};
    // clip_ is in surface coordinates, callers draw relative to origin_: with an origin X of 100,
    // a clip from 120 to 180 becomes 20 to 80.
    return TRect{clip_.Left - origin_.X, clip_.Top - origin_.Y, clip_.Right - origin_.X, clip_.Bottom - origin_.Y};
}

// --- TPicture ----------------------------------------------------------------

TPicture::~TPicture() = default;

void TPicture::Assign(const TGraphic* source) {
    // The copy is finished before the holder is touched. If CopyFrom throws, the old picture
    // stays, and assigning the holder's own picture works. A null source empties the holder.
    std::unique_ptr<TGraphic> copy;
    if (source != nullptr) {
        copy = source->NewInstance();
        copy->CopyFrom(source);
    }
    SetGraphicOwned(std::move(copy));
}

void TPicture::SetGraphicOwned(std::unique_ptr<TGraphic> graphic) {
    if (graphic) {
        // Looks up the holder's OnChange at each call, so a handler installed later is still
        // reached. It replaces any handler the picture brought along.
        graphic->OnChange = [this](TPersistent*) {
            if (OnChange) OnChange();
        };
    }
    // The old picture goes quietly: nothing may reach this holder while it is half replaced.
    if (std::unique_ptr<TGraphic> old = std::move(graphic_)) {
        old->OnChange = nullptr;
        old.reset();
    }
    graphic_ = std::move(graphic);
    // Sent after the new picture is stored, so the handler finds it through Graphic(); emptying
    // the holder is signalled too.
    if (OnChange) OnChange();
}

void TPicture::DefineProperties(TFiler& filer, const std::string& prefix) {
    filer.DefineBinaryProperty(
        prefix + "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
        graphic_ != nullptr);
}

void TPicture::ReadData(TStream& stream) {
    std::uint8_t length = 0;
    stream.ReadBuffer(&length, 1);
    std::string className(length, '\0');
    stream.ReadBuffer(className.data(), length);
    std::unique_ptr<TGraphic> graphic;
    if (!className.empty()) {
        graphic = CreateGraphicForClassName(className);
        if (!graphic) throw EClassNotFound(className);
        // Read before installation: a failed read leaves the old picture in place, and changes
        // signalled while loading don't reach the holder.
        graphic->ReadData(stream);
    }
    SetGraphicOwned(std::move(graphic));
}

void TPicture::WriteData(TStream& stream) const {
    // A TBitmap gives the byte 7, the seven letters, then its own data; an empty holder gives a
    // single 0 byte, which ReadData takes as no picture.
    const std::string className = graphic_ ? graphic_->ClassName() : "";
    const auto length = static_cast<std::uint8_t>(className.size());
    stream.WriteBuffer(&length, 1);
    stream.WriteBuffer(className.data(), length);
    if (graphic_) graphic_->WriteData(stream);
}
