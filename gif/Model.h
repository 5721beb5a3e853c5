// The picture model: header and logical screen, frames, trailer and the picture
// that owns them, with the paint settings it carries.
//
// The model holds what a GIF file says and keeps its invariants: a frame's rectangle
// and the size of its index buffer change together, the descriptor flags follow the
// local map, and every large allocation is charged to the picture's memory ledger
// first. What the renderer builds from it (bitmaps, masks, palettes, painters) lives
// in render/, in a state the model holds for it and frees (gif/RenderHooks.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/GIFError.h"
#include "gif/ColorMap.h"
#include "gif/Defaults.h"
#include "gif/Extensions.h"
#include "gif/Items.h"
#include "gif/MemoryLedger.h"
#include "gif/RenderHooks.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

class TGIFImage;
class TGIFSubImage;
class TGIFHeader;
class TGIFExtension;
class TGIFGraphicControlExtension;

class TGIFImageList final : public TGIFList {
public:
    using TGIFList::TGIFList;
    const char* ClassName() const override { return "TGIFImageList"; }
    TGIFSubImage* FrameAt(int index) const;
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream, TGIFImage* owner);
};

class TGIFExtensionList final : public TGIFList {
public:
    using TGIFList::TGIFList;
    const char* ClassName() const override { return "TGIFExtensionList"; }
    TGIFExtension* ExtensionAt(int index) const;
    void LoadFromStream(TStream& stream, TGIFSubImage* owner);
};

#pragma pack(push, 1)
struct TLogicalScreenDescriptor {
    std::uint16_t LogicalWidth = 0;
    std::uint16_t LogicalHeight = 0;
    std::uint8_t ScreenFlags = 0;
    std::uint8_t BackgroundIndex = 0;
    std::uint8_t AspectByte = 0;
};
struct TImageDescriptor {
    std::uint8_t SeparatorByte = 0x2C;
    std::uint16_t FrameLeft = 0;
    std::uint16_t FrameTop = 0;
    std::uint16_t FrameWidth = 0;
    std::uint16_t FrameHeight = 0;
    std::uint8_t DescriptorFlags = 0;
};
#pragma pack(pop)
static_assert(sizeof(TLogicalScreenDescriptor) == 7);
static_assert(sizeof(TImageDescriptor) == 10);

class TGIFHeader final : public TGIFItem {
public:
    explicit TGIFHeader(TGIFImage* owner);
    ~TGIFHeader() override;
    const char* ClassName() const override { return "TGIFHeader"; }
    void CopyFrom(const TPersistent* source) override;
    int ItemVersion() const override;
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;

    void ClearHeader();
    void RecomputeScreenFlags();
    COLORREF ScreenBackgroundColor();
    int GlobalColorBits() const { return GlobalMap->TableBits(); }
    int GlobalColorResolution() const { return GlobalColorBits() - 1; }

    TLogicalScreenDescriptor ScreenDescriptor;
    std::unique_ptr<TGIFGlobalColorMap> GlobalMap;
};

class TGIFSubImage final : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFImage* owner);
    ~TGIFSubImage() override;
    const char* ClassName() const override { return "TGIFSubImage"; }
    void CopyTo(TPersistent& dest) const override;
    void CopyFrom(const TPersistent* source) override;
    int ItemVersion() const override;
    void SaveToStream(TStream& stream) override;
    // What a frame about to be read holds: one made for the read (New) has nothing
    // to clear.
    enum class TFrameState { Used, New };
    void LoadFromStream(TStream& stream) override { LoadFromStream(stream, TFrameState::Used); }
    void LoadFromStream(TStream& stream, TFrameState state);

    // Geometry. Changing the size renews the index buffer (all 0) and drops what the
    // renderer built; the logical screen grows to cover the frame.
    void ClearFrame();
    void SetFrameRect(int left, int top, int width, int height);
    void SetFrameLeft(int v);
    void SetFrameTop(int v);
    void SetFrameWidth(int v);
    void SetFrameHeight(int v);
    int FrameLeft() const { return DescriptorRecord.FrameLeft; }
    int FrameTop() const { return DescriptorRecord.FrameTop; }
    int FrameWidth() const { return DescriptorRecord.FrameWidth; }
    int FrameHeight() const { return DescriptorRecord.FrameHeight; }
    TRect FrameRect() const;
    // The descriptor as it would be written (flags recomputed on save).
    const TImageDescriptor& Descriptor() const { return DescriptorRecord; }
    bool IsInterlaced() const { return (DescriptorRecord.DescriptorFlags & 0x40) != 0; }
    // Whether the indices travel in interlaced order; the buffer keeps display order.
    void SetInterlaced(bool interlaced);
    // A frame that is not kept forgets what it read, so that freeing it cannot widen
    // the logical screen to its size.
    void ForgetDescriptor() { DescriptorRecord = TImageDescriptor{}; }

    // Colours
    TGIFLocalColorMap* LocalColors() const { return LocalMap.get(); }
    TGIFColorMap* EffectiveMap();
    int FrameColorBits() const { return LocalMap->TableBits(); }
    int FrameColorResolution() const { return FrameColorBits() - 1; }
    void RecomputeDescriptorFlags();
    // The local map changed: what was built from its colours goes.
    void ColorsChanged();

    // Indices: FrameWidth x FrameHeight of them, row by row, or none.
    // Takes a buffer for them, set to 0 unless the caller writes every one of them at
    // once (cleared = false).
    void AllocatePixels(bool cleared = true);
    void ReleasePixels();
    void EnsurePixels();
    bool IsEmptyFrame() const;
    std::uint8_t* Indices() { return IndexBuffer.get(); }
    const std::uint8_t* Indices() const { return IndexBuffer.get(); }
    std::uint32_t IndexCount() const { return IndexBufferSize; }
    // One index, or one row of them; GIFException outside the frame.
    std::uint8_t PixelAt(int x, int y);
    std::uint8_t* IndexRow(int y);
    void DecodeImageData(TStream& stream);
    // Rewrites every index, and the transparent index of each graphic control block
    // that declares one, through translation.
    void RemapIndices(const TGIFColorTranslation& translation);
    // A frame read from a stream charges its own record too, so that a file of many
    // tiny frames meets the limit as one of few big ones does.
    void ChargeRecord();
    static constexpr std::uint64_t kRecordBytes = 512;
    // A charge to this frame's picture's ledger; refusals name the frame's size.
    void ChargeFrameMemory(TGIFMemoryCharge& charge, std::uint64_t bytes, const char* what);
    TGIFMemoryLedger* Ledger() const;

    // What the renderer keeps for this frame; the frame frees it.
    TGIFRenderState* RenderState() const { return renderState_.get(); }
    void AttachRenderState(std::unique_ptr<TGIFRenderState> state) { renderState_ = std::move(state); }

    std::unique_ptr<TGIFExtensionList> ExtensionItems;
    // Whether the frame shows a transparent colour, and its first graphic control
    // block (nullptr when it has none); the blocks keep both as they come and go.
    bool IsTransparent() const { return HasTransparency; }
    TGIFGraphicControlExtension* Control() const { return ControlBlock; }

private:
    friend class TGIFGraphicControlExtension;
    // The renderer's bitmap and mask were built from the indices, which changed.
    void IndicesChanged();

    std::unique_ptr<std::uint8_t[]> IndexBuffer;
    std::uint32_t IndexBufferSize = 0;
    std::unique_ptr<TGIFLocalColorMap> LocalMap;
    TImageDescriptor DescriptorRecord;
    bool HasTransparency = false;
    TGIFGraphicControlExtension* ControlBlock = nullptr;
    TGIFMemoryCharge indexCharge_;
    TGIFMemoryCharge recordCharge_;
    std::unique_ptr<TGIFRenderState> renderState_;
};

class TGIFTrailer final : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    const char* ClassName() const override { return "TGIFTrailer"; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
};

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    ~TGIFImage() override;
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    const char* ClassName() const override { return "TGIFImage"; }
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TGIFImage>(); }

    // TGraphic
    void CopyTo(TPersistent& dest) const override;
    void CopyFrom(const TPersistent* source) override;
    void DrawPicture(TCanvas& canvas, const TRect& rect) override;
    bool SameAs(const TGraphic* other) const override { return other == this; }
    bool IsEmptyPicture() const override { return Frames->EntryCount() == 0; }
    int PictureWidth() const override { return ScreenHeader->ScreenDescriptor.LogicalWidth; }
    int PictureHeight() const override { return ScreenHeader->ScreenDescriptor.LogicalHeight; }
    void SetPictureWidth(int value) override;
    void SetPictureHeight(int value) override;
    HPALETTE QueryPicturePalette() override;
    void ReplacePalette(HPALETTE palette) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // Stored with a control: with OptimizeOnStreaming the colour maps are first ordered
    // by use, then the picture is written as a GIF stream.
    void WriteData(TStream& stream) override;

    virtual void ReportWarning(TPersistent* sender, std::uint8_t severity, const std::string& message);
    // The one place a leniency with a warning becomes that warning (severity 1),
    // LeniencyHandler told first which one it is.
    void ReportLeniency(TPersistent* sender, TLeniency leniency);

    // What the picture's frames, blocks and bitmaps hold, against its memory limit
    // (DefaultMemoryLimit when made).
    TGIFMemoryLedger& Memory() { return memory_; }
    const TGIFMemoryLedger& Memory() const { return memory_; }

    // Model
    void ClearPicture();
    int AddFrame(TPersistent* item);  // a TGIFSubImage (taken over) or a TGraphic (converted)
    int FrameCount() const { return Frames->EntryCount(); }
    TGIFSubImage* FrameAt(int index) const { return Frames->FrameAt(index); }
    int RequiredVersion() const;
    int MaxColorBits() const;
    int MaxColorResolution() const;
    COLORREF ScreenBackgroundColor() { return ScreenHeader->ScreenBackgroundColor(); }
    TGIFGlobalColorMap* GlobalColors() const { return ScreenHeader->GlobalMap.get(); }

    // The renderer's composed bitmap of the picture is out of date.
    void DropPictureBitmap();
    // What the renderer keeps for this picture; the picture frees it.
    TGIFRenderState* RenderState() const { return renderState_.get(); }
    void AttachRenderState(std::unique_ptr<TGIFRenderState> state) { renderState_ = std::move(state); }

    // Settings, copied from the program-wide defaults.
    TGIFPaintFlags PaintFlags;
    // Kept and copied with the picture; nothing here reduces, dithers or compresses by them.
    std::uint8_t ReductionMethod;
    int ReductionDepth;
    std::uint8_t DitherKind;
    std::uint8_t CompressionKind;
    TGIFWarningCallback WarningHandler;
    TGIFLeniencyCallback LeniencyHandler;
    std::uint8_t PainterPriority;
    int SpeedPercent;
    COLORREF BackgroundFillColor = NoBackgroundFillColor;

    std::unique_ptr<TGIFImageList> Frames;
    std::unique_ptr<TGIFHeader> ScreenHeader;

private:
    // Frames, header and render state charge it; the destructor frees them first.
    TGIFMemoryLedger memory_;
    std::unique_ptr<TGIFRenderState> renderState_;
};
