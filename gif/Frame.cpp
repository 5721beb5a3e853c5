// One frame: descriptor, local colour map, extensions and decoded indices.
#include <cstring>
#include <new>

#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

TGIFSubImage::TGIFSubImage(TGIFImage* owner)
    : TGIFItem(owner),
      LocalMap(std::make_unique<TGIFLocalColorMap>(this)),
      ExtensionItems(std::make_unique<TGIFExtensionList>(owner)) {}

TGIFSubImage::~TGIFSubImage() {
    if (OwnerPicture != nullptr && OwnerPicture->Frames) OwnerPicture->Frames->Detach(this);
    // Clearing goes through SetFrameRect, which may enlarge the logical screen and
    // can then fail on another frame of the picture; a destructor must not throw.
    try {
        ClearFrame();
        ChargeMemory(RecordBytesCharged, 0, "");
    } catch (const std::exception&) {
    }
    ExtensionItems.reset();
    LocalMap.reset();
    if (FramePaletteHandle != 0) DeleteObject(FramePaletteHandle);
    FramePaletteHandle = 0;
}

int TGIFSubImage::ItemVersion() const {
    return (LocalMap->SortedByUse || ExtensionItems->EntryCount() > 0) ? 2 : 1;
}

TRect TGIFSubImage::FrameRect() const {
    return MakeRect(FrameLeft(), FrameTop(), FrameWidth(), FrameHeight());
}

TGIFColorMap* TGIFSubImage::EffectiveMap() {
    if (LocalMap->Count() > 0) return LocalMap.get();
    if (OwnerPicture != nullptr && OwnerPicture->GlobalColors()->Count() > 0) return OwnerPicture->GlobalColors();
    return LocalMap.get();
}

void TGIFSubImage::ChargeMemory(std::uint64_t& held, std::uint64_t bytes, const char* what) {
    if (OwnerPicture == nullptr) {
        if (DefaultMemoryLimit != 0 && bytes > DefaultMemoryLimit) {
            throw EGIFMemoryLimit(std::string(what) + " of " + std::to_string(FrameWidth()) + " x " +
                                  std::to_string(FrameHeight()) + " pixels needs " + std::to_string(bytes >> 20) +
                                  " MiB, over the memory limit of " + std::to_string(DefaultMemoryLimit >> 20) +
                                  " MiB");
        }
        held = bytes;
        return;
    }
    // The message is only worth building for a charge that will be refused.
    if (OwnerPicture->ChargeFits(held, bytes)) {
        OwnerPicture->ChargeMemory(held, bytes, std::string());
        return;
    }
    OwnerPicture->ChargeMemory(
        held, bytes,
        std::string(what) + " of " + std::to_string(FrameWidth()) + " x " + std::to_string(FrameHeight()) + " pixels");
}

void TGIFSubImage::AllocatePixels(bool cleared) {
    ReleasePixels();
    const std::uint64_t n = static_cast<std::uint64_t>(FrameWidth()) * FrameHeight();
    if (n > 0) {
        // Asked before the buffer is taken: a few bytes of header can declare gigabytes.
        ChargeMemory(IndexBytesCharged, n, "Frame");
        IndexBuffer.reset(new (std::nothrow) std::uint8_t[n]);
        if (!IndexBuffer) {
            ChargeMemory(IndexBytesCharged, 0, "");
            throw EOutOfMemory("Zu wenig Arbeitsspeicher");
        }
        if (cleared) std::memset(IndexBuffer.get(), 0, n);
    }
    IndexBufferSize = static_cast<std::uint32_t>(n);
}

void TGIFSubImage::ReleasePixels() {
    IndexBuffer.reset();
    IndexBufferSize = 0;
    ChargeMemory(IndexBytesCharged, 0, "");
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
        ReleaseBitmap();
        ReleaseMask();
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
    ReleaseBitmap();
    ReleaseMask();
}

// Writer's rule: table bit, sort bit and size code follow the local map; the
// interlace bit is the frame's own; reserved bits are written as 0.
void TGIFSubImage::RecomputeDescriptorFlags() {
    std::uint8_t flags = DescriptorRecord.DescriptorFlags & 0x40;
    const int bits = LocalMap->TableBits();
    if (bits > 0) {
        flags |= static_cast<std::uint8_t>(0x80 | (bits - 1));
        if (LocalMap->SortedByUse) flags |= 0x20;
    }
    DescriptorRecord.DescriptorFlags = flags;
}

// ---------------------------------------------------------------------------
// The caches a frame owns. The renderer builds them; the frame frees them when
// what they were built from changes.

void TGIFSubImage::ReleaseBitmap() {
    FrameBitmap.reset();
    ChargeMemory(BitmapBytesCharged, 0, "");
}

void TGIFSubImage::RenewBitmap() {
    ReleaseBitmap();
    FrameBitmap = std::make_unique<TBitmap>();
}

void TGIFSubImage::ReleaseMask() {
    if (MaskHandle != 0) DeleteObject(MaskHandle);
    MaskHandle = 0;
    MaskStale = true;
    ChargeMemory(MaskBytesCharged, 0, "");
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

void TGIFSubImage::CopyTo(TPersistent& dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        // The bitmap cache is not part of the frame's value; building it is allowed here.
        bitmap->Assign(RequireGIFRenderer().ObtainFrameBitmap(const_cast<TGIFSubImage&>(*this)));
        return;
    }
    TGIFItem::CopyTo(dest);
}
