// Reading a GIF stream into the model.
//
// Bytes read:
//   [4 bytes]   optional prefix, tolerated only when "GIF" is not at the start
//   6 bytes     "GIF" (any letter case) and a version that is not examined
//   7 bytes     logical screen: width, height (LE16), flags, background, aspect
//   3 x 2^(n+1) global colour table when flags bit 7 is set (n = flags & 7)
//   blocks      0x21 extension, 0x2C image, 0x3B trailer; 0x00 between blocks skipped
//   image       10-byte descriptor, local table when its bit 7 is set, LZW data
#include <algorithm>
#include <cctype>
#include <cstring>

#include "codec/LZWDecoder.h"
#include "codec/Leniencies.h"
#include "codec/StreamPrimitives.h"
#include "gif/GIFImage.h"
#include "gif/RenderHooks.h"

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// Leniency SignatureCaseAndVersion: "GIF" in any letter case; the version is not examined.
bool IsSignature(const std::uint8_t bytes[6]) {
    return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
}

void StepBack(TStream& stream) {
    stream.Seek(-1, TSeekOrigin::Current);
}

// A frame that is not kept must not leave a trace: freed with the geometry it read,
// it would widen the logical screen to its own size on the way out.
void Discard(std::unique_ptr<TGIFSubImage>& frame) {
    frame->ForgetDescriptor();
    frame.reset();
}

}  // namespace

void TGIFImage::LoadFromStream(TStream& stream) {
    ReportProgress(this, TProgressStage::psStarting, 0, false, TRect{}, "Loading...");
    try {
        ClearPicture();
        const std::int64_t start = stream.Position();
        try {
            ScreenHeader->LoadFromStream(stream);
            Frames->LoadFromStream(stream, this);
            TGIFTrailer trailer(this);
            trailer.LoadFromStream(stream);
        } catch (...) {
            stream.SetPosition(start);
            throw;
        }
    } catch (...) {
        ReportProgress(this, TProgressStage::psEnding, 0, true, TRect{}, "Loading...");
        throw;
    }
    ReportProgress(this, TProgressStage::psEnding, 100, true, TRect{}, "Loading...");
}

void TGIFHeader::LoadFromStream(TStream& stream) {
    const std::int64_t start = stream.Position();
    std::uint8_t signature[6];
    ReadExact(stream, signature, 6);
    if (!IsSignature(signature)) {
        // Leniency PrefixBeforeSignature.
        stream.SetPosition(start);
        stream.Seek(4, TSeekOrigin::Current);
        ReadExact(stream, signature, 6);
        if (!IsSignature(signature)) RaiseGIFError("Invalid GIF signature");
    }
    ReadExact(stream, &ScreenDescriptor, sizeof ScreenDescriptor);
    if ((ScreenDescriptor.ScreenFlags & 0x80) != 0)
        GlobalMap->ReadTable(stream, 2 << (ScreenDescriptor.ScreenFlags & 7));
    else
        GlobalMap->ClearColors();
}

void TGIFImageList::LoadFromStream(TStream& stream, TGIFImage* owner) {
    for (;;) {
        std::uint8_t introducer = 0;
        // Leniencies ZeroBytesBetweenBlocks and MissingTrailer.
        do {
            if (!TryReadByte(stream, introducer)) return;
        } while (introducer == 0);
        StepBack(stream);
        if (introducer == kTrailer) return;
        if (introducer != kExtensionIntroducer && introducer != kImageSeparator) {
            ReportLeniency(TLeniency::UnknownBlockType);
            return;
        }
        auto frame = std::make_unique<TGIFSubImage>(owner);
        try {
            frame->ChargeRecord();
            frame->LoadFromStream(stream, TGIFSubImage::TFrameState::New);
        } catch (const ELZWCodeSize&) {
            // Leniency MinCodeSizeAbove11: the frame's data has been passed over, so
            // only this frame is lost.
            Discard(frame);
            ReportLeniency(TLeniency::MinCodeSizeAbove11);
            continue;
        } catch (const EGIFMemoryLimit&) {
            Discard(frame);
            throw;
        } catch (const GIFException& e) {
            // Leniency DamageAfterFirstFrame: damage ends the picture where it starts, as
            // a file cut short there would; with nothing before it, the load fails.
            Discard(frame);
            if (EntryCount() == 0) throw;
            ReportWarning(1, e.what());
            stream.SetPosition(stream.Size());
            return;
        } catch (...) {
            Discard(frame);
            throw;
        }
        // Leniency ExtensionsWithoutImage: an introducer cut off from its label leaves
        // nothing worth a frame.
        if (frame->ExtensionItems->EntryCount() == 0 && frame->IsEmptyFrame()) {
            Discard(frame);
            continue;
        }
        Append(frame.release());
        const std::int64_t size = stream.Size();
        const int percent = MulDiv(static_cast<int>(stream.Position()), 100, static_cast<int>(size));
        owner->ReportProgress(this, TProgressStage::psRunning, static_cast<std::uint8_t>(std::clamp(percent, 0, 100)),
                              CreateBitmapsOnLoad, TRect{}, "Loading...");
    }
}

void TGIFSubImage::LoadFromStream(TStream& stream, TFrameState state) {
    // A frame made for this load has nothing to clear, and clearing walks the geometry
    // path twice: skipping it took SetFrameRect and ClearColors from 4.0 % to 2.7 % of
    // loading the conformance suite's small files (perf).
    if (state == TFrameState::Used) ClearFrame();
    ExtensionItems->LoadFromStream(stream, this);
    std::uint8_t next = 0;
    // Leniency ExtensionsWithoutImage: a frame of extensions only.
    if (!TryReadByte(stream, next)) return;
    StepBack(stream);
    if (next == kTrailer || next == 0) return;
    // Leniency FrameOutsideScreen: the rectangle is taken as it stands.
    ReadExact(stream, &DescriptorRecord, sizeof DescriptorRecord);
    if (DescriptorRecord.FrameWidth == 0 || DescriptorRecord.FrameHeight == 0) {
        // Leniency FrameWithoutSize.
        DescriptorRecord.FrameHeight = static_cast<std::uint16_t>(OwnerPicture ? OwnerPicture->PictureHeight() : 0);
        DescriptorRecord.FrameWidth = static_cast<std::uint16_t>(OwnerPicture ? OwnerPicture->PictureWidth() : 0);
        ReportLeniency(TLeniency::FrameWithoutSize);
    }
    if ((DescriptorRecord.DescriptorFlags & 0x80) != 0)
        LocalMap->ReadTable(stream, 2 << (DescriptorRecord.DescriptorFlags & 7));
    DecodeImageData(stream);
    if (CreateBitmapsOnLoad && GIFRenderHooks().ObtainFrameBitmap) GIFRenderHooks().ObtainFrameBitmap(*this);
}

void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFSubImage* owner) {
    std::uint8_t introducer = 0;
    if (!TryReadByte(stream, introducer)) return;
    while (introducer != kImageSeparator && introducer != kTrailer) {
        if (introducer != kExtensionIntroducer) {
            // Leniency InvalidExtensionIntroducer: the frame goes on at this byte.
            ReportLeniency(TLeniency::InvalidExtensionIntroducer);
            break;
        }
        const TGIFExtensionClass* cls = TGIFExtension::ClassForStream(stream);
        if (cls == nullptr) {
            std::uint8_t label = 0;
            if (!TryReadByte(stream, label)) return;  // the stream ends after the introducer
            StepBack(stream);
            // Leniency UnknownExtension: kept as it stands.
            ReportLeniency(TLeniency::UnknownExtension);
            cls = &TGIFUnknownExtension::ClassInfo;
        }
        StepBack(stream);
        std::unique_ptr<TGIFExtension> extension = cls->Create(owner);
        // Counted like a frame's record: a file of many small blocks meets the limit too.
        extension->ChargeRecord();
        extension->LoadFromStream(stream);
        Append(extension.release());
        if (!TryReadByte(stream, introducer)) return;
    }
    StepBack(stream);
}

// Leniency JunkAfterTrailer: nothing after the trailer is read.
void TGIFTrailer::LoadFromStream(TStream& stream) {
    std::uint8_t trailer = 0;
    if (TryReadByte(stream, trailer) && trailer != kTrailer) ReportWarning(1, "Invalid Image trailer");
}

void TGIFSubImage::DecodeImageData(TStream& stream) {
    // Asked before the buffer is taken: a frame that cannot be decoded costs nothing.
    RefuseUndecodableCodeSize(stream);
    // The decoder writes every index, the fill value where the data falls short.
    AllocatePixels(false);
    // Pixels the data never reaches show the transparent colour when there is one.
    const std::uint8_t fill =
        (HasTransparency && ControlBlock != nullptr) ? ControlBlock->TransparentIndex() : std::uint8_t{0};
    const TLZWWarning warn = [this](TLeniency leniency) { ReportLeniency(leniency); };
    DecodeLZWImage(stream, IndexBuffer.get(), FrameWidth(), FrameHeight(), IsInterlaced(), fill, warn);
}
