// Pictures stored with their control: the property framing, the picture's class name
// and data, and the window layout's background as one such picture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/JPEGImage.h"
#include "platform/vcl/StoredProperties.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the writer into memory and returns the exact bytes, so tests can compare, cut or alter them
// before handing them to Restore.
Bytes Stored(TPersistent& object) {
    TMemoryStream stream;
    WriteStoredProperties(object, stream);
    return stream.Bytes();
}

// Errors from the reader pass straight through to the caller, which the damaged-data test depends
// on.
void Restore(TPersistent& object, const Bytes& bytes) {
    TMemoryStream stream(bytes);
    ReadStoredProperties(object, stream);
}

// Three pixels of three bytes make nine bytes a row, and the loop writes just those. The values
// run from 0 to 200 in the first row and from 40 to 240 in the second, so none wraps and the rows
// differ.
std::unique_ptr<TBitmap> SmallBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    bitmap->SetSize(3, 2);
    for (int y = 0; y < 2; ++y) {
        std::uint8_t* row = bitmap->ScanLine(y);
        for (int i = 0; i < 9; ++i) row[i] = static_cast<std::uint8_t>(y * 40 + i * 25);
    }
    return bitmap;
}

// Saved bytes serve as the measure of equality: two bitmaps count as the same when they save
// identically.
Bytes BmpOf(TGraphic& graphic) {
    TMemoryStream stream;
    graphic.SaveToStream(stream);
    return stream.Bytes();
}

// The window layout holds Image1's picture right after its four-byte magic, in the
// form a picture stores itself: so reading it there and writing it back agree.
TEST(StoredProperties, TheLayoutsBackgroundIsAStoredPicture) {
    const auto layout = FindResource("TFORM1", "RCDATA");
    TReadOnlyMemoryStream stream(layout.data(), static_cast<std::int64_t>(layout.size()));
    stream.Seek(4, TSeekOrigin::Beginning);
    TPicture picture;
    picture.ReadData(stream);
    auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->PictureWidth(), 800);
    EXPECT_EQ(jpeg->PictureHeight(), 500);

    TMemoryStream written;
    picture.WriteData(written);
    // After ReadData the stream position marks the end of the picture, so this slice is what was
    // consumed after the magic. Reading too far or too little would make the comparison fail.
    const Bytes expected(layout.begin() + 4, layout.begin() + stream.Position());
    EXPECT_EQ(written.Bytes(), expected);
}

TEST(StoredProperties, AnImageStoresItsPictureAsPictureData) {
    TImage image;
    auto bitmap = SmallBitmap();
    // Saved before the move below, which leaves the local pointer null.
    const Bytes bmp = BmpOf(*bitmap);
    image.Picture.SetGraphicOwned(std::move(bitmap));
    const Bytes stored = Stored(image);

    // The expected bytes are built by hand to pin the format: name length, name, 32-bit data size,
    // then the data, which itself starts with a length-prefixed class name.
    Bytes expected{12};
    for (char c : std::string("Picture.Data")) expected.push_back(static_cast<std::uint8_t>(c));
    // The size covers the class name's length byte, the seven letters of TBitmap and the bitmap
    // data, but not the four size bytes themselves.
    const std::uint32_t count = 1 + 7 + static_cast<std::uint32_t>(bmp.size());
    // Lowest byte first, whatever the byte order of the machine.
    for (int shift = 0; shift < 32; shift += 8) expected.push_back(static_cast<std::uint8_t>(count >> shift));
    expected.push_back(7);
    for (char c : std::string("TBitmap")) expected.push_back(static_cast<std::uint8_t>(c));
    expected.insert(expected.end(), bmp.begin(), bmp.end());
    // An empty property name ends the list. An image without a picture therefore stores this one
    // byte alone.
    expected.push_back(0);
    EXPECT_EQ(stored, expected);

    TImage restored;
    Restore(restored, stored);
    ASSERT_NE(dynamic_cast<TBitmap*>(restored.Picture.Graphic()), nullptr);
    EXPECT_EQ(BmpOf(*restored.Picture.Graphic()), bmp);
}

TEST(StoredProperties, AnEmptyImageStoresNothingAndReadingNothingKeepsThePicture) {
    TImage empty;
    EXPECT_EQ(Stored(empty), Bytes{0});
    TImage image;
    image.Picture.SetGraphicOwned(SmallBitmap());
    Restore(image, Bytes{0});
    EXPECT_NE(image.Picture.Graphic(), nullptr);
}

TEST(StoredProperties, DamagedStoredDataFailsWithThePlatformsErrors) {
    TImage image;
    image.Picture.SetGraphicOwned(SmallBitmap());
    const Bytes stored = Stored(image);
    // Tries each proper prefix, from no bytes at all to one that lacks just the closing zero. A
    // fresh target each time keeps one failed read from influencing the next.
    for (std::size_t cut = 0; cut < stored.size(); ++cut) {
        TImage target;
        EXPECT_THROW(Restore(target, Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(cut))),
                     EReadError)
            << "cut at " << cut;
    }

    Bytes otherName = stored;
    // Byte 0 holds the name's length, so its twelve letters sit at 1 to 12 and this changes the
    // last one. The length stays right, and only the name lookup can fail.
    otherName[12] = 'e';  // "Picture.Date"
    TImage target;
    try {
        Restore(target, otherName);
        ADD_FAILURE() << "an undeclared property was read";
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "Eigenschaft Picture.Date existiert nicht");
    }

    Bytes otherClass = stored;
    // Skips the name's length byte, its 12 letters, the four size bytes and the class name's
    // length byte, landing on index 18, the T of TBitmap.
    otherClass[1 + 12 + 4 + 1] = 'X';  // "XBitmap"
    try {
        Restore(target, otherClass);
        ADD_FAILURE() << "an unknown class was read";
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Klasse XBitmap nicht gefunden");
    }
}

}  // namespace
