// The blit engine: copies rows from a source store through a raster operation into
// a destination store. Work is done a row at a time in 32-bit value buffers; the
// format of each side is decided once per blit, never per pixel.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/Simd.h"
#include "platform/gdi/GdiRegistry.h"

namespace gdi {

namespace {

// What a pixel value means on the destination side: a bit, a colour-table index or a colour.
enum class Domain { Mono, Index, Color };

Domain DomainOf(int bitsPerPixel) {
    if (bitsPerPixel == 1) return Domain::Mono;
    if (bitsPerPixel == 8) return Domain::Index;
    return Domain::Color;
}

std::uint32_t DomainMask(Domain domain) {
    switch (domain) {
        case Domain::Mono:
            return 1u;
        case Domain::Index:
            return 0xFFu;
        default:
            return 0xFFFFFFu;
    }
}

// A bitmap or a display surface seen through a DC.
struct PixelStore {
    std::uint8_t* Bits = nullptr;
    int Stride = 0;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 32;
    int OffsetX = 0;  // DC coordinates + offset = pixel coordinates
    int OffsetY = 0;
    TRect Clip;  // where the destination may be written, pixel coordinates
    // Read only for 8 bpp stores, which StoreOf fills whole; not cleared before, as
    // clearing two tables cost every blit 1 kB of stores (5 % of the blit's time on
    // compose_bench, perf).
    std::array<COLORREF, 256> Table;
    int TableSize = 0;

    std::uint8_t* Row(int y) const { return Bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(Stride); }
};

TRect Intersect(const TRect& a, const TRect& b) {
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}

void StoreOf(Registry& registry, const DCObject& dc, PixelStore& store) {
    if (!dc.IsMemory) {
        if (dc.Surface.Pixels == nullptr) return;  // the screen: nothing to draw on
        store.Bits = reinterpret_cast<std::uint8_t*>(dc.Surface.Pixels);
        store.Width = dc.Surface.Width;
        store.Height = dc.Surface.Height;
        store.Stride = store.Width * 4;
        store.BitsPerPixel = 32;
        store.OffsetX = dc.Origin.X;
        store.OffsetY = dc.Origin.Y;
        store.Clip = Intersect(dc.Clip, TRect{0, 0, store.Width, store.Height});
        return;
    }
    auto* bitmap = registry.Get<BitmapObject>(dc.Bitmap);
    if (bitmap == nullptr) return;
    store.Bits = bitmap->Bits.data();
    store.Width = bitmap->Width;
    store.Height = bitmap->Height;
    store.Stride = bitmap->Stride;
    store.BitsPerPixel = bitmap->BitsPerPixel;
    // The shared stock bitmap is never drawn on.
    store.Clip = dc.Bitmap == registry.StockBitmap ? TRect{} : TRect{0, 0, store.Width, store.Height};
    if (store.BitsPerPixel == 8) store.TableSize = ResolveColorTable(registry, *bitmap, &dc, store.Table);
}

bool UsesSource(std::uint8_t rop) {
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}
bool UsesDest(std::uint8_t rop) {
    return ((rop >> 1) & 0x55) != (rop & 0x55);
}

// Raw values of a source row: bits, indices or colours, as the store holds them.
void FetchRow(const PixelStore& store, int y, const int* xs, int n, std::uint32_t* out) {
    const std::uint8_t* row = store.Row(y);
    switch (store.BitsPerPixel) {
        case 1:
            for (int i = 0; i < n; ++i) out[i] = (row[xs[i] >> 3] >> (7 - (xs[i] & 7))) & 1u;
            break;
        case 8:
            for (int i = 0; i < n; ++i) out[i] = row[xs[i]];
            break;
        case 24:
            for (int i = 0; i < n; ++i) {
                const std::uint8_t* p = row + 3 * xs[i];
                out[i] = RGBColor(p[0], p[1], p[2]);
            }
            break;
        default: {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(row);
            for (int i = 0; i < n; ++i) out[i] = pixels[xs[i]] & 0xFFFFFFu;
        }
    }
}

void ReadSpan(const PixelStore& store, int y, int x0, int n, std::uint32_t* out) {
    const std::uint8_t* row = store.Row(y);
    switch (store.BitsPerPixel) {
        case 1:
            for (int i = 0; i < n; ++i) out[i] = (row[(x0 + i) >> 3] >> (7 - ((x0 + i) & 7))) & 1u;
            break;
        case 8:
            for (int i = 0; i < n; ++i) out[i] = row[x0 + i];
            break;
        case 24:
            for (int i = 0; i < n; ++i) {
                const std::uint8_t* p = row + 3 * (x0 + i);
                out[i] = RGBColor(p[0], p[1], p[2]);
            }
            break;
        default: {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(row) + x0;
            for (int i = 0; i < n; ++i) out[i] = pixels[i] & 0xFFFFFFu;
        }
    }
}

void WriteSpan(const PixelStore& store, int y, int x0, int n, const std::uint32_t* in) {
    std::uint8_t* row = store.Row(y);
    switch (store.BitsPerPixel) {
        case 1:
            for (int i = 0; i < n; ++i) {
                const int x = x0 + i;
                const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
                row[x >> 3] = static_cast<std::uint8_t>((in[i] & 1u) != 0 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            }
            break;
        case 8:
            for (int i = 0; i < n; ++i) row[x0 + i] = static_cast<std::uint8_t>(in[i]);
            break;
        case 24:
            for (int i = 0; i < n; ++i) {
                std::uint8_t* p = row + 3 * (x0 + i);
                p[0] = RedOf(in[i]);
                p[1] = GreenOf(in[i]);
                p[2] = BlueOf(in[i]);
            }
            break;
        default: {
            auto* pixels = reinterpret_cast<std::uint32_t*>(row) + x0;
            for (int i = 0; i < n; ++i) pixels[i] = in[i] & 0xFFFFFFu;
        }
    }
}

// Maps colours to the nearest entry of a colour table, remembering recent answers.
class NearestCache {
public:
    NearestCache(const std::array<COLORREF, 256>& table, int size) : table_(table), size_(size) {}
    std::uint32_t operator()(COLORREF color) {
        if (keys_.empty()) {
            keys_.assign(kSlots, kEmpty);
            values_.assign(kSlots, 0);
        }
        const std::size_t slot = (color * 2654435761u >> 20) & (kSlots - 1);
        if (keys_[slot] != color) {
            keys_[slot] = color;
            values_[slot] = static_cast<std::uint8_t>(NearestIndex(table_, size_, color));
        }
        return values_[slot];
    }

private:
    static constexpr std::size_t kSlots = 4096;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // never a colour: the top byte is 0
    const std::array<COLORREF, 256>& table_;
    int size_;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint8_t> values_;
};

// Turns raw source values into destination values, by the conversion rules of
// Windows: mono -> colour gives the destination's text colour for 0 and background
// colour for 1; colour -> mono gives 1 where the colour is the source's background colour.
class SourceConverter {
public:
    SourceConverter(const PixelStore& source, const DCObject& sourceDC, const PixelStore& dest, const DCObject& destDC)
        : sourceBits_(source.BitsPerPixel),
          dest_(DomainOf(dest.BitsPerPixel)),
          sourceBk_(sourceDC.BkColor),
          nearest_(dest.Table, dest.TableSize) {
        if (sourceBits_ == 1) {
            const COLORREF colors[2] = {destDC.TextColor, destDC.BkColor};
            for (int i = 0; i < 2; ++i) {
                lut_[i] = dest_ == Domain::Color  ? colors[i]
                          : dest_ == Domain::Mono ? static_cast<std::uint32_t>(i)
                                                  : nearest_(colors[i]);
            }
        } else if (sourceBits_ == 8) {
            const bool sameTable = dest_ == Domain::Index && source.Table == dest.Table;
            for (int i = 0; i < 256; ++i) {
                const COLORREF c = source.Table[i];
                lut_[i] = dest_ == Domain::Color  ? c
                          : dest_ == Domain::Mono ? (c == sourceBk_ ? 1u : 0u)
                          : sameTable             ? static_cast<std::uint32_t>(i)
                                                  : nearest_(c);
            }
        }
    }

    void Convert(std::uint32_t* values, int n) {
        if (sourceBits_ == 1 || sourceBits_ == 8) {
            for (int i = 0; i < n; ++i) values[i] = lut_[values[i]];
        } else if (dest_ == Domain::Mono) {
            for (int i = 0; i < n; ++i) values[i] = values[i] == sourceBk_ ? 1u : 0u;
        } else if (dest_ == Domain::Index) {
            for (int i = 0; i < n; ++i) values[i] = nearest_(values[i]);
        }
    }

private:
    int sourceBits_;
    Domain dest_;
    COLORREF sourceBk_;
    NearestCache nearest_;
    std::uint32_t lut_[256] = {};
};

std::uint32_t Rop3(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((rop >> i) & 1) result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result;
}

void ApplyRop(std::uint8_t rop, std::uint32_t p, const std::uint32_t* s, const std::uint32_t* d, std::uint32_t* out,
              int n) {
    switch (rop) {
        case 0xCC:  // SRCCOPY
            std::copy_n(s, n, out);
            break;
        case 0xAA:  // leave the destination
            std::copy_n(d, n, out);
            break;
        case 0x88:  // SRCAND
            for (int i = 0; i < n; ++i) out[i] = s[i] & d[i];
            break;
        case 0xEE:  // SRCPAINT
            for (int i = 0; i < n; ++i) out[i] = s[i] | d[i];
            break;
        case 0x33:  // NOTSRCCOPY
            for (int i = 0; i < n; ++i) out[i] = ~s[i];
            break;
        case 0x66:  // SRCINVERT
            for (int i = 0; i < n; ++i) out[i] = s[i] ^ d[i];
            break;
        case 0xF0:  // PATCOPY
            std::fill_n(out, n, p);
            break;
        default:
            for (int i = 0; i < n; ++i) out[i] = Rop3(rop, p, s[i], d[i]);
    }
}

std::uint32_t PatternValue(const PixelStore& dest, COLORREF color) {
    switch (DomainOf(dest.BitsPerPixel)) {
        case Domain::Mono:
            return RedOf(color) + GreenOf(color) + BlueOf(color) >= 384 ? 1u : 0u;
        case Domain::Index:
            return static_cast<std::uint32_t>(NearestIndex(dest.Table, dest.TableSize, color));
        default:
            return color & 0xFFFFFFu;
    }
}

// The nearest source pixel: start + offset * sourceSize / destSize.
std::int64_t SourceCoordinate(int start, std::int64_t offset, int sourceSize, int destSize) {
    return start + offset * sourceSize / destSize;
}

bool CanCopyRows(const PixelStore& source, const PixelStore& dest) {
    if (source.BitsPerPixel != dest.BitsPerPixel) return false;
    if (dest.BitsPerPixel == 24 || dest.BitsPerPixel == 32) return true;
    return dest.BitsPerPixel == 8 && source.Table == dest.Table;
}

// The columns [first, last) of a row of n destination pixels whose mask column
// (mask0 + i) lies inside the mask; outside it the mask counts as 0.
struct MaskSpan {
    int First = 0;
    int Last = 0;
};
MaskSpan InsideMask(std::int64_t mask0, int n, int maskWidth) {
    const std::int64_t first = std::clamp<std::int64_t>(-mask0, 0, n);
    const std::int64_t last = std::clamp<std::int64_t>(maskWidth - mask0, first, n);
    return MaskSpan{static_cast<int>(first), static_cast<int>(last)};
}

std::atomic<bool> fastPaths{true};

// The painter's own case, unscaled: 8-bit indices through a colour lookup into 32-bit
// colours, where the mask bit is 0 (MaskBlt with "leave the destination" over "source
// copy"); without a mask, every pixel. The rectangle is clipped once by the caller.
void CopyIndexedRow(const std::uint8_t* source, std::uint32_t* dest, int n, const std::uint32_t* lut) {
    for (int i = 0; i < n; ++i) dest[i] = lut[source[i]];
}

void MaskedIndexedRow(const std::uint8_t* source, std::uint32_t* dest, int n, const std::uint32_t* lut,
                      const std::uint8_t* maskRow, std::int64_t mask0, int maskWidth) {
    const MaskSpan inside = InsideMask(mask0, n, maskWidth);
    CopyIndexedRow(source, dest, inside.First, lut);
    int i = inside.First;
    auto bitAt = [&](int at) {
        const std::int64_t mx = mask0 + at;
        return (maskRow[mx >> 3] >> (7 - (mx & 7))) & 1u;
    };
    // Bit by bit up to a whole mask byte, then eight pixels at a time.
    while (i < inside.Last && ((mask0 + i) & 7) != 0) {
        if (bitAt(i) == 0) dest[i] = lut[source[i]];
        ++i;
    }
    while (i + 8 <= inside.Last) {
        const std::uint8_t bits = maskRow[(mask0 + i) >> 3];
        if (bits == 0) {
            CopyIndexedRow(source + i, dest + i, 8, lut);
        } else if (bits != 0xFF) {
            // Mixed: a select per pixel rather than a branch the predictor cannot learn.
#if WINTRELOR_SSE2
            // Four pixels to a select, the byte's bits spread into lanes by one compare.
            // On compose_bench (the 25 pictures, callgrind) the masked draw went from
            // 21,100 to 17,400 instructions a frame.
            const __m128i spread = _mm_set1_epi32(bits);
            for (int k = 0; k < 8; k += 4) {
                const __m128i place = k == 0 ? _mm_setr_epi32(0x80, 0x40, 0x20, 0x10) : _mm_setr_epi32(8, 4, 2, 1);
                const __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(spread, place), place);
                const __m128i colors =
                    _mm_setr_epi32(static_cast<int>(lut[source[i + k]]), static_cast<int>(lut[source[i + k + 1]]),
                                   static_cast<int>(lut[source[i + k + 2]]), static_cast<int>(lut[source[i + k + 3]]));
                auto* to = reinterpret_cast<__m128i*>(dest + i + k);
                const __m128i old = _mm_loadu_si128(to);
                _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, colors)));
            }
#else
            for (int k = 0; k < 8; ++k) {
                const std::uint32_t keep = 0u - ((bits >> (7 - k)) & 1u);
                dest[i + k] = (dest[i + k] & keep) | (lut[source[i + k]] & ~keep);
            }
#endif
        }
        i += 8;
    }
    while (i < inside.Last) {
        if (bitAt(i) == 0) dest[i] = lut[source[i]];
        ++i;
    }
    CopyIndexedRow(source + inside.Last, dest + inside.Last, n - inside.Last, lut);
}

}  // namespace

void SetBlitFastPaths(bool enabled) {
    fastPaths.store(enabled);
}

namespace {

// One blit as its steps see it: the request resolved to its stores and raster
// operations, then clipped to the destination and to the source's columns.
struct BlitPlan {
    explicit BlitPlan(const BlitRequest& request)
        : Request(request),
          Fore(static_cast<std::uint8_t>(request.Rop4 >> 16)),
          Back(static_cast<std::uint8_t>(request.Rop4 >> 24)),
          NeedSource(UsesSource(Fore) || UsesSource(Back)),
          NeedDest(UsesDest(Fore) || UsesDest(Back)) {}

    const BlitRequest& Request;
    const std::uint8_t Fore;
    const std::uint8_t Back;
    const bool NeedSource;
    const bool NeedDest;
    DCObject* DestDC = nullptr;
    DCObject* SourceDC = nullptr;  // only when the operations use the source
    const BitmapObject* Mask = nullptr;
    PixelStore Dest;
    PixelStore Source;
    // The request's origin in destination pixels, and the part of it to write.
    std::int64_t PX = 0;
    std::int64_t PY = 0;
    TRect Area;
    // The destination columns [X0, X1) that have a source column. Unscaled, they move
    // together by UnscaledShift, and only the general rows need the list (Xs): the
    // fast paths skip making it.
    int X0 = 0;
    int X1 = 0;
    std::vector<int> Xs;
    std::int64_t UnscaledShift = 0;
    bool UnscaledColumns = false;
    int FirstSourceX = 0;
    std::uint32_t Pattern = 0;  // the brush as a destination value
    std::vector<std::uint8_t> Snapshot;

    int Columns() const { return X1 - X0; }
    bool Unscaled() const { return Request.SW == Request.W && Request.SH == Request.H; }
};

// What a step answers when the blit ends there: its result. Empty: go on.
using Finished = std::optional<bool>;

// The device contexts, the mask and the stores behind them.
Finished ResolveStores(Registry& registry, BlitPlan& plan) {
    const BlitRequest& request = plan.Request;
    plan.DestDC = registry.Get<DCObject>(request.Dest);
    if (plan.DestDC == nullptr) {
        SetLastError(6);
        return false;
    }
    if (request.W == 0 || request.H == 0) return true;
    if (request.Mask != 0) {
        plan.Mask = registry.Get<BitmapObject>(request.Mask);
        if (plan.Mask == nullptr || plan.Mask->BitsPerPixel != 1) return false;
    }
    StoreOf(registry, *plan.DestDC, plan.Dest);
    if (plan.NeedSource) {
        plan.SourceDC = registry.Get<DCObject>(request.Source);
        if (plan.SourceDC == nullptr || request.SW <= 0 || request.SH <= 0) return false;
        StoreOf(registry, *plan.SourceDC, plan.Source);
    }
    return std::nullopt;
}

// The destination rectangle in pixel coordinates, clipped.
Finished ClipToDest(BlitPlan& plan) {
    const BlitRequest& request = plan.Request;
    const PixelStore& dest = plan.Dest;
    if (dest.Bits == nullptr) return true;
    plan.PX = std::int64_t{request.X} + dest.OffsetX;
    plan.PY = std::int64_t{request.Y} + dest.OffsetY;
    const std::int64_t left = std::max<std::int64_t>(plan.PX, dest.Clip.Left);
    const std::int64_t top = std::max<std::int64_t>(plan.PY, dest.Clip.Top);
    const std::int64_t right = std::min<std::int64_t>(plan.PX + request.W, dest.Clip.Right);
    const std::int64_t bottom = std::min<std::int64_t>(plan.PY + request.H, dest.Clip.Bottom);
    if (left >= right || top >= bottom) return true;
    // Inside the clip, so every edge fits an int.
    plan.Area = TRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    plan.X0 = plan.Area.Left;
    plan.X1 = plan.Area.Right;
    return std::nullopt;
}

// The destination columns whose source column lies inside the source.
Finished ClipToSourceColumns(BlitPlan& plan) {
    if (!plan.NeedSource) return std::nullopt;
    const BlitRequest& request = plan.Request;
    const PixelStore& source = plan.Source;
    if (source.Bits == nullptr) return true;
    // Source columns grow with the destination column, so the usable ones form one span.
    const auto sourceX = [&](int x) {
        return SourceCoordinate(request.SX, x - plan.PX, request.SW, request.W) + source.OffsetX;
    };
    int& x0 = plan.X0;
    int& x1 = plan.X1;
    if (request.SW == request.W) {
        // Unscaled: the source column is the destination's moved by a constant.
        const std::int64_t shift = request.SX - plan.PX + source.OffsetX;
        x0 = static_cast<int>(std::clamp<std::int64_t>(-shift, x0, x1));
        x1 = static_cast<int>(std::clamp<std::int64_t>(source.Width - shift, x0, x1));
        if (x0 >= x1) return true;
        plan.UnscaledShift = shift;
        plan.UnscaledColumns = true;
        plan.FirstSourceX = static_cast<int>(x0 + shift);
        return std::nullopt;
    }
    while (x0 < x1 && (sourceX(x0) < 0 || sourceX(x0) >= source.Width)) ++x0;
    while (x1 > x0 && (sourceX(x1 - 1) < 0 || sourceX(x1 - 1) >= source.Width)) --x1;
    if (x0 >= x1) return true;
    plan.Xs.resize(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) plan.Xs[static_cast<std::size_t>(x - x0)] = static_cast<int>(sourceX(x));
    plan.FirstSourceX = plan.Xs[0];
    return std::nullopt;
}

// A blit within one store reads from a snapshot, so rows written early are not read
// again; and the brush becomes a destination value.
void PrepareInputs(Registry& registry, BlitPlan& plan) {
    if (plan.NeedSource && plan.Source.Bits == plan.Dest.Bits) {
        const PixelStore& source = plan.Source;
        plan.Snapshot.assign(source.Bits, source.Bits + static_cast<std::size_t>(source.Stride) * source.Height);
        plan.Source.Bits = plan.Snapshot.data();
    }
    COLORREF patternColor = plan.Request.Pattern;
    if (!plan.Request.HasPattern) {
        const auto* brush = registry.Get<BrushObject>(plan.DestDC->Brush);
        patternColor = brush != nullptr ? brush->Color : 0xFFFFFFu;
    }
    plan.Pattern = PatternValue(plan.Dest, patternColor);
}

// Unscaled 8-bit source onto a 32-bit destination, copied or masked over the
// destination: one pass per row with a colour lookup, no row buffers.
bool IsIndexedOnColor(const BlitPlan& plan) {
    const bool indexedOnColor =
        plan.NeedSource && plan.Unscaled() && plan.Source.BitsPerPixel == 8 && plan.Dest.BitsPerPixel == 32;
    const bool copy = indexedOnColor && plan.Mask == nullptr && plan.Fore == 0xCC;
    const bool masked = indexedOnColor && plan.Mask != nullptr && plan.Fore == 0xAA && plan.Back == 0xCC;
    return (copy || masked) && fastPaths.load(std::memory_order_relaxed);
}

void BlitIndexedOnColor(const BlitPlan& plan) {
    const BlitRequest& request = plan.Request;
    const PixelStore& source = plan.Source;
    const TRect& area = plan.Area;
    const BitmapObject* mask = plan.Mask;
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) lut[i] = source.Table[static_cast<std::size_t>(i)] & 0xFFFFFFu;
    // Unscaled, the source row and column move with the destination's.
    const std::int64_t sourceTop = request.SY + (area.Top - plan.PY) + source.OffsetY;
    const int yFirst = static_cast<int>(std::clamp<std::int64_t>(area.Top - sourceTop, area.Top, area.Bottom));
    const int yLast =
        static_cast<int>(std::clamp<std::int64_t>(area.Top - sourceTop + source.Height, yFirst, area.Bottom));
    const std::int64_t mask0 = mask != nullptr ? request.MX + (plan.X0 - plan.PX) : 0;
    for (int y = yFirst; y < yLast; ++y) {
        const std::uint8_t* from = source.Row(static_cast<int>(sourceTop + (y - area.Top))) + plan.FirstSourceX;
        auto* to = reinterpret_cast<std::uint32_t*>(plan.Dest.Row(y)) + plan.X0;
        const std::int64_t my = request.MY + (y - plan.PY);
        if (mask == nullptr || my < 0 || my >= mask->Height) {
            CopyIndexedRow(from, to, plan.Columns(), lut);
        } else {
            MaskedIndexedRow(from, to, plan.Columns(), lut,
                             mask->Bits.data() + static_cast<std::size_t>(my) * mask->Stride, mask0, mask->Width);
        }
    }
}

// A solid fill of a 32-bit store (a new bitmap, a cleared area): rows of one value.
bool IsSolidFill(const BlitPlan& plan) {
    return !plan.NeedSource && !plan.NeedDest && plan.Mask == nullptr && plan.Fore == 0xF0 &&
           plan.Dest.BitsPerPixel == 32 && fastPaths.load(std::memory_order_relaxed);
}

void BlitSolidFill(const BlitPlan& plan) {
    const std::uint32_t value = plan.Pattern & DomainMask(DomainOf(plan.Dest.BitsPerPixel));
    const std::uint64_t pair = value | (std::uint64_t{value} << 32);
    const int n = plan.Columns();
    for (int y = plan.Area.Top; y < plan.Area.Bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(plan.Dest.Row(y)) + plan.X0;
        // Two pixels to a store.
        int x = 0;
        for (; x + 2 <= n; x += 2) std::memcpy(row + x, &pair, sizeof pair);
        if (x < n) row[x] = value;
    }
}

// Rows of the same format copied as they stand.
bool IsPlainCopy(const BlitPlan& plan) {
    return plan.NeedSource && plan.Mask == nullptr && plan.Fore == 0xCC && plan.Request.SW == plan.Request.W &&
           CanCopyRows(plan.Source, plan.Dest);
}

// The source row of destination row y, or none outside the source.
std::optional<int> SourceRowOf(const BlitPlan& plan, int y) {
    if (!plan.NeedSource) return 0;
    const std::int64_t sourceY =
        SourceCoordinate(plan.Request.SY, y - plan.PY, plan.Request.SH, plan.Request.H) + plan.Source.OffsetY;
    if (sourceY < 0 || sourceY >= plan.Source.Height) return std::nullopt;
    return static_cast<int>(sourceY);
}

void BlitPlainCopy(const BlitPlan& plan) {
    const int bytesPerPixel = plan.Dest.BitsPerPixel / 8;
    for (int y = plan.Area.Top; y < plan.Area.Bottom; ++y) {
        const std::optional<int> sourceY = SourceRowOf(plan, y);
        if (!sourceY) continue;
        std::memcpy(plan.Dest.Row(y) + static_cast<std::size_t>(plan.X0) * bytesPerPixel,
                    plan.Source.Row(*sourceY) + static_cast<std::size_t>(plan.FirstSourceX) * bytesPerPixel,
                    static_cast<std::size_t>(plan.Columns()) * bytesPerPixel);
    }
}

// Mask bit 1 keeps the foreground operation's result (out), 0 takes the background
// one (outBack). Outside the mask the bit counts as 0; the span inside it is found
// once per row.
void ApplyMaskRow(const BlitPlan& plan, int y, std::vector<std::uint32_t>& out,
                  const std::vector<std::uint32_t>& outBack) {
    const BitmapObject& mask = *plan.Mask;
    const std::int64_t my = plan.Request.MY + (y - plan.PY);
    const std::int64_t mask0 = plan.Request.MX + (plan.X0 - plan.PX);
    const int n = plan.Columns();
    const MaskSpan inside = my >= 0 && my < mask.Height ? InsideMask(mask0, n, mask.Width) : MaskSpan{0, 0};
    const std::uint8_t* maskRow =
        inside.First < inside.Last
            ? mask.Bits.data() + static_cast<std::size_t>(my) * static_cast<std::size_t>(mask.Stride)
            : nullptr;
    std::copy_n(outBack.data(), inside.First, out.data());
    for (int i = inside.First; i < inside.Last; ++i) {
        const std::int64_t mx = mask0 + i;
        if (((maskRow[mx >> 3] >> (7 - (mx & 7))) & 1) == 0)
            out[static_cast<std::size_t>(i)] = outBack[static_cast<std::size_t>(i)];
    }
    std::copy(outBack.begin() + inside.Last, outBack.end(), out.begin() + inside.Last);
}

// Every other blit, a row at a time in value buffers: source values fetched and
// converted, the destination read, the operations applied, the mask chosen by.
void BlitGeneralRows(BlitPlan& plan) {
    const int n = plan.Columns();
    if (plan.UnscaledColumns) {
        plan.Xs.resize(static_cast<std::size_t>(n));
        for (int x = plan.X0; x < plan.X1; ++x)
            plan.Xs[static_cast<std::size_t>(x - plan.X0)] = static_cast<int>(x + plan.UnscaledShift);
    }
    const auto rowValues = static_cast<std::size_t>(n);
    std::vector<std::uint32_t> s(rowValues), d(rowValues), out(rowValues), outBack;
    if (plan.Mask != nullptr) outBack.resize(rowValues);
    std::optional<SourceConverter> converter;
    if (plan.NeedSource) converter.emplace(plan.Source, *plan.SourceDC, plan.Dest, *plan.DestDC);
    const std::uint32_t valueMask = DomainMask(DomainOf(plan.Dest.BitsPerPixel));
    for (int y = plan.Area.Top; y < plan.Area.Bottom; ++y) {
        const std::optional<int> sourceY = SourceRowOf(plan, y);
        if (!sourceY) continue;
        if (plan.NeedSource) {
            FetchRow(plan.Source, *sourceY, plan.Xs.data(), n, s.data());
            converter->Convert(s.data(), n);
        }
        if (plan.NeedDest) ReadSpan(plan.Dest, y, plan.X0, n, d.data());
        ApplyRop(plan.Fore, plan.Pattern, s.data(), d.data(), out.data(), n);
        if (plan.Mask != nullptr) {
            ApplyRop(plan.Back, plan.Pattern, s.data(), d.data(), outBack.data(), n);
            ApplyMaskRow(plan, y, out, outBack);
        }
        for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] &= valueMask;
        WriteSpan(plan.Dest, y, plan.X0, n, out.data());
    }
}

}  // namespace

bool Blit(Registry& registry, const BlitRequest& request) {
    if (request.W < 0 || request.H < 0) return false;
    BlitPlan plan(request);
    if (const Finished done = ResolveStores(registry, plan)) return *done;
    if (const Finished done = ClipToDest(plan)) return *done;
    if (const Finished done = ClipToSourceColumns(plan)) return *done;
    PrepareInputs(registry, plan);
    if (IsIndexedOnColor(plan))
        BlitIndexedOnColor(plan);
    else if (IsSolidFill(plan))
        BlitSolidFill(plan);
    else if (IsPlainCopy(plan))
        BlitPlainCopy(plan);
    else
        BlitGeneralRows(plan);
    return true;
}

}  // namespace gdi
