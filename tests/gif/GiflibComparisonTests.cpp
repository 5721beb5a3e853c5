// giflib, used here only as a second opinion, must decode the same colour indices as
// we do: on GIFs of the public conformance suite and on pictures our writer made.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "GifLoader.h"
#include "platform/core/FileBytes.h"

using namespace giftest;

namespace {

// Read state for the giflib callback. It does not own the data, so both it and the bytes must
// outlive the open GIF handle.
struct MemoryReader {
    const Bytes* Data;
    std::size_t Position = 0;
};

// Hands giflib the next bytes, at most as many as remain. A count shorter than asked for, down to
// 0, is how giflib learns that the data has ended.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // Position grows only by n and so cannot pass the size; the unsigned subtraction does not
    // wrap.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(count), reader->Data->size() - reader->Position);
    std::memcpy(out, reader->Data->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

// giflib's images, or nothing when giflib refuses the data.
std::optional<std::vector<Bytes>> GiflibImages(const Bytes& data) {
    MemoryReader reader{&data};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, &ReadFromMemory, &error);
    if (gif == nullptr) return std::nullopt;
    std::optional<std::vector<Bytes>> images;
    // When decoding fails the result stays empty, but the handle must still be closed, so there is
    // no early return here.
    if (DGifSlurp(gif) == GIF_OK) {
        // An engaged but empty list means "decoded, no images", which differs from giflib refusing
        // the data.
        images.emplace();
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const std::size_t n = static_cast<std::size_t>(image.ImageDesc.Width) * image.ImageDesc.Height;
            // The pixels are copied out because closing the handle below frees them.
            images->emplace_back(image.RasterBits, image.RasterBits + n);
        }
    }
    DGifCloseFile(gif, &error);
    return images;
}

// Compares when both decoders take the file without complaint.
void Compare(const Bytes& data, const std::string& name, int& compared) {
    const auto ours = Load(data);
    const auto theirs = GiflibImages(data);
    // Nothing fails here when either side complains. The file just goes uncounted, so callers must
    // check the counter to know that a comparison took place.
    if (!ours->Error.empty() || !ours->Warnings.empty() || !theirs) return;
    std::vector<Bytes> mine;
    // Extension-only frames have no counterpart among giflib's images and would shift the pairing.
    for (int i = 0; i < ours->Picture->FrameCount(); ++i)
        if (!ours->Picture->FrameAt(i)->IsEmptyFrame()) mine.push_back(IndicesOf(*ours->Picture->FrameAt(i)));
    ASSERT_EQ(mine.size(), theirs->size()) << name;
    for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], (*theirs)[i]) << name << " image " << i;
    ++compared;
}

TEST(GiflibComparison, ConformanceSuite) {
    // The suite sits next to the source tree; a checkout elsewhere can point to it.
    const char* override = std::getenv("WINTRELOR_GIF_CORPUS");
    const std::filesystem::path dir = override != nullptr ? override : GIF_CORPUS_DIR;
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no GIF corpus at " << dir;
    int files = 0, compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".gif") continue;
        ++files;
        // An unreadable file becomes empty data, which giflib refuses; it counts as a file but not
        // as compared.
        Compare(ReadFileBytes(entry.path()).value_or(Bytes{}), entry.path().filename().string(), compared);
    }
    EXPECT_GT(files, 0);
    // With integer division, 9 files need at least 5 compared and 10 need at least 6.
    EXPECT_GT(compared, files / 2);  // most of the suite is well-formed
}

TEST(GiflibComparison, WhatOurWriterMakes) {
    std::mt19937 random(99);
    int compared = 0;
    for (auto [w, h, colors, interlaced] : {std::tuple{200, 150, 256, false}, std::tuple{33, 77, 16, true},
                                            std::tuple{512, 64, 2, false}, std::tuple{1, 1, 4, true}}) {
        TGIFImage picture;
        for (int i = 0; i < colors; ++i) picture.GlobalColors()->AppendColor(static_cast<COLORREF>(i));
        // Frame 0 is noise and frame 1 has bands of 13 pixels, so one file exercises both short
        // and long LZW strings.
        for (int f = 0; f < 2; ++f) {
            auto* frame = new TGIFSubImage(&picture);
            picture.AddFrame(frame);
            frame->SetFrameRect(0, 0, w, h);
            if (interlaced) frame->SetInterlaced(true);
            for (std::uint32_t p = 0; p < frame->IndexCount(); ++p)
                frame->Indices()[p] = static_cast<std::uint8_t>(f == 0 ? random() % colors : (p / 13) % colors);
        }
        TMemoryStream saved;
        picture.SaveToStream(saved);
        Compare(saved.Bytes(), "written " + std::to_string(w) + "x" + std::to_string(h), compared);
    }
    // All four must be counted: a written picture that either decoder complains about would
    // otherwise be passed over silently.
    EXPECT_EQ(compared, 4);
}

}  // namespace
