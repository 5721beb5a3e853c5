// Turning a frame's colour indices into a cached 8-bit bitmap, its transparency mask
// and its palette; and the picture-level bitmap that shows frame 0.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "render/BitmapRows.h"
#include "render/Dither.h"
#include "render/Painter.h"
#include "render/Render.h"

namespace {

const std::string kRendering = "Rendering...";
constexpr int kProgressRowInterval = 32;

// The monochrome mask in the layout CreateBitmap takes: rows of 16-bit words, top row
// first, leftmost pixel in the most significant bit, 1 = transparent.
class TMaskBits {
public:
    TMaskBits(int width, int height)
        : width_(width), height_(height), rowBytes_(((width + 15) / 16) * 2), bits_(rowBytes_ * height, 0) {}

    std::uint8_t* Row(int y) { return bits_.data() + static_cast<std::size_t>(y) * rowBytes_; }

    // Sets the bit of every pixel of the row that holds key; answers whether any did.
    bool MarkRow(int y, const std::uint8_t* indices, std::uint8_t key) {
        const std::uint8_t* hit = static_cast<const std::uint8_t*>(std::memchr(indices, key, width_));
        if (hit == nullptr) return false;
        std::uint8_t* row = Row(y);
        // A mask byte at a time from eight indices read as one word, starting at the byte
        // of the first hit: 0x80 marks each byte equal to key, and one multiplication
        // gathers the marks, the first pixel's into the top bit.
        static_assert(std::endian::native == std::endian::little, "the first index is the word's low byte");
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        const std::uint64_t keys = 0x0101010101010101ull * key;
        int x = static_cast<int>(hit - indices) & ~7;
        for (; x + 8 <= width_; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, indices + x, 8);
            const std::uint64_t diff = word ^ keys;
            const std::uint64_t zero = ~(((diff & kLow7) + kLow7) | diff | kLow7);
            row[x >> 3] = static_cast<std::uint8_t>(((zero >> 7) * 0x8040201008040201ull) >> 56);
        }
        for (; x < width_; ++x) {
            if (indices[x] == key) row[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        }
        return true;
    }

    HBITMAP CreateMask() const { return CheckGdiHandle(CreateBitmap(width_, height_, 1, 1, bits_.data())); }

private:
    int width_;
    int height_;
    int rowBytes_;
    std::vector<std::uint8_t> bits_;
};

// Copy of a palette for a bitmap that will own it.
HPALETTE DuplicatePalette(HPALETTE palette) {
    const int count = PaletteEntryCount(palette);
    if (count <= 0) return 0;
    std::vector<PALETTEENTRY> entries(count);
    GetPaletteEntries(palette, 0, count, entries.data());
    return CheckGdiHandle(CreatePalette(0x300, entries.data(), count));
}

// What a picture without any colour table is shown in, as viewers show it.
HPALETTE MakeDefaultPalette() {
    const PALETTEENTRY entries[2] = {{0, 0, 0, PC_NOCOLLAPSE}, {255, 255, 255, PC_NOCOLLAPSE}};
    return CheckGdiHandle(CreatePalette(0x300, entries, 2));
}

// What a bitmap costs besides its pixels: the object, its palette and its canvas.
constexpr std::uint64_t kBitmapOverhead = 4096;

// Charged before anything is taken: the DIB's pixels, the stream they are handed over
// in, the copy read from it and the bitmap's own (up to four at the peak, as measured),
// and for a mask its bits and the mask bitmap made from them.
void ChargeRendering(TGIFSubImage& frame, bool buildingMask) {
    const std::uint64_t width = static_cast<std::uint64_t>(frame.FrameWidth());
    const std::uint64_t height = static_cast<std::uint64_t>(frame.FrameHeight());
    frame.ChargeMemory(frame.BitmapBytesCharged, 4 * ((width + 3) & ~std::uint64_t{3}) * height + kBitmapOverhead,
                       "Frame bitmap");
    if (buildingMask) frame.ChargeMemory(frame.MaskBytesCharged, 2 * ((width + 15) / 16) * 2 * height, "Frame mask");
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame

TBitmap* TGIFSubImage::ObtainBitmap() {
    if (FrameBitmap) return FrameBitmap.get();
    if (IsEmptyFrame()) return nullptr;
    TGIFImage& picture = *OwnerPicture;
    const auto reportEnd = [&](std::uint8_t percent) {
        picture.ReportProgress(this, TProgressStage::psEnding, percent, picture.PaletteModified, TRect{}, kRendering);
        if (picture.PaletteModified) picture.SignalChange(this);
    };
    try {
        try {
            picture.ReportProgress(this, TProgressStage::psStarting, 0, false, TRect{}, kRendering);
            FrameBitmap = picture.DitherWanted() ? RenderDitheredBitmap() : RenderPlainBitmap();
        } catch (...) {
            ChargeMemory(BitmapBytesCharged, 0, "");
            reportEnd(0);
            throw;
        }
        reportEnd(100);
    } catch (const EAbort&) {
        // A progress receiver cancelled: no bitmap, and no error for the caller.
        ReleaseBitmap();
        return nullptr;
    }
    return FrameBitmap.get();
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderPlainBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    const int width = FrameWidth();
    const int height = FrameHeight();
    TGIFImage& picture = *OwnerPicture;
    // A frame whose first control block went away keeps its flag but has no key.
    const bool buildingMask = MaskStale && HasTransparency && ControlBlock != nullptr;
    ChargeRendering(*this, buildingMask);
    {
        TDIBWriter writer(bitmap.get(), TPixelFormat::pf8bit, width, height, QueryFramePalette());
        MaskStale = false;
        const std::uint8_t transparentKey = buildingMask ? ControlBlock->TransparentIndex() : 0;
        std::optional<TMaskBits> mask;
        if (buildingMask) mask.emplace(width, height);
        bool anyTransparent = false;
        std::uint8_t* row = writer.RowAddress(0);
        const std::ptrdiff_t rowStep = writer.RowStep();

        for (int y = 0; y < height; ++y, row += rowStep) {
            if (y % kProgressRowInterval == 0) {
                picture.ReportProgress(this, TProgressStage::psRunning,
                                       static_cast<std::uint8_t>(MulDiv(y, 100, height)), false, TRect{}, kRendering);
            }
            const std::uint8_t* indices = IndexBuffer.get() + static_cast<std::size_t>(y) * width;
            std::memcpy(row, indices, width);
            if (mask && mask->MarkRow(y, indices, transparentKey)) anyTransparent = true;
        }
        if (anyTransparent) {
            if (MaskHandle != 0) DeleteObject(MaskHandle);
            MaskHandle = mask->CreateMask();
        } else if (buildingMask) {
            ChargeMemory(MaskBytesCharged, 0, "");
        }
    }
    return bitmap;
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderDitheredBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    const int width = FrameWidth();
    const int height = FrameHeight();
    TGIFImage& picture = *OwnerPicture;

    // Without any colour table there are no true colours to dither from; every index
    // then counts as black. Indices past the end of a table count as black too.
    std::array<TGIFColor, 256> colors{};
    const TGIFColorMap* map = EffectiveMap();
    const int colorCount = std::min(map->Count(), 256);
    std::copy_n(map->Data(), colorCount, colors.begin());
    if (colorCount == 0) colors[1] = TGIFColor{255, 255, 255};  // the default black and white

    const bool buildingMask = MaskStale && HasTransparency && ControlBlock != nullptr;
    ChargeRendering(*this, buildingMask);
    {
        TDIBWriter writer(bitmap.get(), TPixelFormat::pf8bit, width, height, QueryFramePalette());
        MaskStale = false;
        const int transparentKey = buildingMask ? ControlBlock->TransparentIndex() : -1;
        // What a transparent pixel shows when the frame is drawn without its mask.
        const std::uint8_t fill = buildingMask ? NearestWebIndex(colors[transparentKey]) : 0;
        std::optional<TMaskBits> mask;
        if (buildingMask) mask.emplace(width, height);
        bool anyTransparent = false;
        TWebDitherer ditherer(width, colors);

        for (int y = 0; y < height; ++y) {
            if (y % kProgressRowInterval == 0) {
                picture.ReportProgress(this, TProgressStage::psRunning,
                                       static_cast<std::uint8_t>(MulDiv(y, 100, height)), false, TRect{}, kRendering);
            }
            const std::uint8_t* indices = IndexBuffer.get() + static_cast<std::size_t>(y) * width;
            auto* out = static_cast<std::uint8_t*>(writer.RowAddress(y));
            if (buildingMask) std::memset(out, fill, width);
            if (ditherer.DitherRow(indices, out, transparentKey, mask ? mask->Row(y) : nullptr)) {
                anyTransparent = true;
            }
        }
        if (anyTransparent) {
            if (MaskHandle != 0) DeleteObject(MaskHandle);
            MaskHandle = mask->CreateMask();
        } else if (buildingMask) {
            ChargeMemory(MaskBytesCharged, 0, "");
        }
    }
    return bitmap;
}

bool TGIFSubImage::MaskReady() {
    if (MaskStale && HasTransparency) {
        ReleaseBitmap();
        ObtainBitmap();
    }
    return MaskHandle != 0;
}

HPALETTE TGIFSubImage::QueryFramePalette() {
    if (FrameBitmap && FrameBitmap->Palette() != 0) return FrameBitmap->Palette();
    if (FramePaletteHandle != 0) return FramePaletteHandle;
    if (OwnerPicture->DitherWanted()) {
        FramePaletteHandle = MakeWebPalette();
        return FramePaletteHandle;
    }
    if (LocalMap->Count() > 0) {
        FramePaletteHandle = LocalMap->ExportSystemPalette();
        return FramePaletteHandle;
    }
    return OwnerPicture->QueryPicturePalette();
}

std::uint8_t TGIFSubImage::PixelAt(int x, int y) {
    if (x < 0 || x > FrameWidth() - 1) RaiseGIFError("Invalid pixel coordinates");
    return IndexRow(y)[x];
}

std::uint8_t* TGIFSubImage::IndexRow(int y) {
    if (y < 0 || y > FrameHeight() - 1) RaiseGIFError("Invalid pixel coordinates");
    EnsurePixels();
    return IndexBuffer.get() + static_cast<std::size_t>(y) * FrameWidth();
}

// ---------------------------------------------------------------------------
// The picture

namespace {

// The picture-level bitmap, charged as 32 bits a pixel before it is made.
void ChargeCachedBitmap(TGIFImage& picture, int width, int height) {
    picture.ChargeMemory(picture.CachedBitmapBytesCharged,
                         std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
                         "Picture bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
}

std::unique_ptr<TBitmap> NewCachedBitmap(TGIFImage& picture) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->OnChange = [&picture](TPersistent* sender) { picture.SignalChange(sender); };
    return bitmap;
}

}  // namespace

TBitmap* TGIFImage::ObtainCachedBitmap() {
    if (IsEmptyPicture()) return nullptr;
    if (CachedBitmap) return CachedBitmap.get();
    ChargeCachedBitmap(*this, PictureWidth(), PictureHeight());
    CachedBitmap = NewCachedBitmap(*this);
    try {
        TGIFSubImage* first = FrameAt(0);
        if (first->FrameWidth() == PictureWidth() && first->FrameHeight() == PictureHeight()) {
            CachedBitmap->Assign(first->ObtainBitmap());
            return CachedBitmap.get();
        }
        CachedBitmap->SetPalette(DuplicatePalette(QueryPicturePalette()));
        CachedBitmap->SetHeight(PictureHeight());
        CachedBitmap->SetWidth(PictureWidth());
        TCanvas& canvas = CachedBitmap->Canvas();
        first->DrawFrame(canvas, canvas.ClipRect(), false, false);
    } catch (...) {
        // A half-built picture bitmap would be taken for a finished one later.
        CachedBitmap.reset();
        ChargeMemory(CachedBitmapBytesCharged, 0, "");
        throw;
    }
    return CachedBitmap.get();
}

TBitmap* TGIFImage::PrepareCachedBitmap() {
    if (CachedBitmap) return CachedBitmap.get();
    ChargeCachedBitmap(*this, PictureWidth(), PictureHeight());
    try {
        auto bitmap = NewCachedBitmap(*this);
        bitmap->SetPalette(DuplicatePalette(QueryPicturePalette()));
        bitmap->SetHeight(PictureHeight());
        bitmap->SetWidth(PictureWidth());
        CachedBitmap = std::move(bitmap);
    } catch (...) {
        ChargeMemory(CachedBitmapBytesCharged, 0, "");
        throw;
    }
    return CachedBitmap.get();
}

HPALETTE TGIFImage::BuildPicturePalette() {
    // Frame 0 without colours asks back here: that is the picture without any table.
    if (PaletteQueryActive) RaiseGIFError("No global or local color table defined");
    PaletteQueryActive = true;
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{PaletteQueryActive};

    if (CachedBitmap && CachedBitmap->Palette() != 0) return CachedBitmap->Palette();
    if (PicturePaletteHandle != 0) return PicturePaletteHandle;
    if (DitherWanted()) {
        PicturePaletteHandle = MakeWebPalette();
        return PicturePaletteHandle;
    }
    if (GlobalColors()->Count() > 0) {
        PicturePaletteHandle = GlobalColors()->ExportSystemPalette();
        return PicturePaletteHandle;
    }
    if (FrameCount() == 0) return 0;
    if (FrameAt(0)->LocalMap->Count() > 0) return FrameAt(0)->QueryFramePalette();
    // No colour table anywhere: black and white, as viewers show such a picture.
    PicturePaletteHandle = MakeDefaultPalette();
    return PicturePaletteHandle;
}
