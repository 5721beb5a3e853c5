// Extension blocks and the two registries that map a block to its class.
//
// Bytes read, after the 0x21 introducer and the label:
//   0xF9 graphic control  6 bytes: size (4), packed, delay (LE16), transparent index, terminator
//   0x01 plain text       13 bytes: size (12), grid l/t/w/h (LE16 each), cell w/h, fg, bg; then sub-blocks
//   0xFE comment          sub-blocks
//   0xFF application      size (10 or 11), identifier (8) + authentication code (3), then data sub-blocks
//                         "NETSCAPE2.0"/"ANIMEXTS1.0": [3, 1, loop LE16] [5, 2, buffer LE32] 0
#include <algorithm>
#include <cstring>

#include "codec/Leniencies.h"
#include "codec/StreamPrimitives.h"
#include "gif/GIFImage.h"
#include "platform/core/LittleEndian.h"

namespace {

// Refinement step for classes that the label alone decides. It answers its own argument and reads
// nothing, which ends the loop in ClassForStream after one round.
const TGIFExtensionClass* KeepClass(const TGIFExtensionClass* self, TStream&) {
    return self;
}

// Reads just far enough into an application block to pick its class.
const TGIFExtensionClass* RefineApplicationClass(const TGIFExtensionClass* self, TStream& stream) {
    // The caller's position is remembered because only some answers rewind: a new class leaves the
    // stream after the signature, while an answer of self puts it back here.
    const std::int64_t start = stream.Position();
    std::uint8_t size = 0;
    if (!TryReadByte(stream, size)) return nullptr;
    // A block of 10 has no room for a full 11-byte signature, so no registry lookup is tried.
    if (size == 10) {
        std::uint8_t bytes[10];
        return stream.Read(bytes, 10) == 10 ? &TGIFUnknownAppExtension::ClassInfo : nullptr;
    }
    if (size == 11) {
        std::uint8_t signature[11];
        if (stream.Read(signature, 11) == 11) {
            // The size matches, so the 11 bytes are looked up as one key, identifier and
            // authentication code together. A signature nobody registered falls to the class that
            // keeps the data as raw sub-blocks.
            const TGIFExtensionClass* found = ClassForIdentifier(signature);
            return found != nullptr ? found : &TGIFUnknownAppExtension::ClassInfo;
        }
        // The signature was cut short: rewind and answer self, so that refinement stops with the
        // class reached so far.
        stream.SetPosition(start);
        return self;
    }
    // Any other block size names no application we know; its data is kept as it is.
    if (self == &TGIFApplicationExtension::ClassInfo) return &TGIFUnknownAppExtension::ClassInfo;
    stream.SetPosition(start);
    return self;
}

// Instantiated once per class to give the plain function pointer that the Create field holds. T
// needs a constructor taking the owning frame, and the caller owns the result.
template <class T>
std::unique_ptr<TGIFExtension> Make(TGIFSubImage* frame) {
    return std::make_unique<T>(frame);
}

struct LabelEntry {
    const TGIFExtensionClass* Class;
    std::uint8_t Label;
};
struct IdentifierEntry {
    const TGIFExtensionClass* Class;
    std::array<std::uint8_t, 11> Signature;
};

// Both pointers stay null until the first lookup and are null again after FreeExtensionRegistries.
std::unique_ptr<std::vector<LabelEntry>> extensionRegistry;
std::unique_ptr<std::vector<IdentifierEntry>> appExtensionRegistry;

// Fills the table with the four built-in labels on first use. TGIFUnknownExtension is left out on
// purpose of the lookup: an unlisted label gives nullptr, not that class.
std::vector<LabelEntry>& ExtensionRegistry() {
    if (!extensionRegistry) {
        extensionRegistry = std::make_unique<std::vector<LabelEntry>>();
        extensionRegistry->push_back({&TGIFTextExtension::ClassInfo, 0x01});
        extensionRegistry->push_back({&TGIFGraphicControlExtension::ClassInfo, 0xF9});
        extensionRegistry->push_back({&TGIFCommentExtension::ClassInfo, 0xFE});
        extensionRegistry->push_back({&TGIFApplicationExtension::ClassInfo, 0xFF});
    }
    return *extensionRegistry;
}

// Copies exactly 11 characters without looking for an end, so the text must have at least that
// many. "NETSCAPE2.0" fits exactly, and its closing zero is not copied.
std::array<std::uint8_t, 11> SignatureOf(const char* text) {
    std::array<std::uint8_t, 11> signature{};
    std::memcpy(signature.data(), text, 11);
    return signature;
}

// Both signatures lead to the same class, since the two kinds of block carry the same loop and
// buffer sub-blocks.
std::vector<IdentifierEntry>& AppExtensionRegistry() {
    if (!appExtensionRegistry) {
        appExtensionRegistry = std::make_unique<std::vector<IdentifierEntry>>();
        appExtensionRegistry->push_back({&TGIFAppExtNSLoop::ClassInfo, SignatureOf("NETSCAPE2.0")});
        appExtensionRegistry->push_back({&TGIFAppExtNSLoop::ClassInfo, SignatureOf("ANIMEXTS1.0")});
    }
    return *appExtensionRegistry;
}

// Data sub-blocks up to their terminator, kept as they stand.
void ReadRawBlocks(TStream& stream, std::vector<std::unique_ptr<TGIFBlock>>& blocks) {
    // Loading again into the same object replaces the old blocks instead of adding to them.
    blocks.clear();
    ReadDataSubBlocks(stream, [&](const std::uint8_t* bytes, std::uint8_t length) {
        // Each sub-block becomes its own entry, so the original division survives: sub-blocks of
        // 255 and 40 bytes are written back as 255 and 40, not joined.
        auto block = std::make_unique<TGIFBlock>(length);
        std::memcpy(block->BlockBytes.data(), bytes, length);
        blocks.push_back(std::move(block));
    });
}

// Writes each length byte followed by its data, then the closing 0. BlockLength must equal the
// size of BlockBytes, and a block of length 0 in the list would read as the terminator.
void WriteRawBlocks(TStream& stream, const std::vector<std::unique_ptr<TGIFBlock>>& blocks) {
    for (const auto& block : blocks) {
        WriteOneByte(stream, block->BlockLength);
        stream.Write(block->BlockBytes.data(), block->BlockLength);
    }
    WriteOneByte(stream, 0);
}

// Low byte first, whatever the host's byte order: 0x0102 goes out as 02 01.
void WriteLE16(TStream& stream, std::uint16_t value) {
    std::uint8_t bytes[2];
    StoreU16(bytes, value);
    stream.Write(bytes, 2);
}

}  // namespace

// --- registries -----------------------------------------------------------------

const TGIFExtensionClass TGIFGraphicControlExtension::ClassInfo{
    "TGIFGraphicControlExtension", 0xF9, &Make<TGIFGraphicControlExtension>, &KeepClass, nullptr};
const TGIFExtensionClass TGIFTextExtension::ClassInfo{"TGIFTextExtension", 0x01, &Make<TGIFTextExtension>, &KeepClass,
                                                      nullptr};
const TGIFExtensionClass TGIFCommentExtension::ClassInfo{"TGIFCommentExtension", 0xFE, &Make<TGIFCommentExtension>,
                                                         &KeepClass, nullptr};
// Registered for label 0xFF as a starting point; RefineApplicationClass then looks at size and
// signature to choose a more specific class.
const TGIFExtensionClass TGIFApplicationExtension::ClassInfo{
    "TGIFApplicationExtension", 0xFF, &Make<TGIFApplicationExtension>, &RefineApplicationClass, nullptr};
// The 0x00 here is no real label: an instance reports the one it read from the stream through
// LabelByte.
const TGIFExtensionClass TGIFUnknownExtension::ClassInfo{"TGIFUnknownExtension", 0x00, &Make<TGIFUnknownExtension>,
                                                         &KeepClass, nullptr};
// The parent link lets IsA treat this class as an application extension, matching the C++
// inheritance. The two have to be kept in step by hand.
const TGIFExtensionClass TGIFUnknownAppExtension::ClassInfo{"TGIFUnknownAppExtension", 0xFF,
                                                            &Make<TGIFUnknownAppExtension>, &RefineApplicationClass,
                                                            &TGIFApplicationExtension::ClassInfo};
const TGIFExtensionClass TGIFAppExtNSLoop::ClassInfo{"TGIFAppExtNSLoop", 0xFF, &Make<TGIFAppExtNSLoop>,
                                                     &RefineApplicationClass, &TGIFApplicationExtension::ClassInfo};

// Searches from the back, so an entry added later would take precedence over an earlier one with
// the same label.
const TGIFExtensionClass* ClassForLabel(std::uint8_t label) {
    const auto& entries = ExtensionRegistry();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->Label == label) return it->Class;
    return nullptr;
}

// Compares all 11 bytes exactly, including case, with the newest entry first. nullptr means the
// signature is not registered.
const TGIFExtensionClass* ClassForIdentifier(const std::uint8_t signature[11]) {
    const auto& entries = AppExtensionRegistry();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (std::memcmp(it->Signature.data(), signature, 11) == 0) return it->Class;
    return nullptr;
}

// Any reference to a registry's vector dies here. A later lookup builds the table afresh with the
// built-in entries.
void FreeExtensionRegistries() {
    extensionRegistry.reset();
    appExtensionRegistry.reset();
}

// --- the base ---------------------------------------------------------------------

TGIFExtension::TGIFExtension(TGIFSubImage* frame)
    : TGIFItem(frame != nullptr ? frame->OwnerPicture : nullptr),
      OwnerFrame(frame),
      recordCharge_(OwnerPicture != nullptr ? &OwnerPicture->Memory() : nullptr) {}

// Takes the block out of its frame's list so that no dangling entry remains. The second test
// matters while the frame is being destroyed: reset() empties the frame's ExtensionItems pointer
// before the list is deleted, so blocks dying with the list skip Detach.
TGIFExtension::~TGIFExtension() {
    if (OwnerFrame != nullptr && OwnerFrame->ExtensionItems) OwnerFrame->ExtensionItems->Detach(this);
}

// Separate from construction, so a block built in code costs nothing until this is called. The
// charge is a flat kRecordBytes, whatever the block's content.
void TGIFExtension::ChargeRecord() {
    // Only a block of a picture answers to a ledger.
    if (OwnerPicture == nullptr) return;
    recordCharge_.Set(kRecordBytes, [] { return std::string("Extension record"); });
}

// Walks the Parent links and compares addresses, so each class must have a single ClassInfo. A
// TGIFAppExtNSLoop passes for itself and for TGIFApplicationExtension; no entry stands for
// TGIFExtension itself.
bool TGIFExtension::IsA(const TGIFExtensionClass& cls) const {
    for (const TGIFExtensionClass* c = &Class(); c != nullptr; c = c->Parent)
        if (c == &cls) return true;
    return false;
}

const TGIFExtensionClass* TGIFExtension::ClassForStream(TStream& stream) {
    const std::int64_t start = stream.Position();
    std::uint8_t label = 0;
    if (!TryReadByte(stream, label)) return nullptr;
    const TGIFExtensionClass* cls = ClassForLabel(label);
    // Refines until a class answers itself or nullptr. For a NETSCAPE2.0 block, 0xFF gives
    // TGIFApplicationExtension, which answers TGIFAppExtNSLoop; that class is asked next, reads
    // the sub-block size 3, which is neither 10 nor 11, and answers itself.
    while (cls != nullptr) {
        const TGIFExtensionClass* refined = cls->RefineClass(cls, stream);
        if (refined == cls) break;
        cls = refined;
    }
    // Back to the label byte, however far the refinement read.
    stream.SetPosition(start);
    return cls;
}

// Expects the stream at the 0x21 itself, one byte before where ClassForStream starts, so a caller
// has to step back between the two calls. The label check catches an object created for another
// kind of block.
void TGIFExtension::LoadFromStream(TStream& stream) {
    std::uint8_t head[2];
    ReadExact(stream, head, 2);
    if (head[0] != 0x21) RaiseGIFError("Invalid extension introducer");
    if (head[1] != LabelByte()) RaiseGIFError("Internal error: Extension Instance does not match Extension Label");
}

void TGIFExtension::SaveToStream(TStream& stream) {
    WriteOneByte(stream, 0x21);
    WriteOneByte(stream, LabelByte());
}

// --- graphic control ----------------------------------------------------------------

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame) {
    // The first graphic control block of a frame becomes its ControlBlock; further ones do not
    // replace it.
    if (frame != nullptr && frame->ControlBlock == nullptr) frame->ControlBlock = this;
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    if (OwnerFrame == nullptr) return;
    if (HasTransparentColor()) OwnerFrame->HasTransparency = false;
    // The frame holds a bare pointer, which must not outlive the block. Another block's pointer is
    // left alone.
    if (OwnerFrame->ControlBlock == this) OwnerFrame->ControlBlock = nullptr;
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    // Leniency ShortGraphicControl: what arrived is kept over the initial values.
    if (stream.Read(&ControlRecord, sizeof ControlRecord) < static_cast<std::int64_t>(sizeof ControlRecord)) {
        ReportLeniency(TLeniency::ShortGraphicControl);
        return;
    }
    // The frame keeps its own copy of the transparency bit, so it has to follow the record here as
    // it does in SetHasTransparentColor.
    if (HasTransparentColor() && OwnerFrame != nullptr) OwnerFrame->HasTransparency = true;
}

void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    // The record goes out as it lies in memory, size byte and terminator included. This relies on
    // the packed 6-byte layout and, for DelayTime, on a little-endian host.
    stream.Write(&ControlRecord, sizeof ControlRecord);
}

// The method sits in bits 2 to 4; the other bits are kept. With packed fields 0x01 and v = 2 the
// result is 0x09. Values above 7 lose their high bits, so 9 is stored as 1.
void TGIFGraphicControlExtension::SetDisposalMethod(std::uint8_t v) {
    ControlRecord.PackedFields = static_cast<std::uint8_t>((ControlRecord.PackedFields & ~0x1C) | ((v & 7) << 2));
}

// Changes bit 0 of the record and the frame's flag together; writing to ControlRecord directly
// would let them drift apart.
void TGIFGraphicControlExtension::SetHasTransparentColor(bool v) {
    ControlRecord.PackedFields =
        static_cast<std::uint8_t>(v ? (ControlRecord.PackedFields | 1) : (ControlRecord.PackedFields & ~1));
    if (OwnerFrame != nullptr) OwnerFrame->HasTransparency = v;
}

// Checks against the local map, or the global one if the local is empty. With 4 colours, index 7
// brings a warning and is stored as 0. With no colours yet, every index is accepted, so the map
// should be filled first.
void TGIFGraphicControlExtension::SetTransparentIndex(std::uint8_t v) {
    TGIFColorMap* map = OwnerFrame != nullptr ? OwnerFrame->EffectiveMap() : nullptr;
    if (map != nullptr && map->Count() > 0 && v >= map->Count()) {
        ReportWarning(1, "Invalid color index");
        v = 0;
    }
    ControlRecord.TransparentColorIndex = v;
}

// --- text and comment -----------------------------------------------------------------

void TGIFTextExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    // Fills the packed 13-byte record in one read, its size byte included; the text sub-blocks
    // follow directly.
    ReadExact(stream, &TextRecord, sizeof TextRecord);
    ReadSubBlockTexts(stream, TextLines);
}

void TGIFTextExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    stream.Write(&TextRecord, sizeof TextRecord);
    WriteSubBlockTexts(stream, TextLines);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    ReadSubBlockTexts(stream, TextLines);
}

void TGIFCommentExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    WriteSubBlockTexts(stream, TextLines);
}

// --- unknown label ---------------------------------------------------------------------

void TGIFUnknownExtension::LoadFromStream(TStream& stream) {
    std::uint8_t head[2];
    // Reads the head itself instead of calling the base, whose check would compare the label with
    // this object's Label, still 0 in a new block.
    ReadExact(stream, head, 2);
    if (head[0] != 0x21) RaiseGIFError("Invalid extension introducer");
    Label = head[1];
    ReadRawBlocks(stream, RawBlocks);
}

void TGIFUnknownExtension::SaveToStream(TStream& stream) {
    // The base asks LabelByte, which answers the Label kept on loading, so the block goes out
    // under its own label.
    TGIFExtension::SaveToStream(stream);
    WriteRawBlocks(stream, RawBlocks);
}

// --- application ----------------------------------------------------------------------

void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
    TGIFExtension::LoadFromStream(stream);
    // The size is read again here, since ClassForStream put the stream back after looking at it.
    const std::uint8_t size = ReadOneByte(stream);
    if (size < 10 || size > 11) {
        // Leniency ApplicationBlockSize: the block is kept, its bytes as far as a
        // signature holds them (the rest zero); it is written back as a block of 11.
        ReportLeniency(TLeniency::ApplicationBlockSize);
        // Cleared first, as the signature may hold a constructor's default or an earlier load.
        // Size 4 then leaves 4 bytes read and 7 zeros; size 14 reads 11 and skips 3.
        AppSignature.fill(0);
        ReadExact(stream, AppSignature.data(), std::min<int>(size, 11));
        if (size > 11) stream.Seek(size - 11, TSeekOrigin::Current);
    } else {
        ReadExact(stream, AppSignature.data(), 11);
        // A block of 10 leaves the signature holding the first byte after it: step back.
        stream.Seek(static_cast<std::int64_t>(size) - 11, TSeekOrigin::Current);
    }
    // Virtual: the stream now stands at the first data sub-block, and the class chosen by the
    // signature reads from there through the terminator.
    ReadAppData(stream);
}

void TGIFApplicationExtension::SaveToStream(TStream& stream) {
    TGIFExtension::SaveToStream(stream);
    // Matches the 11 signature bytes written next, whatever size was read.
    WriteOneByte(stream, 11);
    stream.Write(AppSignature.data(), 11);
    WriteAppData(stream);
}

// Only blocks of 12 bytes or more stay with this class: their data has no reader.
void TGIFApplicationExtension::ReadAppData(TStream&) {
    RaiseGIFError("Unsupported Application Extension block size");
}

void TGIFApplicationExtension::WriteAppData(TStream& stream) {
    WriteOneByte(stream, 0);
}

void TGIFUnknownAppExtension::ReadAppData(TStream& stream) {
    ReadRawBlocks(stream, RawBlocks);
}

void TGIFUnknownAppExtension::WriteAppData(TStream& stream) {
    WriteRawBlocks(stream, RawBlocks);
}

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {
    // Gives a block made in code a valid signature. Loading overwrites it, so an ANIMEXTS1.0 block
    // keeps its own name when saved.
    AppSignature = SignatureOf("NETSCAPE2.0");
}

// Reads sub-blocks until a size of 0. If a kind occurs twice the last value wins; other kinds are
// skipped and not kept for writing.
void TGIFAppExtNSLoop::ReadAppData(TStream& stream) {
    for (;;) {
        const std::uint8_t size = ReadOneByte(stream);
        if (size == 0) break;
        // Leniency NetscapeSubBlockKind: only the low three bits of the identifier count.
        const int kind = ReadOneByte(stream) & 7;
        // The size counts the identifier byte just read. For 3, 1, 5, 0 it leaves 2 bytes, which
        // give LoopCount 5.
        int left = size - 1;
        if (kind == 1) {
            if (left < 2) RaiseGIFError("Invalid GIF data");
            std::uint8_t bytes[2];
            ReadExact(stream, bytes, 2);
            LoopCount = LoadU16(bytes);
            left -= 2;
        } else if (kind == 2) {
            if (left < 4) RaiseGIFError("Invalid GIF data");
            std::uint8_t bytes[4];
            ReadExact(stream, bytes, 4);
            BufferBytes = LoadU32(bytes);
            left -= 4;
        }
        // Skips what a sub-block holds beyond the value, or all of an unknown kind, so the next
        // read lands on a size byte.
        if (left > 0) stream.Seek(left, TSeekOrigin::Current);
    }
}

// The loop sub-block is always written, even for a count of 0; the buffer sub-block only when
// BufferBytes is not 0.
void TGIFAppExtNSLoop::WriteAppData(TStream& stream) {
    WriteOneByte(stream, 3);
    WriteOneByte(stream, 1);
    WriteLE16(stream, LoopCount);
    if (BufferBytes != 0) {
        WriteOneByte(stream, 5);
        WriteOneByte(stream, 2);
        // Low half first makes the pair a little-endian 32-bit value: 0x00012345 goes out as 45 23
        // 01 00.
        WriteLE16(stream, static_cast<std::uint16_t>(BufferBytes));
        WriteLE16(stream, static_cast<std::uint16_t>(BufferBytes >> 16));
    }
    WriteOneByte(stream, 0);
}
