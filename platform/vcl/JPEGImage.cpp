#include "platform/vcl/JPEGImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/gdi/GdiBits.h"

namespace {
// Pictures larger than this are refused before any pixel memory is taken.
constexpr long long MaximumPixels = 64LL * 1024 * 1024;

// libjpeg reports errors by calling error_exit, which must not return: we jump
// back to the decoder's frame, which holds only plain data, and raise from there.
struct TJPEGErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf resume;
    char message[JMSG_LENGTH_MAX];
};

void OnJPEGError(j_common_ptr info) {
    auto* manager = reinterpret_cast<TJPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->resume, 1);
}

// A warning means damaged data that libjpeg would patch over with grey; we refuse
// the picture instead of showing a broken background.
void OnJPEGMessage(j_common_ptr info, int level) {
    if (level < 0) OnJPEGError(info);
}

}  // namespace

namespace {
// Everything the decoder changes lives here, outside the frame that calls setjmp,
// so that it is still well defined after libjpeg jumps back.
struct TDecodeState {
    jpeg_decompress_struct info{};
    TJPEGErrorManager errors{};
    TDecodedJPEG result;
    std::vector<std::uint8_t> row;
    // Where the pixels go: given the size, answers the top row and the distance between
    // rows in pixels; nullptr when there is no room. Without it, into result.Pixels.
    std::uint32_t* (*prepare)(void* context, int width, int height, std::ptrdiff_t* stride) = nullptr;
    void* context = nullptr;
};

// Answers false with state.errors.message set when the data cannot be decoded.
bool DecodeInto(const std::uint8_t* data, std::size_t size, TDecodeState& state) {
    jpeg_decompress_struct& info = state.info;
    info.err = jpeg_std_error(&state.errors.base);
    state.errors.base.error_exit = OnJPEGError;
    state.errors.base.emit_message = OnJPEGMessage;
    if (size == 0) {
        std::strcpy(state.errors.message, "keine Daten");
        return false;
    }
    jpeg_create_decompress(&info);
    if (setjmp(state.errors.resume) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (static_cast<long long>(info.output_width) * info.output_height > MaximumPixels) {
        std::snprintf(state.errors.message, sizeof state.errors.message, "%u x %u Bildpunkte sind zu viele",
                      info.output_width, info.output_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    TDecodedJPEG& result = state.result;
    result.Width = static_cast<int>(info.output_width);
    result.Height = static_cast<int>(info.output_height);
    std::uint32_t* top = nullptr;
    std::ptrdiff_t stride = result.Width;
    try {
        if (state.prepare) {
            top = state.prepare(state.context, result.Width, result.Height, &stride);
        } else {
            result.Pixels.resize(static_cast<std::size_t>(result.Width) * result.Height);
            top = result.Pixels.data();
        }
        state.row.resize(static_cast<std::size_t>(result.Width) * 3);
    } catch (const std::exception&) {
        top = nullptr;  // no room for the pixels; told the same way as an allocation that failed
    }
    if (top == nullptr) {
        std::strcpy(state.errors.message, "zu wenig Speicher");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {state.row.data()};
        const std::ptrdiff_t y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        const std::uint8_t* in = state.row.data();
        std::uint32_t* out = top + y * stride;
        for (int x = 0; x < result.Width; ++x) out[x] = RGBColor(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
}  // namespace

TDecodedJPEG DecodeJPEG(const std::uint8_t* data, std::size_t size) {
    auto state = std::make_unique<TDecodeState>();
    if (!DecodeInto(data, size, *state)) {
        throw EInvalidGraphic(std::string("JPEG-Bild ist beschädigt: ") + state->errors.message);
    }
    return std::move(state->result);
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::LoadFromStream(TStream& stream) {
    const std::int64_t count = stream.Size() - stream.Position();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, count)));
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    LoadFromBytes(bytes.data(), bytes.size());
}

void TJPEGImage::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
    // Decoded straight into the bitmap's own rows: the background is on screen before
    // anything else, and every millisecond here is one of start-up.
    auto bitmap = std::make_unique<TBitmap>();
    auto state = std::make_unique<TDecodeState>();
    state->context = bitmap.get();
    state->prepare = [](void* context, int width, int height, std::ptrdiff_t* stride) -> std::uint32_t* {
        auto* target = static_cast<TBitmap*>(context);
        target->SetPixelFormat(TPixelFormat::pf32bit);
        target->SetSize(width, height);
        gdi::BitmapBits bits;
        if (!gdi::AccessBitmapBits(target->Handle(), bits) || bits.BitsPerPixel != 32) return nullptr;
        *stride = bits.Stride / 4;
        return reinterpret_cast<std::uint32_t*>(bits.Bits);
    };
    if (!DecodeInto(data, size, *state)) {
        throw EInvalidGraphic(std::string("JPEG-Bild ist beschädigt: ") + state->errors.message);
    }
    const TDecodedJPEG& decoded = state->result;
    jpegBytes_.assign(data, data + size);
    bitmap_ = std::move(bitmap);
    width_ = decoded.Width;
    height_ = decoded.Height;
    SignalChange(this);
}

void TJPEGImage::SaveToStream(TStream& stream) {
    stream.WriteBuffer(jpegBytes_.data(), static_cast<std::int64_t>(jpegBytes_.size()));
}

void TJPEGImage::ReadData(TStream& stream) {
    std::uint8_t count[4];
    stream.ReadBuffer(count, 4);
    // A damaged count must not ask for gigabytes the stream does not hold.
    if (LoadU32(count) > stream.Size() - stream.Position()) throw EReadError();
    std::vector<std::uint8_t> bytes(LoadU32(count));
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    LoadFromBytes(bytes.data(), bytes.size());
}

void TJPEGImage::WriteData(TStream& stream) {
    std::uint8_t count[4];
    StoreU32(count, static_cast<std::uint32_t>(jpegBytes_.size()));
    stream.WriteBuffer(count, 4);
    SaveToStream(stream);
}

void TJPEGImage::DrawPicture(TCanvas& canvas, const TRect& rect) {
    if (bitmap_) canvas.StretchDraw(rect, *bitmap_);
}

void TJPEGImage::SetPictureWidth(int) {
    throw EInvalidGraphicOperation("Die Größe eines JPEG-Bildes kann nicht geändert werden");
}

void TJPEGImage::SetPictureHeight(int value) {
    SetPictureWidth(value);
}

void TJPEGImage::CopyTo(TPersistent& dest) const {
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(&dest)) {
        jpeg->CopyFrom(this);
        return;
    }
    TGraphic::CopyTo(dest);
}

void TJPEGImage::CopyFrom(const TPersistent* source) {
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
        if (jpeg == this) return;
        if (jpeg->IsEmptyPicture()) {
            jpegBytes_.clear();
            bitmap_.reset();
            width_ = height_ = 0;
            SignalChange(this);
        } else {
            LoadFromBytes(jpeg->jpegBytes_.data(), jpeg->jpegBytes_.size());
        }
        return;
    }
    TGraphic::CopyFrom(source);
}
