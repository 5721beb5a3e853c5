// The picture model: header and logical screen, frames, trailer and the picture
// that owns them, with the paint settings it carries.
//
// Fields named here are the engine's shared state: the reader, the renderer, the
// draw entry and the painter all work on them. The members under "rendering" and
// "draw entry and painters" are defined by the renderer (render/); the model
// itself never calls them (it tells the renderer through gif/RenderHooks.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codec/GIFError.h"
#include "gif/ColorMap.h"
#include "gif/Defaults.h"
#include "gif/Extensions.h"
#include "gif/Items.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

class TGIFImage;
class TGIFSubImage;
class TGIFHeader;
class TGIFExtension;
class TGIFPainter;
class TGIFGraphicControlExtension;

// A picture would need more memory than its MemoryLimit allows. Raised before the
// allocation is tried; unlike damaged data it ends a load.
class EGIFMemoryLimit : public GIFException {
public:
    using GIFException::GIFException;
};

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
    void LoadFromStream(TStream& stream) override;

    // Model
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
    TGIFColorMap* EffectiveMap();
    bool IsInterlaced() const { return (DescriptorRecord.DescriptorFlags & 0x40) != 0; }
    int FrameColorBits() const { return LocalMap->TableBits(); }
    int FrameColorResolution() const { return FrameColorBits() - 1; }
    // Takes a buffer for FrameWidth x FrameHeight indices, set to 0 unless the caller
    // writes every one of them at once (cleared = false).
    void AllocatePixels(bool cleared = true);
    void ReleasePixels();
    void EnsurePixels();
    bool IsEmptyFrame() const;
    void RecomputeDescriptorFlags();
    void DecodeImageData(TStream& stream);

    // Bitmap, mask and palette caches (rendering)
    TBitmap* ObtainBitmap();
    bool BitmapPresent() const { return FrameBitmap != nullptr; }
    void ReleaseBitmap();
    void RenewBitmap();
    void ReleaseMask();
    bool MaskReady();
    HPALETTE QueryFramePalette();
    void ReplaceFramePalette(HPALETTE palette);
    std::uint8_t PixelAt(int x, int y);
    std::uint8_t* IndexRow(int y);

    // Drawing
    void DrawFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);
    TRect ScaleFrameRect(const TRect& rect) const;
    void StretchFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);

    std::unique_ptr<TBitmap> FrameBitmap;
    HBITMAP MaskHandle = 0;
    bool MaskStale = true;
    HPALETTE FramePaletteHandle = 0;
    std::unique_ptr<std::uint8_t[]> IndexBuffer;
    std::uint32_t IndexBufferSize = 0;
    std::unique_ptr<TGIFLocalColorMap> LocalMap;
    TImageDescriptor DescriptorRecord;
    std::unique_ptr<TGIFExtensionList> ExtensionItems;
    bool HasTransparency = false;
    TGIFGraphicControlExtension* ControlBlock = nullptr;
    // What this frame has charged to its picture's memory ledger.
    std::uint64_t IndexBytesCharged = 0;
    std::uint64_t BitmapBytesCharged = 0;
    std::uint64_t MaskBytesCharged = 0;
    // A frame read from a stream charges its own record too, so that a file of many
    // tiny frames meets the limit as one of few big ones does.
    std::uint64_t RecordBytesCharged = 0;
    static constexpr std::uint64_t kRecordBytes = 512;
    // Charges to the picture's ledger (a frame of no picture answers to
    // DefaultMemoryLimit alone); what is named with the frame's size in the message.
    void ChargeMemory(std::uint64_t& held, std::uint64_t bytes, const char* what);

private:
    std::unique_ptr<TBitmap> RenderPlainBitmap();
    std::unique_ptr<TBitmap> RenderDitheredBitmap();
};

class TGIFTrailer final : public TGIFItem {
public:
    using TGIFItem::TGIFItem;
    const char* ClassName() const override { return "TGIFTrailer"; }
    void SaveToStream(TStream& stream) override;
    void LoadFromStream(TStream& stream) override;
};

// The painters of one picture, under one re-entrant lock taken only on the main thread.
struct TPainterList {
    std::recursive_mutex Lock;
    std::vector<TGIFPainter*> Items;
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

    virtual void ReportWarning(TPersistent* sender, std::uint8_t severity, const std::string& message);

    // Memory ledger. Charge moves what *held records to bytes, raising EGIFMemoryLimit
    // (naming what and its size) when the picture's total would pass MemoryLimit;
    // nothing changes then. CheckMemory only asks whether bytes more would fit.
    void ChargeMemory(std::uint64_t& held, std::uint64_t bytes, const std::string& what);
    void CheckMemory(std::uint64_t bytes, const std::string& what) const;
    // Whether moving *held's bytes to bytes would stay within MemoryLimit.
    bool ChargeFits(std::uint64_t held, std::uint64_t bytes) const;
    std::uint64_t MemoryLimit = DefaultMemoryLimit;  // bytes; 0 for none
    std::uint64_t MemoryCharged = 0;
    std::uint64_t CachedBitmapBytesCharged = 0;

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
    bool DitherWanted() const;

    // Rendering caches
    TBitmap* ObtainCachedBitmap();
    TBitmap* PrepareCachedBitmap();
    void FreeCachedBitmap();

    // Draw entry and painters
    void PaintPicture(TCanvas& canvas, const TRect& rect);  // what DrawPicture asks the renderer for
    HPALETTE BuildPicturePalette();                         // what QueryPicturePalette asks for
    void StopPainters();
    void StopCurrentPainter();
    TGIFPainter* StartPainter(TGIFPainter** slot, TCanvas& canvas, TGIFPaintFlags flags, const TRect& rect);
    void KillAsyncPainters();
    // Destruction: under the PainterList lock, clears PaintedPicture of every listed painter.
    void DetachPainters();
    void DrawCachedBitmap(TCanvas& canvas, const TRect& rect, TBitmap& bitmap);

    bool DrawActive = false;
    bool PaletteQueryActive = false;
    std::unique_ptr<TGIFImageList> Frames;
    std::unique_ptr<TGIFHeader> ScreenHeader;
    HPALETTE PicturePaletteHandle = 0;
    TPainterList PainterList;
    TGIFPaintFlags PaintFlags;
    // Kept and copied with the picture; nothing here reduces, dithers or compresses by them.
    std::uint8_t ReductionMethod;
    int ReductionDepth;
    std::uint8_t DitherKind;
    std::uint8_t CompressionKind;
    TGIFWarningCallback WarningHandler;
    std::unique_ptr<TBitmap> CachedBitmap;
    TGIFPainter* CurrentPainter = nullptr;
    std::uint8_t PainterPriority;
    int SpeedPercent;
    COLORREF BackgroundFillColor = NoBackgroundFillColor;
    TGIFPainterHandler StartPaintHandler;
    TGIFPainterHandler PaintHandler;
    TGIFPainterHandler AfterPaintHandler;
    TGIFPainterHandler LoopHandler;
    TGIFPainterHandler EndPaintHandler;
};
