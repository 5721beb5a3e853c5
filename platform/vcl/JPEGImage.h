// A JPEG picture (the window's background), decoded with libjpeg into a 32-bit
// bitmap when it is loaded, and drawn by stretching that bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Graphics.h"

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    const char* ClassName() const override { return "TJPEGImage"; }
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TJPEGImage>(); }

    // Decodes the JPEG that makes up the rest of the stream. Damaged data raises
    // EInvalidGraphic and leaves the picture as it was.
    void LoadFromStream(TStream& stream) override;
    // Writes the JPEG bytes as they were loaded.
    void SaveToStream(TStream& stream) override;
    void LoadFromBytes(const std::uint8_t* data, std::size_t size);
    // Stored with a control as the byte count (32-bit little endian), then the JPEG.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;

    void DrawPicture(TCanvas& canvas, const TRect& rect) override;
    bool IsEmptyPicture() const override { return jpegBytes_.empty(); }
    int PictureWidth() const override { return width_; }
    int PictureHeight() const override { return height_; }
    // A compressed picture cannot be resized in place: EInvalidGraphicOperation.
    void SetPictureWidth(int value) override;
    void SetPictureHeight(int value) override;
    void CopyTo(TPersistent& dest) const override;
    void CopyFrom(const TPersistent* source) override;

    // The decoded pixels (nullptr while empty).
    TBitmap* Bitmap() const { return bitmap_.get(); }
    const std::vector<std::uint8_t>& JPEGBytes() const { return jpegBytes_; }

private:
    std::vector<std::uint8_t> jpegBytes_;
    std::unique_ptr<TBitmap> bitmap_;
    int width_ = 0;
    int height_ = 0;
};

// The decoded picture as 0x00BBGGRR pixels, rows top to bottom. Damaged data raises
// EInvalidGraphic with libjpeg's reason.
struct TDecodedJPEG {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
};
TDecodedJPEG DecodeJPEG(const std::uint8_t* data, std::size_t size);
