// Extension blocks: graphic control, plain text, comment and application blocks,
// and the registries that map a block's label or signature to its class.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/Items.h"
#include "gif/MemoryLedger.h"

class TGIFSubImage;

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
    // A block read from a stream charges its record to the picture's ledger, so that
    // a file of many small blocks meets the limit too.
    void ChargeRecord();
    static constexpr std::uint64_t kRecordBytes = 256;

private:
    TGIFMemoryCharge recordCharge_;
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
    // Called by nothing: the painter never waits for user input.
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

// A block whose label has no registered class: kept as read (label and data
// sub-blocks) and written back unchanged.
class TGIFUnknownExtension final : public TGIFExtension {
public:
    explicit TGIFUnknownExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}
    static const TGIFExtensionClass ClassInfo;
    const char* ClassName() const override { return "TGIFUnknownExtension"; }
    std::uint8_t LabelByte() const override { return Label; }
    const TGIFExtensionClass& Class() const override { return ClassInfo; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    std::uint8_t Label = 0;
    std::vector<std::unique_ptr<TGIFBlock>> RawBlocks;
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
