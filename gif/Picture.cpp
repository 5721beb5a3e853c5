// The picture: creation and destruction, clearing, frames, warnings and palette.
#include <algorithm>
#include <cstdio>

#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

TGIFImage::TGIFImage()
    : Frames(std::make_unique<TGIFImageList>(this)),
      ScreenHeader(std::make_unique<TGIFHeader>(this)),
      PaintFlags(DefaultPaintFlags),
      ReductionMethod(DefaultReductionMethod),
      ReductionDepth(DefaultReductionDepth),
      DitherKind(DefaultDitherKind),
      CompressionKind(DefaultCompressionKind),
      PainterPriority(DefaultPainterPriority),
      SpeedPercent(DefaultSpeedPercent) {
    ClearPicture();
}

TGIFImage::~TGIFImage() {
    // Clearing can still warn (a frame reaching past the screen) and signal changes;
    // the caller's receivers, and whatever state they use, may already be gone.
    WarningHandler = nullptr;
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
}

void TGIFImage::ReportWarning(TPersistent* sender, std::uint8_t severity, const std::string& message) {
    if (WarningHandler) WarningHandler(sender, severity, message);
}

namespace {

std::string SizeText(std::uint64_t bytes) {
    char text[48];
    if (bytes >= (std::uint64_t{1} << 20))
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

}  // namespace

void TGIFImage::CheckMemory(std::uint64_t bytes, const std::string& what) const {
    if (MemoryLimit == 0) return;
    if (bytes <= MemoryLimit && MemoryCharged <= MemoryLimit - bytes) return;
    std::string message = what + " needs " + SizeText(bytes);
    if (MemoryCharged > 0) message += " more than the " + SizeText(MemoryCharged) + " in use";
    message += ", over the picture's memory limit of " + SizeText(MemoryLimit);
    throw EGIFMemoryLimit(message);
}

bool TGIFImage::ChargeFits(std::uint64_t held, std::uint64_t bytes) const {
    if (MemoryLimit == 0 || bytes <= held) return true;
    const std::uint64_t others = MemoryCharged - held;
    return bytes <= MemoryLimit && others <= MemoryLimit - bytes;
}

void TGIFImage::ChargeMemory(std::uint64_t& held, std::uint64_t bytes, const std::string& what) {
    if (bytes > held) {
        // What is held now is given back first: a frame that grows needs only the difference.
        MemoryCharged -= held;
        try {
            CheckMemory(bytes, what);
        } catch (...) {
            MemoryCharged += held;
            throw;
        }
        MemoryCharged += bytes;
    } else {
        MemoryCharged -= held - bytes;
    }
    held = bytes;
}

void TGIFImage::ClearPicture() {
    if (GIFRenderHooks().StopPainters) GIFRenderHooks().StopPainters(*this);
    FreeCachedBitmap();
    Frames->FreeAll();
    ScreenHeader->GlobalMap->ClearColors();
    ScreenHeader->ScreenDescriptor.LogicalWidth = 0;
    ScreenHeader->ScreenDescriptor.LogicalHeight = 0;
    ScreenHeader->RecomputeScreenFlags();
    ReplacePalette(0);
}

void TGIFImage::ReplacePalette(HPALETTE palette) {
    if (palette == PicturePaletteHandle) return;
    if (PicturePaletteHandle != 0) DeleteObject(PicturePaletteHandle);
    const bool bitmapOutdated = CachedBitmap && CachedBitmap->Palette() != palette;
    PicturePaletteHandle = palette;
    if (bitmapOutdated) {
        FreeCachedBitmap();
        PaletteModified = true;
        SignalChange(this);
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
    FreeCachedBitmap();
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

void TGIFImage::FreeCachedBitmap() {
    if (CurrentPainter != nullptr && GIFRenderHooks().CachedBitmapDropped) GIFRenderHooks().CachedBitmapDropped(*this);
    CachedBitmap.reset();
    ChargeMemory(CachedBitmapBytesCharged, 0, std::string());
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
