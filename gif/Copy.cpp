// Deep copies of pictures and frames, and the logical screen size setters.
#include <algorithm>
#include <cstring>

#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

namespace {

// The copy borrows the source's receivers while it runs and gives them back unset.
class TBorrowedReceivers {
public:
    TBorrowedReceivers(TGIFImage& picture, const TGIFImage& source) : picture_(picture) {
        picture_.OnProgress = source.OnProgress;
        picture_.WarningHandler = source.WarningHandler;
        picture_.LeniencyHandler = source.LeniencyHandler;
    }
    ~TBorrowedReceivers() {
        picture_.WarningHandler = nullptr;
        picture_.LeniencyHandler = nullptr;
        picture_.OnProgress = nullptr;
    }
    TBorrowedReceivers(const TBorrowedReceivers&) = delete;
    TBorrowedReceivers& operator=(const TBorrowedReceivers&) = delete;

private:
    TGIFImage& picture_;
};

}  // namespace

void TGIFImage::CopyFrom(const TPersistent* source) {
    if (source == this) return;
    if (source == nullptr) {
        ClearPicture();
        return;
    }
    if (const auto* other = dynamic_cast<const TGIFImage*>(source)) {
        ClearPicture();
        TBorrowedReceivers receivers(*this, *other);
        ReportProgress(this, TProgressStage::psStarting, 0, false, TRect{}, "Copying...");
        try {
            ScreenHeader->CopyFrom(other->ScreenHeader.get());
            PainterPriority = other->PainterPriority;
            BackgroundFillColor = other->BackgroundFillColor;
            PaintFlags = other->PaintFlags;
            ReductionMethod = other->ReductionMethod;
            DitherKind = other->DitherKind;
            const int count = other->FrameCount();
            for (int i = 0; i < count; ++i) {
                auto frame = std::make_unique<TGIFSubImage>(this);
                frame->CopyFrom(other->FrameAt(i));
                AddFrame(frame.get());
                frame.release();  // the frame list owns it now
                ReportProgress(this, TProgressStage::psRunning, static_cast<std::uint8_t>(MulDiv(i + 1, 100, count)),
                               false, TRect{}, "Copying...");
            }
        } catch (...) {
            ReportProgress(this, TProgressStage::psEnding, 0, false, TRect{}, "Copying...");
            throw;
        }
        ReportProgress(this, TProgressStage::psEnding, 100, false, TRect{}, "Copying...");
        return;
    }
    ClearPicture();
    auto frame = std::make_unique<TGIFSubImage>(this);
    try {
        frame->CopyFrom(source);
    } catch (const EConvertError&) {
        frame.reset();
        TGraphic::CopyFrom(source);
        return;
    }
    AddFrame(frame.get());
    frame.release();
}

void TGIFSubImage::CopyFrom(const TPersistent* source) {
    if (source == this) return;
    if (source == nullptr) {
        ClearFrame();
        return;
    }
    const auto* other = dynamic_cast<const TGIFSubImage*>(source);
    if (other == nullptr) {
        // Turning other picture kinds into frames is not part of this engine.
        TGIFItem::CopyFrom(source);
        return;
    }
    ClearFrame();
    if (other->IsEmptyFrame()) return;
    DescriptorRecord = other->DescriptorRecord;
    HasTransparency = other->HasTransparency;
    AllocatePixels();
    if (IndexBuffer && other->IndexBuffer)
        std::memcpy(IndexBuffer.get(), other->IndexBuffer.get(), std::min(IndexBufferSize, other->IndexBufferSize));
    LocalMap->CopyFrom(other->LocalMap.get());
    if (other->ExtensionItems->EntryCount() > 0) {
        // Extensions are copied by writing and re-reading them, so each copy is
        // built, and tied to this frame, exactly as a loaded one.
        TMemoryStream buffer;
        other->ExtensionItems->SaveToStream(buffer);
        buffer.SetPosition(0);
        ExtensionItems->LoadFromStream(buffer, this);
    }
    // A bitmap the renderer already built is taken along rather than built again.
    if (other->renderState_ && GIFRenderHooks().CopyFrameRendering) GIFRenderHooks().CopyFrameRendering(*this, *other);
}

void TGIFImage::SetPictureWidth(int value) {
    // The screen fields are 16 bits; a larger size cannot be stored faithfully.
    if (value < 0 || value > 0xFFFF) RaiseGIFError("Invalid logical screen size");
    for (int i = 0; i < FrameCount(); ++i) {
        const TGIFSubImage* frame = FrameAt(i);
        if (frame->FrameLeft() + frame->FrameWidth() > value)
            RaiseGIFError("Image width too small for contained frames");
    }
    if (value == ScreenHeader->ScreenDescriptor.LogicalWidth) return;
    ScreenHeader->ScreenDescriptor.LogicalWidth = static_cast<std::uint16_t>(value);
    DropPictureBitmap();
    SignalChange(this);
}

void TGIFImage::SetPictureHeight(int value) {
    if (value < 0 || value > 0xFFFF) RaiseGIFError("Invalid logical screen size");
    for (int i = 0; i < FrameCount(); ++i) {
        const TGIFSubImage* frame = FrameAt(i);
        if (frame->FrameTop() + frame->FrameHeight() > value)
            RaiseGIFError("Image height too small for contained frames");
    }
    if (value == ScreenHeader->ScreenDescriptor.LogicalHeight) return;
    ScreenHeader->ScreenDescriptor.LogicalHeight = static_cast<std::uint16_t>(value);
    DropPictureBitmap();
    SignalChange(this);
}
