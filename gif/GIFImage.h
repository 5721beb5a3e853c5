// The GIF engine's one public header: the picture model, colour maps, extension
// blocks, paint flags and the operations the reader, renderer and painter share.
//
// Fields named here are the engine's shared state: the reader, the renderer, the
// draw entry and the painter all work on them. Callers outside the engine use the
// operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Stream.h"
#include "platform/Types.h"

class TGIFImage;
class TGIFSubImage;
class TGIFHeader;
class TGIFExtension;
class TGIFPainter;
class TGIFGraphicControlExtension;

// ---------------------------------------------------------------------------
// Errors and unit routines

class GIFException : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

[[noreturn]] void RaiseGIFError(const std::string& message);
int BitsForColors(int count);

// ---------------------------------------------------------------------------
// Paint flags and unit-wide settings

using TGIFPaintFlags = std::uint16_t;
enum TGIFPaintFlag : std::uint16_t {
    gpAsync = 1u << 0,
    gpTransparent = 1u << 1,
    gpAnimate = 1u << 2,
    gpLoop = 1u << 3,
    gpLoopForever = 1u << 4,
    gpValidateCanvas = 1u << 5,
    gpDirectPaint = 1u << 6,
    gpClearOnLoop = 1u << 7,
    gpTile = 1u << 8,
    gpDither = 1u << 9,
    gpAutoDither = 1u << 10,
};

extern TGIFPaintFlags DefaultPaintFlags;  // 0x060F
extern int DefaultSpeedPercent;           // 100
extern std::uint8_t DefaultPainterPriority;  // 3
extern std::uint8_t DefaultReductionMethod;  // 6
extern int DefaultReductionDepth;            // 8
extern std::uint8_t DefaultDitherKind;       // 0
extern std::uint8_t DefaultCompressionKind;  // 0
constexpr int DelayMultiplier = 12;
constexpr int DefaultFrameDelay = 10;
constexpr int MinimumFrameDelay = 3;
constexpr int MaximumFrameDelay = 1000;
extern bool CreateBitmapsOnLoad;   // false
extern bool OptimizeOnStreaming;   // false
extern bool DisplayNeedsDither;    // measured at set-up
extern std::uint16_t GIFClipboardFormat;

constexpr COLORREF NoBackgroundFillColor = 0x1FFFFFFF;

// Engine set-up and shut-down; main() calls them explicitly, once each.
void InitializeGIFEngine();
void FinalizeGIFEngine();

using TGIFWarningCallback = std::function<void(TPersistent* sender, std::uint8_t severity, const std::string& message)>;
using TGIFPainterHandler = std::function<void(TGIFPainter* sender)>;

// ---------------------------------------------------------------------------
// Colour maps

struct TGIFColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};
TGIFColor ColorToTriple(COLORREF color);
COLORREF TripleToColor(const TGIFColor& triple);

class TGIFColorMap : public TPersistent {
public:
    ~TGIFColorMap() override;
    const char* ClassName() const override { return "TGIFColorMap"; }

    void ClearColors();
    void EnsureCapacity(int n);
    void ReadTable(TStream& stream, int n);
    void WriteTable(TStream& stream) const;
    int IndexOfColor(COLORREF color) const;
    int AppendColor(COLORREF color);
    int AppendColorUnique(COLORREF color);
    void DeleteColor(int index);
    COLORREF ColorAt(int index);
    int TableBits() const { return BitsForColors(ColorCount); }
    void CopyFrom(const TPersistent* source) override;
    void ImportSystemPalette(HPALETTE palette);
    void ImportQuads(const RGBQUAD* entries, int n);
    void ImportBitmapColors(HDC dc);
    HPALETTE ExportSystemPalette() const;

    virtual void ReportWarning(std::uint8_t severity, const std::string& message) = 0;
    virtual void NotifyChanged() = 0;

    int Count() const { return ColorCount; }
    const TGIFColor* Data() const { return Triples.data(); }

    // Storage: Triples.size() == TripleCapacity.
    std::vector<TGIFColor> Triples;
    int ColorCount = 0;
    int TripleCapacity = 0;
    bool SortedByUse = false;

protected:
    TGIFColorMap() = default;
    // Call from the most derived destructor: ClearColors, then NotifyChanged.
    void ReleaseOnDestroy();
};

class TGIFGlobalColorMap final : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* owner) : OwnerHeader(owner) {}
    ~TGIFGlobalColorMap() override;
    const char* ClassName() const override { return "TGIFGlobalColorMap"; }
    void ReportWarning(std::uint8_t severity, const std::string& message) override;
    void NotifyChanged() override;
    TGIFHeader* OwnerHeader;
};

class TGIFLocalColorMap final : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* owner) : OwnerFrame(owner) {}
    ~TGIFLocalColorMap() override;
    const char* ClassName() const override { return "TGIFLocalColorMap"; }
    void ReportWarning(std::uint8_t severity, const std::string& message) override;
    void NotifyChanged() override;
    TGIFSubImage* OwnerFrame;
};

// ---------------------------------------------------------------------------
// Items and lists

class TGIFItem : public TPersistent {
public:
    explicit TGIFItem(TGIFImage* owner) : OwnerPicture(owner) {}
    const char* ClassName() const override { return "TGIFItem"; }
    virtual int ItemVersion() const { return 1; }
    virtual void ReportWarning(std::uint8_t severity, const std::string& message);
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    void SaveToNamedFile(const std::string& fileName);
    void LoadFromNamedFile(const std::string& fileName);

    TGIFImage* const OwnerPicture;
};

// Owns its items. Items may detach themselves when destroyed.
class TGIFList : public TPersistent {
public:
    explicit TGIFList(TGIFImage* owner) : OwnerPicture(owner) {}
    ~TGIFList() override;
    const char* ClassName() const override { return "TGIFList"; }

    int EntryCount() const { return static_cast<int>(Entries.size()); }
    TGIFItem* EntryAt(int index) const;  // EListError when out of range
    int Append(TGIFItem* item);          // takes ownership
    void Detach(TGIFItem* item);         // no-op when absent; does not free
    void DeleteAt(int index);
    void FreeAll();

    virtual void ReportWarning(std::uint8_t severity, const std::string& message);
    virtual void SaveToStream(TStream& stream);

    std::vector<TGIFItem*> Entries;
    TGIFImage* const OwnerPicture;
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
    void AllocatePixels();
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

// ---------------------------------------------------------------------------
// Extensions

class TGIFExtension;
// A class reference: what the registries map labels and signatures to.
struct TGIFExtensionClass {
    const char* Name;
    std::uint8_t Label;
    std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage* frame);
    // Answers itself, another class, or nullptr (none); reads on from the stream's position.
    const TGIFExtensionClass* (*RefineClass)(const TGIFExtensionClass* self, TStream& stream);
    const TGIFExtensionClass* Parent;  // for "is a" tests
};

class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGIFSubImage* frame);
    ~TGIFExtension() override;
    const char* ClassName() const override { return "TGIFExtension"; }
    int ItemVersion() const override { return 2; }
    virtual std::uint8_t LabelByte() const = 0;
    virtual const TGIFExtensionClass& Class() const = 0;
    bool IsA(const TGIFExtensionClass& cls) const;
    void LoadFromStream(TStream& stream) override;  // introducer and label; subclasses read on
    void SaveToStream(TStream& stream) override;    // introducer and label; subclasses write on

    // Looks up the class for the block at the stream (positioned after 0x21); restores the position.
    static const TGIFExtensionClass* ClassForStream(TStream& stream);

    TGIFSubImage* const OwnerFrame;
};

#pragma pack(push, 1)
struct TGraphicControlRecord {
    std::uint8_t BlockSize = 4;
    std::uint8_t PackedFields = 0;
    std::uint16_t DelayTime = 0;
    std::uint8_t TransparentColorIndex = 0;
    std::uint8_t Terminator = 0;
};
struct TTextRecord {
    std::uint8_t BlockSize = 12;
    std::uint16_t GridLeft = 0;
    std::uint16_t GridTop = 0;
    std::uint16_t GridWidth = 0;
    std::uint16_t GridHeight = 0;
    std::uint8_t CellWidth = 0;
    std::uint8_t CellHeight = 0;
    std::uint8_t ForegroundIndex = 0;
    std::uint8_t BackgroundIndex = 0;
};
#pragma pack(pop)
static_assert(sizeof(TGraphicControlRecord) == 6);
static_assert(sizeof(TTextRecord) == 13);

class TGIFGraphicControlExtension final : public TGIFExtension {
public:
    explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
    ~TGIFGraphicControlExtension() override;
    static const TGIFExtensionClass ClassInfo;
    const char* ClassName() const override { return "TGIFGraphicControlExtension"; }
    std::uint8_t LabelByte() const override { return 0xF9; }
    const TGIFExtensionClass& Class() const override { return ClassInfo; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    std::uint16_t FrameDelay() const { return ControlRecord.DelayTime; }
    void SetFrameDelay(std::uint16_t v) { ControlRecord.DelayTime = v; }
    std::uint8_t DisposalMethod() const { return (ControlRecord.PackedFields >> 2) & 7; }
    void SetDisposalMethod(std::uint8_t v);
    bool HasTransparentColor() const { return (ControlRecord.PackedFields & 1) != 0; }
    void SetHasTransparentColor(bool v);
    std::uint8_t TransparentIndex() const { return ControlRecord.TransparentColorIndex; }
    void SetTransparentIndex(std::uint8_t v);
    bool WaitsForInput() const { return (ControlRecord.PackedFields & 2) != 0; }

    TGraphicControlRecord ControlRecord;
};

class TGIFTextExtension final : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass ClassInfo;
    const char* ClassName() const override { return "TGIFTextExtension"; }
    std::uint8_t LabelByte() const override { return 0x01; }
    const TGIFExtensionClass& Class() const override { return ClassInfo; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    std::vector<std::string> TextLines;
    TTextRecord TextRecord;
};

class TGIFCommentExtension final : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass ClassInfo;
    const char* ClassName() const override { return "TGIFCommentExtension"; }
    std::uint8_t LabelByte() const override { return 0xFE; }
    const TGIFExtensionClass& Class() const override { return ClassInfo; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    std::vector<std::string> TextLines;
};

class TGIFApplicationExtension : public TGIFExtension {
public:
    using TGIFExtension::TGIFExtension;
    static const TGIFExtensionClass ClassInfo;
    const char* ClassName() const override { return "TGIFApplicationExtension"; }
    std::uint8_t LabelByte() const override { return 0xFF; }
    const TGIFExtensionClass& Class() const override { return ClassInfo; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    virtual void WriteAppData(TStream& stream);
    virtual void ReadAppData(TStream& stream);

    std::array<std::uint8_t, 11> AppSignature{};
};

struct TGIFBlock {
    explicit TGIFBlock(std::uint8_t length) : BlockLength(length), BlockBytes(length, 0) {}
    std::uint8_t BlockLength;
    std::vector<std::uint8_t> BlockBytes;
};

class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
public:
    using TGIFApplicationExtension::TGIFApplicationExtension;
    static const TGIFExtensionClass ClassInfo;
    const char* ClassName() const override { return "TGIFUnknownAppExtension"; }
    const TGIFExtensionClass& Class() const override { return ClassInfo; }
    void WriteAppData(TStream& stream) override;
    void ReadAppData(TStream& stream) override;

    std::vector<std::unique_ptr<TGIFBlock>> RawBlocks;
};

class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage* frame);
    static const TGIFExtensionClass ClassInfo;
    const char* ClassName() const override { return "TGIFAppExtNSLoop"; }
    const TGIFExtensionClass& Class() const override { return ClassInfo; }
    void WriteAppData(TStream& stream) override;
    void ReadAppData(TStream& stream) override;

    std::uint16_t LoopCount = 0;
    std::uint32_t BufferBytes = 0;
};

// Registries: label -> class; 11-byte signature -> class. Created on first use,
// freed by FinalizeGIFEngine.
const TGIFExtensionClass* ClassForLabel(std::uint8_t label);
const TGIFExtensionClass* ClassForIdentifier(const std::uint8_t signature[11]);
void FreeExtensionRegistries();

// ---------------------------------------------------------------------------
// The picture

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
