// One frame: descriptor, local colour map, extensions and decoded indices.
#include <cstring>
#include <new>

#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

TGIFSubImage::TGIFSubImage(TGIFImage* owner)
    : TGIFItem(owner),
      ExtensionItems(std::make_unique<TGIFExtensionList>(owner)),
      LocalMap(std::make_unique<TGIFLocalColorMap>(this)),
      indexCharge_(Ledger()),
      recordCharge_(Ledger()) {}

TGIFSubImage::~TGIFSubImage() {
    if (OwnerPicture != nullptr && OwnerPicture->Frames) OwnerPicture->Frames->Detach(this);
    // Clearing goes through SetFrameRect, which may enlarge the logical screen and
    // can then fail on another frame of the picture; a destructor must not throw.
    try {
        ClearFrame();
    } catch (const std::exception&) {
    }
    ExtensionItems.reset();
    LocalMap.reset();
    // Last: the map's farewell still reaches the renderer's palette.
    renderState_.reset();
}

int TGIFSubImage::ItemVersion() const {
    return (LocalMap->IsSortedByUse() || ExtensionItems->EntryCount() > 0) ? 2 : 1;
}

TRect TGIFSubImage::FrameRect() const {
    return MakeRect(FrameLeft(), FrameTop(), FrameWidth(), FrameHeight());
}

TGIFColorMap* TGIFSubImage::EffectiveMap() {
    if (LocalMap->Count() > 0) return LocalMap.get();
    if (OwnerPicture != nullptr && OwnerPicture->GlobalColors()->Count() > 0) return OwnerPicture->GlobalColors();
    return LocalMap.get();
}

TGIFMemoryLedger* TGIFSubImage::Ledger() const {
    return OwnerPicture != nullptr ? &OwnerPicture->Memory() : nullptr;
}

void TGIFSubImage::ChargeFrameMemory(TGIFMemoryCharge& charge, std::uint64_t bytes, const char* what) {
    charge.Set(bytes, [&] {
        return std::string(what) + " of " + std::to_string(FrameWidth()) + " x " + std::to_string(FrameHeight()) +
               " pixels";
    });
}

void TGIFSubImage::ChargeRecord() {
    ChargeFrameMemory(recordCharge_, kRecordBytes, "Frame record");
}

void TGIFSubImage::AllocatePixels(bool cleared) {
    ReleasePixels();
    const std::uint64_t n = static_cast<std::uint64_t>(FrameWidth()) * FrameHeight();
    if (n > 0) {
        // Asked before the buffer is taken: a few bytes of header can declare gigabytes.
        ChargeFrameMemory(indexCharge_, n, "Frame");
        IndexBuffer.reset(new (std::nothrow) std::uint8_t[n]);
        if (!IndexBuffer) {
            indexCharge_.Release();
            throw EOutOfMemory("Zu wenig Arbeitsspeicher");
        }
        if (cleared) std::memset(IndexBuffer.get(), 0, n);
    }
    IndexBufferSize = static_cast<std::uint32_t>(n);
}

void TGIFSubImage::ReleasePixels() {
    IndexBuffer.reset();
    IndexBufferSize = 0;
    indexCharge_.Release();
}

void TGIFSubImage::EnsurePixels() {
    if (!IndexBuffer) AllocatePixels();
    if (IndexBufferSize == 0) RaiseGIFError("Image is empty");
}

bool TGIFSubImage::IsEmptyFrame() const {
    return !IndexBuffer || IndexBufferSize == 0 || FrameHeight() == 0 || FrameWidth() == 0;
}

void TGIFSubImage::SetFrameRect(int left, int top, int width, int height) {
    const bool sizeChanged = width != FrameWidth() || height != FrameHeight();
    DescriptorRecord.FrameLeft = static_cast<std::uint16_t>(left);
    DescriptorRecord.FrameTop = static_cast<std::uint16_t>(top);
    DescriptorRecord.FrameWidth = static_cast<std::uint16_t>(width);
    DescriptorRecord.FrameHeight = static_cast<std::uint16_t>(height);
    if (sizeChanged) {
        IndicesChanged();
        ReleasePixels();
        AllocatePixels();
    }
    if (OwnerPicture == nullptr) return;
    // The stored 16-bit values decide, so the screen always covers what the frame holds.
    const int right = FrameLeft() + FrameWidth();
    const int bottom = FrameTop() + FrameHeight();
    bool warned = false;
    if (OwnerPicture->PictureWidth() < right) {
        if (OwnerPicture->PictureWidth() > 0) {
            ReportWarning(1, "Image width too small for contained frames");
            warned = true;
        }
        OwnerPicture->SetPictureWidth(right);
    }
    if (OwnerPicture->PictureHeight() < bottom) {
        if (OwnerPicture->PictureHeight() > 0) {
            ReportWarning(1, "Image height too small for contained frames");
            warned = true;
        }
        OwnerPicture->SetPictureHeight(bottom);
    }
    if (warned) ReportWarning(1, "Image exceeds Logical Screen size");
}

void TGIFSubImage::SetFrameLeft(int v) {
    SetFrameRect(v, FrameTop(), FrameWidth(), FrameHeight());
}
void TGIFSubImage::SetFrameTop(int v) {
    SetFrameRect(FrameLeft(), v, FrameWidth(), FrameHeight());
}
void TGIFSubImage::SetFrameWidth(int v) {
    SetFrameRect(FrameLeft(), FrameTop(), v, FrameHeight());
}
void TGIFSubImage::SetFrameHeight(int v) {
    SetFrameRect(FrameLeft(), FrameTop(), FrameWidth(), v);
}

void TGIFSubImage::ClearFrame() {
    ExtensionItems->FreeAll();
    LocalMap->ClearColors();
    ReleasePixels();
    SetFrameHeight(0);
    SetFrameWidth(0);
    HasTransparency = false;
    ControlBlock = nullptr;
    IndicesChanged();
}

void TGIFSubImage::SetInterlaced(bool interlaced) {
    DescriptorRecord.DescriptorFlags =
        static_cast<std::uint8_t>((DescriptorRecord.DescriptorFlags & ~0x40) | (interlaced ? 0x40 : 0));
}

// Writer's rule: table bit, sort bit and size code follow the local map; the
// interlace bit is the frame's own; reserved bits are written as 0.
void TGIFSubImage::RecomputeDescriptorFlags() {
    std::uint8_t flags = DescriptorRecord.DescriptorFlags & 0x40;
    const int bits = LocalMap->TableBits();
    if (bits > 0) {
        flags |= static_cast<std::uint8_t>(0x80 | (bits - 1));
        if (LocalMap->IsSortedByUse()) flags |= 0x20;
    }
    DescriptorRecord.DescriptorFlags = flags;
}

std::uint8_t TGIFSubImage::PixelAt(int x, int y) {
    if (x < 0 || x > FrameWidth() - 1) RaiseGIFError("Invalid pixel coordinates");
    return IndexRow(y)[x];
}

std::uint8_t* TGIFSubImage::IndexRow(int y) {
    if (y < 0 || y > FrameHeight() - 1) RaiseGIFError("Invalid pixel coordinates");
    EnsurePixels();
    return IndexBuffer.get() + static_cast<std::size_t>(y) * FrameWidth();
}

// ---------------------------------------------------------------------------
// What the renderer built from this frame is told when its sources change.

void TGIFSubImage::IndicesChanged() {
    if (renderState_ && GIFRenderHooks().FrameChanged) GIFRenderHooks().FrameChanged(*this);
}

void TGIFSubImage::ColorsChanged() {
    if (renderState_ && GIFRenderHooks().FrameColorsChanged) GIFRenderHooks().FrameColorsChanged(*this);
}

void TGIFSubImage::CopyTo(TPersistent& dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        // The bitmap cache is not part of the frame's value; building it is allowed here.
        bitmap->Assign(RequireGIFRenderer().ObtainFrameBitmap(const_cast<TGIFSubImage&>(*this)));
        return;
    }
    TGIFItem::CopyTo(dest);
}
