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

bool Blit(Registry& registry, const BlitRequest& request) {
    if (request.W < 0 || request.H < 0) return false;
    DCObject* destDC = registry.Get<DCObject>(request.Dest);
    if (destDC == nullptr) {
        SetLastError(6);
        return false;
    }
    if (request.W == 0 || request.H == 0) return true;

    const auto fore = static_cast<std::uint8_t>(request.Rop4 >> 16);
    const auto back = static_cast<std::uint8_t>(request.Rop4 >> 24);
    const bool needSource = UsesSource(fore) || UsesSource(back);
    const bool needDest = UsesDest(fore) || UsesDest(back);

    const BitmapObject* mask = nullptr;
    if (request.Mask != 0) {
        mask = registry.Get<BitmapObject>(request.Mask);
        if (mask == nullptr || mask->BitsPerPixel != 1) return false;
    }

    PixelStore dest;
    StoreOf(registry, *destDC, dest);

    DCObject* sourceDC = nullptr;
    PixelStore source;
    if (needSource) {
        sourceDC = registry.Get<DCObject>(request.Source);
        if (sourceDC == nullptr || request.SW <= 0 || request.SH <= 0) return false;
        StoreOf(registry, *sourceDC, source);
    }

    // Destination rectangle in pixel coordinates, clipped.
    if (dest.Bits == nullptr) return true;
    const std::int64_t px64 = std::int64_t{request.X} + dest.OffsetX;
    const std::int64_t py64 = std::int64_t{request.Y} + dest.OffsetY;
    const std::int64_t left = std::max<std::int64_t>(px64, dest.Clip.Left);
    const std::int64_t top = std::max<std::int64_t>(py64, dest.Clip.Top);
    const std::int64_t right = std::min<std::int64_t>(px64 + request.W, dest.Clip.Right);
    const std::int64_t bottom = std::min<std::int64_t>(py64 + request.H, dest.Clip.Bottom);
    if (left >= right || top >= bottom) return true;
    // Inside the clip, so every edge fits an int.
    const TRect area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};

    int x0 = area.Left;
    int x1 = area.Right;
    // The source column of each destination column. Unscaled, they move together, and
    // only the general path below needs the list: the fast paths skip making it.
    std::vector<int> xs;
    std::int64_t unscaledShift = 0;
    bool unscaledColumns = false;
    if (needSource) {
        if (source.Bits == nullptr) return true;
        // Source columns grow with the destination column, so the usable ones form one span.
        const auto sourceX = [&](int x) {
            return SourceCoordinate(request.SX, x - px64, request.SW, request.W) + source.OffsetX;
        };
        if (request.SW == request.W) {
            // Unscaled: the source column is the destination's moved by a constant.
            const std::int64_t shift = request.SX - px64 + source.OffsetX;
            x0 = static_cast<int>(std::clamp<std::int64_t>(-shift, x0, x1));
            x1 = static_cast<int>(std::clamp<std::int64_t>(source.Width - shift, x0, x1));
            if (x0 >= x1) return true;
            unscaledShift = shift;
            unscaledColumns = true;
        } else {
            while (x0 < x1 && (sourceX(x0) < 0 || sourceX(x0) >= source.Width)) ++x0;
            while (x1 > x0 && (sourceX(x1 - 1) < 0 || sourceX(x1 - 1) >= source.Width)) --x1;
            if (x0 >= x1) return true;
            xs.resize(static_cast<std::size_t>(x1 - x0));
            for (int x = x0; x < x1; ++x) xs[static_cast<std::size_t>(x - x0)] = static_cast<int>(sourceX(x));
        }
    }
    const int n = x1 - x0;
    const int firstSourceX = unscaledColumns ? static_cast<int>(x0 + unscaledShift) : xs.empty() ? 0 : xs[0];

    // A blit within one store reads from a snapshot, so rows written early are not read again.
    std::vector<std::uint8_t> snapshot;
    if (needSource && source.Bits == dest.Bits) {
        snapshot.assign(source.Bits, source.Bits + static_cast<std::size_t>(source.Stride) * source.Height);
        source.Bits = snapshot.data();
    }

    const Domain domain = DomainOf(dest.BitsPerPixel);
    const std::uint32_t valueMask = DomainMask(domain);
    COLORREF patternColor = request.Pattern;
    if (!request.HasPattern) {
        const auto* brush = registry.Get<BrushObject>(destDC->Brush);
        patternColor = brush != nullptr ? brush->Color : 0xFFFFFFu;
    }
    const std::uint32_t pattern = PatternValue(dest, patternColor);

    // Unscaled 8-bit source onto a 32-bit destination, copied or masked over the
    // destination: one pass per row with a colour lookup, no row buffers.
    const bool unscaled = request.SW == request.W && request.SH == request.H;
    const bool indexedOnColor = needSource && unscaled && source.BitsPerPixel == 8 && dest.BitsPerPixel == 32;
    const bool fastCopy = indexedOnColor && mask == nullptr && fore == 0xCC;
    const bool fastMasked = indexedOnColor && mask != nullptr && fore == 0xAA && back == 0xCC;
    if ((fastCopy || fastMasked) && fastPaths.load(std::memory_order_relaxed)) {
        std::uint32_t lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = source.Table[static_cast<std::size_t>(i)] & 0xFFFFFFu;
        // Unscaled, the source row and column move with the destination's.
        const std::int64_t sourceTop = request.SY + (area.Top - py64) + source.OffsetY;
        const int yFirst = static_cast<int>(std::clamp<std::int64_t>(area.Top - sourceTop, area.Top, area.Bottom));
        const int yLast =
            static_cast<int>(std::clamp<std::int64_t>(area.Top - sourceTop + source.Height, yFirst, area.Bottom));
        const std::int64_t mask0 = mask != nullptr ? request.MX + (x0 - px64) : 0;
        for (int y = yFirst; y < yLast; ++y) {
            const std::uint8_t* from = source.Row(static_cast<int>(sourceTop + (y - area.Top))) + firstSourceX;
            auto* to = reinterpret_cast<std::uint32_t*>(dest.Row(y)) + x0;
            const std::int64_t my = request.MY + (y - py64);
            if (mask == nullptr || my < 0 || my >= mask->Height) {
                CopyIndexedRow(from, to, n, lut);
            } else {
                MaskedIndexedRow(from, to, n, lut, mask->Bits.data() + static_cast<std::size_t>(my) * mask->Stride,
                                 mask0, mask->Width);
            }
        }
        return true;
    }

    // A solid fill of a 32-bit store (a new bitmap, a cleared area): rows of one value.
    if (!needSource && !needDest && mask == nullptr && fore == 0xF0 && dest.BitsPerPixel == 32 &&
        fastPaths.load(std::memory_order_relaxed)) {
        const std::uint32_t value = pattern & valueMask;
        const std::uint64_t pair = value | (std::uint64_t{value} << 32);
        for (int y = area.Top; y < area.Bottom; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(dest.Row(y)) + x0;
            // Two pixels to a store.
            int x = 0;
            for (; x + 2 <= n; x += 2) std::memcpy(row + x, &pair, sizeof pair);
            if (x < n) row[x] = value;
        }
        return true;
    }

    const bool plainCopy =
        needSource && mask == nullptr && fore == 0xCC && request.SW == request.W && CanCopyRows(source, dest);
    if (unscaledColumns && !plainCopy) {
        xs.resize(static_cast<std::size_t>(n));
        for (int x = x0; x < x1; ++x) xs[static_cast<std::size_t>(x - x0)] = static_cast<int>(x + unscaledShift);
    }
    // Row buffers only where rows are worked on value by value.
    const std::size_t rowValues = plainCopy ? 0 : static_cast<std::size_t>(n);
    std::vector<std::uint32_t> s(rowValues), d(rowValues), out(rowValues), outBack;
    if (mask != nullptr) outBack.resize(rowValues);
    std::optional<SourceConverter> converter;
    if (needSource && !plainCopy) converter.emplace(source, *sourceDC, dest, *destDC);

    for (int y = area.Top; y < area.Bottom; ++y) {
        std::int64_t sourceY = 0;
        if (needSource) {
            sourceY = SourceCoordinate(request.SY, y - py64, request.SH, request.H) + source.OffsetY;
            if (sourceY < 0 || sourceY >= source.Height) continue;
        }
        if (plainCopy) {
            const int bytesPerPixel = dest.BitsPerPixel / 8;
            std::memcpy(dest.Row(y) + static_cast<std::size_t>(x0) * bytesPerPixel,
                        source.Row(static_cast<int>(sourceY)) + static_cast<std::size_t>(firstSourceX) * bytesPerPixel,
                        static_cast<std::size_t>(n) * bytesPerPixel);
            continue;
        }
        if (needSource) {
            FetchRow(source, static_cast<int>(sourceY), xs.data(), n, s.data());
            converter->Convert(s.data(), n);
        }
        if (needDest) ReadSpan(dest, y, x0, n, d.data());
        ApplyRop(fore, pattern, s.data(), d.data(), out.data(), n);
        if (mask != nullptr) {
            // Mask bit 1 keeps the foreground operation's result, 0 takes the background one.
            ApplyRop(back, pattern, s.data(), d.data(), outBack.data(), n);
            // Outside the mask the bit counts as 0; the span inside it is found once per row.
            const std::int64_t my = request.MY + (y - py64);
            const std::int64_t mask0 = request.MX + (x0 - px64);
            const MaskSpan inside = my >= 0 && my < mask->Height ? InsideMask(mask0, n, mask->Width) : MaskSpan{0, 0};
            const std::uint8_t* maskRow =
                inside.First < inside.Last
                    ? mask->Bits.data() + static_cast<std::size_t>(my) * static_cast<std::size_t>(mask->Stride)
                    : nullptr;
            std::copy_n(outBack.data(), inside.First, out.data());
            for (int i = inside.First; i < inside.Last; ++i) {
                const std::int64_t mx = mask0 + i;
                if (((maskRow[mx >> 3] >> (7 - (mx & 7))) & 1) == 0)
                    out[static_cast<std::size_t>(i)] = outBack[static_cast<std::size_t>(i)];
            }
            std::copy(outBack.begin() + inside.Last, outBack.end(), out.begin() + inside.Last);
        }
        for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] &= valueMask;
        WriteSpan(dest, y, x0, n, out.data());
    }
    return true;
}

}  // namespace gdi
