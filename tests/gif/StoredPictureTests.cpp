// A GIF picture held by a control travels with the control's stored properties: its
// class name, then the picture as a GIF stream, read back frame for frame.
#include <gtest/gtest.h>

#include "GifLoader.h"
#include "platform/core/FileBytes.h"
#include "platform/core/LittleEndian.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StoredProperties.h"

using namespace giftest;

namespace {

// Reading a stored picture finds its class among the registered picture kinds; the
// renderer's set-up registers GIF in the program, which these tests do not link.
struct StoredPictureTest : ::testing::Test {
    StoredPictureTest() {
        RegisterFileFormat("GIF", "GIF Image", "TGIFImage", [] { return std::make_unique<TGIFImage>(); });
    }
    ~StoredPictureTest() override {
        UnregisterGraphicClass("TGIFImage");
        OptimizeOnStreaming = false;
    }

    static std::unique_ptr<TGIFImage> LoadAsset(const char* name) {
        const auto bytes = ReadFileBytes(std::string(ASSETS_GIF_DIR) + "/" + name);
        EXPECT_TRUE(bytes.has_value()) << name;
        auto picture = std::make_unique<TGIFImage>();
        TMemoryStream stream(bytes.value_or(Bytes{}));
        picture->LoadFromStream(stream);
        return picture;
    }
    static Bytes Saved(TGIFImage& picture) {
        TMemoryStream stream;
        picture.SaveToStream(stream);
        return stream.Bytes();
    }
    static Bytes Stored(TImage& image) {
        TMemoryStream stream;
        WriteStoredProperties(image, stream);
        return stream.Bytes();
    }
    static TGIFImage* Restore(TImage& image, const Bytes& stored) {
        TMemoryStream stream(stored);
        ReadStoredProperties(image, stream);
        EXPECT_EQ(stream.Position(), stream.Size());
        return dynamic_cast<TGIFImage*>(image.Picture.Graphic());
    }
};

// The colour every pixel of every frame shows, from its effective map.
std::vector<std::vector<COLORREF>> FrameColors(TGIFImage& picture) {
    std::vector<std::vector<COLORREF>> frames;
    for (int i = 0; i < picture.FrameCount(); ++i) {
        TGIFSubImage& frame = *picture.FrameAt(i);
        std::vector<COLORREF> colors;
        for (std::uint32_t p = 0; p < frame.IndexCount(); ++p)
            colors.push_back(frame.EffectiveMap()->ColorAt(frame.Indices()[p]));
        frames.push_back(std::move(colors));
    }
    return frames;
}

TEST_F(StoredPictureTest, AMultiFrameGIFHeldByAnImageIsStoredAndReadBack) {
    TImage image;
    image.Picture.SetGraphicOwned(LoadAsset("BILD6.gif"));
    auto& original = *dynamic_cast<TGIFImage*>(image.Picture.Graphic());
    ASSERT_EQ(original.FrameCount(), 2);
    const Bytes gif = Saved(original);
    const Bytes stored = Stored(image);

    // "Picture.Data", its count, the class name, the GIF stream, the end of the list.
    ASSERT_EQ(stored.size(), 1 + 12 + 4 + 1 + 9 + gif.size() + 1);
    EXPECT_EQ(std::string(stored.begin() + 1, stored.begin() + 13), "Picture.Data");
    EXPECT_EQ(LoadU32(stored.data() + 13), 1 + 9 + gif.size());
    EXPECT_EQ(std::string(stored.begin() + 18, stored.begin() + 27), "TGIFImage");
    EXPECT_TRUE(std::equal(gif.begin(), gif.end(), stored.begin() + 27));

    TImage restored;
    TGIFImage* read = Restore(restored, stored);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->FrameCount(), 2);
    EXPECT_EQ(Saved(*read), gif);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(IndicesOf(*read->FrameAt(i)), IndicesOf(*original.FrameAt(i)));
        EXPECT_EQ(read->FrameAt(i)->FrameRect(), original.FrameAt(i)->FrameRect());
        EXPECT_EQ(read->FrameAt(i)->LocalColors()->Count(), original.FrameAt(i)->LocalColors()->Count());
        ASSERT_NE(read->FrameAt(i)->Control(), nullptr);
        EXPECT_EQ(read->FrameAt(i)->Control()->FrameDelay(), original.FrameAt(i)->Control()->FrameDelay());
    }
    EXPECT_EQ(FrameColors(*read), FrameColors(original));
}

TEST_F(StoredPictureTest, OptimizeOnStreamingStoresMapsOrderedByUseShowingTheSame) {
    TImage image;
    image.Picture.SetGraphicOwned(LoadAsset("BILD13.gif"));
    auto& original = *dynamic_cast<TGIFImage*>(image.Picture.Graphic());
    const auto colors = FrameColors(original);
    OptimizeOnStreaming = true;
    const Bytes stored = Stored(image);
    OptimizeOnStreaming = false;

    // The stored stream says so in its sort flags: global map in the screen flags.
    EXPECT_NE(stored[27 + 10] & 0x08, 0);
    TImage restored;
    TGIFImage* read = Restore(restored, stored);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(FrameColors(*read), colors);
}

}  // namespace
