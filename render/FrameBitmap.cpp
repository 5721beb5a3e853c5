// Turning a frame's colour indices into a cached 8-bit bitmap, its transparency mask
// and its palette; and the picture-level bitmap that shows frame 0.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/Simd.h"
#include "render/BitmapRows.h"
#include "render/Dither.h"
#include "render/FrameRender.h"
#include "render/Painter.h"
#include "render/PictureRender.h"
#include "render/Render.h"

namespace {

const std::string kRendering = "Rendering...";
constexpr int kProgressRowInterval = 32;

// Each byte's bits in the opposite order: bit 0 to bit 7.
constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int bit = 0; bit < 8; ++bit) r |= ((v >> bit) & 1) << (7 - bit);
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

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
        // From the mask byte of the first hit on.
        int x = static_cast<int>(hit - indices) & ~7;
#if WINTRELOR_SSE2
        // Sixteen at a time: one compare gives a bit per index, lowest first, and a table
        // turns each byte of them round. On compose_bench (the 25 pictures, callgrind) the
        // rendering's own instructions went from 8,300 to 5,300 a frame.
        const __m128i keys16 = _mm_set1_epi8(static_cast<char>(key));
        for (; x + 16 <= width_; x += 16) {
            const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + x));
            const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(word, keys16)));
            row[x >> 3] = kReversedBits[hits & 0xFFu];
            row[(x >> 3) + 1] = kReversedBits[hits >> 8];
        }
        if (x < width_) {
            // The last few through the same compare, padded with what is not the key;
            // a scalar tail cost as much as all the rows' sixteens before it.
            std::uint8_t last[16];
            std::memset(last, static_cast<std::uint8_t>(~key), sizeof last);
            std::memcpy(last, indices + x, static_cast<std::size_t>(width_ - x));
            const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
            const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(word, keys16)));
            row[x >> 3] = kReversedBits[hits & 0xFFu];
            if (x + 8 < width_) row[(x >> 3) + 1] = kReversedBits[hits >> 8];
        }
#else
        // A mask byte at a time from eight indices read as one word: 0x80 marks each byte
        // equal to key, and one multiplication gathers the marks, the first pixel's into
        // the top bit.
        static_assert(std::endian::native == std::endian::little, "the first index is the word's low byte");
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        const std::uint64_t keys = 0x0101010101010101ull * key;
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
#endif
        return true;
    }

    HBITMAP CreateMask() const {
        return CheckGdiHandle(CreateBitmap(width_, height_, 1, 1, bits_.data()));
    }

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
void ChargeRendering(TGIFFrameRender& render, bool buildingMask) {
    TGIFSubImage& frame = render.Frame;
    const std::uint64_t width = static_cast<std::uint64_t>(frame.FrameWidth());
    const std::uint64_t height = static_cast<std::uint64_t>(frame.FrameHeight());
    frame.ChargeFrameMemory(render.BitmapCharge, 4 * ((width + 3) & ~std::uint64_t{3}) * height + kBitmapOverhead,
                            "Frame bitmap");
    if (buildingMask) frame.ChargeFrameMemory(render.MaskCharge, 2 * ((width + 15) / 16) * 2 * height, "Frame mask");
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame

TGIFFrameRender::TGIFFrameRender(TGIFSubImage& frame)
    : Frame(frame), BitmapCharge(frame.Ledger()), MaskCharge(frame.Ledger()) {}

TGIFFrameRender::~TGIFFrameRender() {
    if (MaskHandle != 0) DeleteObject(MaskHandle);
    if (FramePaletteHandle != 0) DeleteObject(FramePaletteHandle);
}

TGIFFrameRender& FrameRender(TGIFSubImage& frame) {
    if (TGIFFrameRender* render = FindFrameRender(frame)) return *render;
    auto render = std::make_unique<TGIFFrameRender>(frame);
    TGIFFrameRender& attached = *render;
    frame.AttachRenderState(std::move(render));
    return attached;
}

TBitmap* TGIFFrameRender::ObtainBitmap() {
    if (FrameBitmap) return FrameBitmap.get();
    if (Frame.IsEmptyFrame()) return nullptr;
    TGIFImage& picture = *Frame.OwnerPicture;
    const auto reportEnd = [&](std::uint8_t percent) {
        picture.ReportProgress(&Frame, TProgressStage::psEnding, percent, picture.PaletteModified, TRect{}, kRendering);
        if (picture.PaletteModified) picture.SignalChange(&Frame);
    };
    try {
        try {
            picture.ReportProgress(&Frame, TProgressStage::psStarting, 0, false, TRect{}, kRendering);
            FrameBitmap = DitherWanted(picture) ? RenderDitheredBitmap() : RenderPlainBitmap();
        } catch (...) {
            BitmapCharge.Release();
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

std::unique_ptr<TBitmap> TGIFFrameRender::RenderPlainBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    const int width = Frame.FrameWidth();
    const int height = Frame.FrameHeight();
    TGIFImage& picture = *Frame.OwnerPicture;
    // A frame whose first control block went away keeps its flag but has no key.
    const bool buildingMask = MaskStale && Frame.IsTransparent() && Frame.Control() != nullptr;
    ChargeRendering(*this, buildingMask);
    {
        TDIBWriter writer(bitmap.get(), TPixelFormat::pf8bit, width, height, QueryFramePalette());
        MaskStale = false;
        const std::uint8_t transparentKey = buildingMask ? Frame.Control()->TransparentIndex() : 0;
        std::optional<TMaskBits> mask;
        if (buildingMask) mask.emplace(width, height);
        bool anyTransparent = false;
        const std::uint8_t* pixels = Frame.Indices();
        std::uint8_t* row = writer.RowAddress(0);
        const std::ptrdiff_t rowStep = writer.RowStep();

        for (int y = 0; y < height; ++y, row += rowStep) {
            if (y % kProgressRowInterval == 0) {
                picture.ReportProgress(&Frame, TProgressStage::psRunning,
                                       static_cast<std::uint8_t>(MulDiv(y, 100, height)), false, TRect{}, kRendering);
            }
            const std::uint8_t* indices = pixels + static_cast<std::size_t>(y) * width;
            std::memcpy(row, indices, width);
            if (mask && mask->MarkRow(y, indices, transparentKey)) anyTransparent = true;
        }
        if (anyTransparent) {
            if (MaskHandle != 0) DeleteObject(MaskHandle);
            MaskHandle = mask->CreateMask();
        } else if (buildingMask) {
            MaskCharge.Release();
        }
    }
    return bitmap;
}

std::unique_ptr<TBitmap> TGIFFrameRender::RenderDitheredBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    const int width = Frame.FrameWidth();
    const int height = Frame.FrameHeight();
    TGIFImage& picture = *Frame.OwnerPicture;

    // Without any colour table there are no true colours to dither from; every index
    // then counts as black. Indices past the end of a table count as black too.
    std::array<TGIFColor, 256> colors{};
    const TGIFColorMap* map = Frame.EffectiveMap();
    const int colorCount = std::min(map->Count(), 256);
    std::copy_n(map->Data(), colorCount, colors.begin());
    if (colorCount == 0) colors[1] = TGIFColor{255, 255, 255};  // the default black and white

    const bool buildingMask = MaskStale && Frame.IsTransparent() && Frame.Control() != nullptr;
    ChargeRendering(*this, buildingMask);
    {
        TDIBWriter writer(bitmap.get(), TPixelFormat::pf8bit, width, height, QueryFramePalette());
        MaskStale = false;
        const int transparentKey = buildingMask ? Frame.Control()->TransparentIndex() : -1;
        // What a transparent pixel shows when the frame is drawn without its mask.
        const std::uint8_t fill = buildingMask ? NearestWebIndex(colors[transparentKey]) : 0;
        std::optional<TMaskBits> mask;
        if (buildingMask) mask.emplace(width, height);
        bool anyTransparent = false;
        const std::uint8_t* pixels = Frame.Indices();
        TWebDitherer ditherer(width, colors);

        for (int y = 0; y < height; ++y) {
            if (y % kProgressRowInterval == 0) {
                picture.ReportProgress(&Frame, TProgressStage::psRunning,
                                       static_cast<std::uint8_t>(MulDiv(y, 100, height)), false, TRect{}, kRendering);
            }
            const std::uint8_t* indices = pixels + static_cast<std::size_t>(y) * width;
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
            MaskCharge.Release();
        }
    }
    return bitmap;
}

bool TGIFFrameRender::MaskReady() {
    if (MaskStale && Frame.IsTransparent()) {
        ReleaseBitmap();
        ObtainBitmap();
    }
    return MaskHandle != 0;
}

void TGIFFrameRender::ReleaseBitmap() {
    FrameBitmap.reset();
    BitmapCharge.Release();
}

void TGIFFrameRender::ReleaseMask() {
    if (MaskHandle != 0) DeleteObject(MaskHandle);
    MaskHandle = 0;
    MaskStale = true;
    MaskCharge.Release();
}

HPALETTE TGIFFrameRender::QueryFramePalette() {
    if (FrameBitmap && FrameBitmap->Palette() != 0) return FrameBitmap->Palette();
    if (FramePaletteHandle != 0) return FramePaletteHandle;
    if (DitherWanted(*Frame.OwnerPicture)) {
        FramePaletteHandle = MakeWebPalette();
        return FramePaletteHandle;
    }
    if (Frame.LocalColors()->Count() > 0) {
        FramePaletteHandle = Frame.LocalColors()->ExportSystemPalette();
        return FramePaletteHandle;
    }
    return Frame.OwnerPicture->QueryPicturePalette();
}

void TGIFFrameRender::ReplaceFramePalette(HPALETTE palette) {
    if (palette == FramePaletteHandle) return;
    if (FramePaletteHandle != 0) DeleteObject(FramePaletteHandle);
    const bool bitmapOutdated = FrameBitmap && FrameBitmap->Palette() != palette;
    FramePaletteHandle = palette;
    if (bitmapOutdated) {
        ReleaseBitmap();
        if (TGIFImage* picture = Frame.OwnerPicture) {
            picture->PaletteModified = true;
            picture->SignalChange(&Frame);
        }
    }
}

void TGIFFrameRender::CopyBitmapFrom(const TGIFFrameRender& source) {
    if (!source.FrameBitmap) return;
    ReleaseBitmap();
    // Charged first: a refused copy must not leave an empty bitmap taken for a built one.
    Frame.ChargeFrameMemory(BitmapCharge, source.BitmapCharge.Bytes(), "Frame bitmap");
    FrameBitmap = std::make_unique<TBitmap>();
    FrameBitmap->Assign(source.FrameBitmap.get());
}

// ---------------------------------------------------------------------------
// The picture

namespace {

// The picture-level bitmap, charged as 32 bits a pixel before it is made.
void ChargeCachedBitmap(TGIFPictureRender& render, int width, int height) {
    render.CachedBitmapCharge.Set(
        std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
        [&] { return "Picture bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels"; });
}

std::unique_ptr<TBitmap> NewCachedBitmap(TGIFImage& picture) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->OnChange = [&picture](TPersistent* sender) { picture.SignalChange(sender); };
    return bitmap;
}

}  // namespace

TGIFPictureRender::TGIFPictureRender(TGIFImage& picture) : Picture(picture), CachedBitmapCharge(&picture.Memory()) {}

TGIFPictureRender::~TGIFPictureRender() {
    CachedBitmap.reset();
    if (PicturePaletteHandle != 0) DeleteObject(PicturePaletteHandle);
}

TGIFPictureRender& PictureRender(TGIFImage& picture) {
    if (TGIFPictureRender* render = FindPictureRender(picture)) return *render;
    auto render = std::make_unique<TGIFPictureRender>(picture);
    TGIFPictureRender& attached = *render;
    picture.AttachRenderState(std::move(render));
    return attached;
}

TBitmap* TGIFPictureRender::ObtainCachedBitmap() {
    if (Picture.IsEmptyPicture()) return nullptr;
    if (CachedBitmap) return CachedBitmap.get();
    ChargeCachedBitmap(*this, Picture.PictureWidth(), Picture.PictureHeight());
    CachedBitmap = NewCachedBitmap(Picture);
    try {
        TGIFSubImage* first = Picture.FrameAt(0);
        if (first->FrameWidth() == Picture.PictureWidth() && first->FrameHeight() == Picture.PictureHeight()) {
            CachedBitmap->Assign(FrameRender(*first).ObtainBitmap());
            return CachedBitmap.get();
        }
        CachedBitmap->SetPalette(DuplicatePalette(Picture.QueryPicturePalette()));
        CachedBitmap->SetHeight(Picture.PictureHeight());
        CachedBitmap->SetWidth(Picture.PictureWidth());
        TCanvas& canvas = CachedBitmap->Canvas();
        FrameRender(*first).DrawFrame(canvas, canvas.ClipRect(), false, false);
    } catch (...) {
        // A half-built picture bitmap would be taken for a finished one later.
        CachedBitmap.reset();
        CachedBitmapCharge.Release();
        throw;
    }
    return CachedBitmap.get();
}

TBitmap* TGIFPictureRender::PrepareCachedBitmap() {
    if (CachedBitmap) return CachedBitmap.get();
    ChargeCachedBitmap(*this, Picture.PictureWidth(), Picture.PictureHeight());
    try {
        auto bitmap = NewCachedBitmap(Picture);
        bitmap->SetPalette(DuplicatePalette(Picture.QueryPicturePalette()));
        bitmap->SetHeight(Picture.PictureHeight());
        bitmap->SetWidth(Picture.PictureWidth());
        CachedBitmap = std::move(bitmap);
    } catch (...) {
        CachedBitmapCharge.Release();
        throw;
    }
    return CachedBitmap.get();
}

void TGIFPictureRender::FreeCachedBitmap() {
    if (CurrentPainter != nullptr) CurrentPainter->RequestStop();
    CachedBitmap.reset();
    CachedBitmapCharge.Release();
}

void TGIFPictureRender::ReplacePalette(HPALETTE palette) {
    if (palette == PicturePaletteHandle) return;
    if (PicturePaletteHandle != 0) DeleteObject(PicturePaletteHandle);
    const bool bitmapOutdated = CachedBitmap && CachedBitmap->Palette() != palette;
    PicturePaletteHandle = palette;
    if (bitmapOutdated) {
        FreeCachedBitmap();
        Picture.PaletteModified = true;
        Picture.SignalChange(&Picture);
    }
}

HPALETTE TGIFPictureRender::BuildPicturePalette() {
    // Frame 0 without colours asks back here: that is the picture without any table.
    if (PaletteQueryActive) RaiseGIFError("No global or local color table defined");
    PaletteQueryActive = true;
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{PaletteQueryActive};

    if (CachedBitmap && CachedBitmap->Palette() != 0) return CachedBitmap->Palette();
    if (PicturePaletteHandle != 0) return PicturePaletteHandle;
    if (DitherWanted(Picture)) {
        PicturePaletteHandle = MakeWebPalette();
        return PicturePaletteHandle;
    }
    if (Picture.GlobalColors()->Count() > 0) {
        PicturePaletteHandle = Picture.GlobalColors()->ExportSystemPalette();
        return PicturePaletteHandle;
    }
    if (Picture.FrameCount() == 0) return 0;
    if (Picture.FrameAt(0)->LocalColors()->Count() > 0) return FrameRender(*Picture.FrameAt(0)).QueryFramePalette();
    // No colour table anywhere: black and white, as viewers show such a picture.
    PicturePaletteHandle = MakeDefaultPalette();
    return PicturePaletteHandle;
}
