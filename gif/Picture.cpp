// The picture: creation and destruction, clearing, frames, warnings and palette.
#include <algorithm>

#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

TGIFImage::TGIFImage()
    : PaintFlags(DefaultPaintFlags),
      ReductionMethod(DefaultReductionMethod),
      ReductionDepth(DefaultReductionDepth),
      DitherKind(DefaultDitherKind),
      CompressionKind(DefaultCompressionKind),
      PainterPriority(DefaultPainterPriority),
      SpeedPercent(DefaultSpeedPercent),
      Frames(std::make_unique<TGIFImageList>(this)),
      ScreenHeader(std::make_unique<TGIFHeader>(this)),
      memory_(DefaultMemoryLimit) {
    ClearPicture();
}

TGIFImage::~TGIFImage() {
    // Clearing can still warn (a frame reaching past the screen) and signal changes;
    // the caller's receivers, and whatever state they use, may already be gone.
    WarningHandler = nullptr;
    LeniencyHandler = nullptr;
    OnProgress = nullptr;
    OnChange = nullptr;
    try {
        const TGIFRenderHooks& renderer = GIFRenderHooks();
        if (renderer.StopPainters) renderer.StopPainters(*this);
        if (renderer.DetachPainters) renderer.DetachPainters(*this);
        ClearPicture();
    } catch (const std::exception&) {
        // Nothing may leave a destructor; what is left is freed below all the same.
    }
    // Frames before the header: a frame's destruction may still consult the screen.
    Frames.reset();
    ScreenHeader.reset();
    renderState_.reset();
}

void TGIFImage::ReportWarning(TPersistent* sender, std::uint8_t severity, const std::string& message) {
    if (WarningHandler) WarningHandler(sender, severity, message);
}

void TGIFImage::ReportLeniency(TPersistent* sender, TLeniency leniency) {
    if (LeniencyHandler) LeniencyHandler(sender, leniency);
    ReportWarning(sender, 1, LeniencyWarning(leniency));
}

void TGIFImage::ClearPicture() {
    if (GIFRenderHooks().StopPainters) GIFRenderHooks().StopPainters(*this);
    DropPictureBitmap();
    Frames->FreeAll();
    ScreenHeader->GlobalMap->ClearColors();
    ScreenHeader->ScreenDescriptor.LogicalWidth = 0;
    ScreenHeader->ScreenDescriptor.LogicalHeight = 0;
    ScreenHeader->RecomputeScreenFlags();
    ReplacePalette(0);
}

void TGIFImage::ReplacePalette(HPALETTE palette) {
    const TGIFRenderHooks& renderer = GIFRenderHooks();
    if (renderer.ReplacePicturePalette && (renderState_ || palette != 0)) {
        renderer.ReplacePicturePalette(*this, palette);
    } else if (palette != 0) {
        // Nothing here can use it, and it was handed over to be freed with the picture.
        DeleteObject(palette);
    }
}

int TGIFImage::AddFrame(TPersistent* item) {
    std::unique_ptr<TGIFSubImage> converted;
    auto* frame = dynamic_cast<TGIFSubImage*>(item);
    if (auto* graphic = dynamic_cast<TGraphic*>(item)) {
        converted = std::make_unique<TGIFSubImage>(this);
        converted->CopyFrom(graphic);
        frame = converted.get();
    } else if (frame == nullptr) {
        RaiseGIFError("Object type not supported for operation");
    }
    const int index = Frames->Append(frame);
    converted.release();  // the list owns it now
    DropPictureBitmap();
    SignalChange(this);
    return index;
}

int TGIFImage::RequiredVersion() const {
    int version = 0;
    for (int i = 0; i < FrameCount(); ++i) {
        version = std::max(version, FrameAt(i)->ItemVersion());
        if (version >= 2) break;
    }
    return version;
}

int TGIFImage::MaxColorBits() const {
    int bits = ScreenHeader->GlobalColorBits();
    for (int i = 0; i < FrameCount(); ++i) bits = std::max(bits, FrameAt(i)->FrameColorBits());
    return bits;
}

int TGIFImage::MaxColorResolution() const {
    int resolution = ScreenHeader->GlobalColorResolution();
    for (int i = 0; i < FrameCount(); ++i) resolution = std::max(resolution, FrameAt(i)->FrameColorResolution());
    return resolution;
}

void TGIFImage::DropPictureBitmap() {
    if (renderState_ && GIFRenderHooks().DropPictureBitmap) GIFRenderHooks().DropPictureBitmap(*this);
}

void TGIFImage::CopyTo(TPersistent& dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        bitmap->Assign(RequireGIFRenderer().ObtainPictureBitmap(const_cast<TGIFImage&>(*this)));
        return;
    }
    TGraphic::CopyTo(dest);
}

void TGIFImage::DrawPicture(TCanvas& canvas, const TRect& rect) {
    RequireGIFRenderer().DrawPicture(*this, canvas, rect);
}

HPALETTE TGIFImage::QueryPicturePalette() {
    return RequireGIFRenderer().QueryPicturePalette(*this);
}
