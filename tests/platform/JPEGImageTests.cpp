// The JPEG picture on the one JPEG the program carries (the window's background, taken
// from the embedded layout) and on damaged cuts of it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/Resources.h"
#include "platform/vcl/JPEGImage.h"

namespace {
// The background JPEG inside the window layout: after the magic, the class name
// (length-prefixed) and the picture's 32-bit byte count.
std::vector<std::uint8_t> BackgroundJPEG() {
    const auto layout = FindResource("TFORM1", "RCDATA");
    std::size_t at = 4;
    at += 1 + layout[at];
    const std::uint32_t count = LoadU32(layout, at);
    at += 4;
    return {layout.begin() + static_cast<std::ptrdiff_t>(at), layout.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

TEST(JPEGDecodeTest, DecodesTheBackground) {
    const auto jpeg = BackgroundJPEG();
    const TDecodedJPEG picture = DecodeJPEG(jpeg.data(), jpeg.size());
    ASSERT_EQ(picture.Width, 800);
    ASSERT_EQ(picture.Height, 500);
    ASSERT_EQ(picture.Pixels.size(), 800u * 500u);
    // A night sky at the top: dark and blue.
    const COLORREF sky = picture.Pixels[5 * 800 + 5];
    EXPECT_LT(RedOf(sky), 60);
    EXPECT_GT(BlueOf(sky), RedOf(sky));
}

TEST(JPEGDecodeTest, DamagedDataRaisesInvalidGraphicAndNeverCrashes) {
    const auto jpeg = BackgroundJPEG();
    EXPECT_THROW(DecodeJPEG(jpeg.data(), 0), EInvalidGraphic);
    const std::uint8_t junk[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    EXPECT_THROW(DecodeJPEG(junk, sizeof junk), EInvalidGraphic);
    // Cut anywhere, from inside the header to the last byte before the end marker.
    for (std::size_t cut = 1; cut < jpeg.size() - 2; cut += 1499) {
        EXPECT_THROW(DecodeJPEG(jpeg.data(), cut), EInvalidGraphic) << "cut at " << cut;
    }
    try {
        DecodeJPEG(jpeg.data(), jpeg.size() / 2);
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("JPEG"), std::string::npos) << e.what();
    }
    // Scrambled entropy data may decode to noise or fail; it must do one of the two.
    auto scrambled = jpeg;
    for (std::size_t i = jpeg.size() / 3; i < jpeg.size() - 2; i += 7) scrambled[i] ^= 0x5A;
    try {
        DecodeJPEG(scrambled.data(), scrambled.size());
    } catch (const EInvalidGraphic&) {
    }
}

TEST(JPEGImageTest, LoadsDrawsAndCopies) {
    const auto jpeg = BackgroundJPEG();
    TReadOnlyMemoryStream stream(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
    TJPEGImage picture;
    EXPECT_TRUE(picture.IsEmptyPicture());
    picture.LoadFromStream(stream);
    ASSERT_FALSE(picture.IsEmptyPicture());
    EXPECT_EQ(picture.PictureWidth(), 800);
    EXPECT_EQ(picture.PictureHeight(), 500);
    const TDecodedJPEG decoded = DecodeJPEG(jpeg.data(), jpeg.size());
    ASSERT_NE(picture.Bitmap(), nullptr);
    EXPECT_EQ(GetBitmapPixel(picture.Bitmap()->Handle(), 123, 456) & 0xFFFFFF, decoded.Pixels[456 * 800 + 123]);

    // Drawn stretched into half the size: each drawn pixel is a source pixel.
    std::vector<std::uint32_t> store(400 * 250, 0);
    TWindowCanvas canvas(TSurface{store.data(), 400, 250}, TPoint{0, 0}, TRect{0, 0, 400, 250});
    picture.DrawPicture(canvas, TRect{0, 0, 400, 250});
    EXPECT_EQ(store[10 * 400 + 10] & 0xFFFFFF, decoded.Pixels[20 * 800 + 20]);

    auto copy = picture.NewInstance();
    copy->CopyFrom(&picture);
    EXPECT_EQ(copy->PictureWidth(), 800);
    EXPECT_EQ(static_cast<TJPEGImage&>(*copy).JPEGBytes(), jpeg);
    EXPECT_THROW(picture.SetPictureWidth(10), EInvalidGraphicOperation);
}

TEST(JPEGImageTest, AFailedLoadKeepsThePictureItHad) {
    const auto jpeg = BackgroundJPEG();
    TJPEGImage picture;
    picture.LoadFromBytes(jpeg.data(), jpeg.size());
    EXPECT_THROW(picture.LoadFromBytes(jpeg.data(), 1000), EInvalidGraphic);
    EXPECT_EQ(picture.PictureWidth(), 800);
    EXPECT_EQ(picture.JPEGBytes().size(), jpeg.size());
}
}  // namespace
