// Writing the model as a GIF stream.
#include <vector>

#include "codec/LZWEncoder.h"
#include "codec/StreamPrimitives.h"
#include "gif/GIFImage.h"

void TGIFImage::WriteData(TStream& stream) {
    // The sort works on the picture's own colour tables, not on a copy; calling SaveToStream
    // directly skips it.
    if (OptimizeOnStreaming) {
        GlobalColors()->SortByUsage();
        for (int i = 0; i < FrameCount(); ++i)
            if (FrameAt(i)->LocalColors()->Count() > 0) FrameAt(i)->LocalColors()->SortByUsage();
    }
    SaveToStream(stream);
}

void TGIFImage::SaveToStream(TStream& stream) {
    ReportProgress(this, TProgressStage::psStarting, 0, false, TRect{}, "Saving...");
    try {
        ScreenHeader->SaveToStream(stream);
        Frames->SaveToStream(stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(stream);
    } catch (...) {
        // A failed save still closes the progress sequence, with 0 instead of 100, before the
        // exception goes on.
        ReportProgress(this, TProgressStage::psEnding, 0, true, TRect{}, "Saving...");
        throw;
    }
    ReportProgress(this, TProgressStage::psEnding, 100, true, TRect{}, "Saving...");
}

void TGIFHeader::SaveToStream(TStream& stream) {
    // Settled before the first byte goes out: a picture without frames yields version 0 and is
    // refused with nothing written.
    const int version = OwnerPicture != nullptr ? OwnerPicture->RequiredVersion() : ItemVersion();
    if (version != 1 && version != 2) RaiseGIFError("Unsupported GIF version");
    stream.Write(version == 1 ? "GIF87a" : "GIF89a", 6);
    // Must precede the write: bit 7 tells the reader whether a colour table follows, and the test
    // below relies on the same flags.
    RecomputeScreenFlags();
    stream.Write(&ScreenDescriptor, sizeof ScreenDescriptor);
    if ((ScreenDescriptor.ScreenFlags & 0x80) != 0) GlobalMap->WriteTable(stream);
}

void TGIFImageList::SaveToStream(TStream& stream) {
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        FrameAt(i)->SaveToStream(stream);
        // Counts finished frames: with four, the reports are 25, 50, 75 and 100.
        if (OwnerPicture != nullptr)
            OwnerPicture->ReportProgress(this, TProgressStage::psRunning,
                                         static_cast<std::uint8_t>(MulDiv(i + 1, 100, count)), false, TRect{},
                                         "Saving...");
    }
}

void TGIFSubImage::SaveToStream(TStream& stream) {
    ExtensionItems->SaveToStream(stream);
    // A frame of extensions only ends here, without descriptor or pixels; the reader accepts such
    // frames.
    if (IsEmptyFrame()) return;
    // Done before the descriptor is copied, so the written flags and the local table test below
    // agree.
    RecomputeDescriptorFlags();
    // Whatever byte was read as the separator, a written image starts with 0x2C.
    TImageDescriptor descriptor = DescriptorRecord;
    descriptor.SeparatorByte = 0x2C;
    stream.Write(&descriptor, sizeof descriptor);
    if ((DescriptorRecord.DescriptorFlags & 0x80) != 0) LocalMap->WriteTable(stream);

    const std::uint8_t* pixels = IndexBuffer.get();
    const std::int64_t count = IndexBufferSize;
    // Declared outside the branch because pixels may point into it until the encoder returns.
    std::vector<std::uint8_t> reordered;
    if (IsInterlaced()) {
        // The buffer holds display order; interlaced data travels in pass order.
        const int width = FrameWidth();
        const int height = FrameHeight();
        reordered.reserve(static_cast<std::size_t>(count));
        // First row and row distance of each pass. For a height of 10 the order is 0, 8, then 4,
        // then 2, 6, then 1, 3, 5, 7, 9, so each row is taken once.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < height; row += kStep[pass])
                reordered.insert(reordered.end(), pixels + static_cast<std::int64_t>(row) * width,
                                 pixels + static_cast<std::int64_t>(row + 1) * width);
        pixels = reordered.data();
    }
    EncodeLZWImage(stream, pixels, count, MinCodeSizeFor(EffectiveMap()->Count(), pixels, count));
}

void TGIFTrailer::SaveToStream(TStream& stream) {
    WriteOneByte(stream, 0x3B);
}
