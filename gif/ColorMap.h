// Colour maps: a colour table of up to 256 RGB entries, global to the picture or
// local to one frame. A map tells its owner when it changes, so caches built from
// it are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/GIFError.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

class TGIFHeader;
class TGIFSubImage;

struct TGIFColor {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};
TGIFColor ColorToTriple(COLORREF color);
COLORREF TripleToColor(const TGIFColor& triple);

// How often each index value occurs in the frames that use a map.
using TGIFUsageCounts = std::array<std::uint64_t, 256>;
// For each old index value, the new one.
using TGIFColorTranslation = std::array<std::uint8_t, 256>;

class TGIFColorMap : public TPersistent {
public:
    ~TGIFColorMap() override;
    const char* ClassName() const override { return "TGIFColorMap"; }

    void ClearColors();
    void EnsureCapacity(int n);
    void ReadTable(TStream& stream, int n);
    void WriteTable(TStream& stream) const;
    int IndexOfColor(COLORREF color) const;
    int AppendColor(COLORREF color);
    int AppendColorUnique(COLORREF color);
    void DeleteColor(int index);
    COLORREF ColorAt(int index);
    int TableBits() const { return BitsForColors(ColorCount); }
    void CopyFrom(const TPersistent* source) override;
    void ImportSystemPalette(HPALETTE palette);
    // Nothing in the program calls these two (ImportQuads serves only ImportBitmapColors).
    void ImportQuads(const RGBQUAD* entries, int n);
    void ImportBitmapColors(HDC dc);
    HPALETTE ExportSystemPalette() const;

    virtual void ReportWarning(std::uint8_t severity, const std::string& message) = 0;
    // Adds to counts how often each index occurs in the frames whose effective map
    // this is (the global map: every such frame of the picture; a local map: its frame).
    virtual void CountUsage(TGIFUsageCounts& counts) = 0;
    // Rewrites those frames' indices, and their transparent index, through translation.
    virtual void RemapPixels(const TGIFColorTranslation& translation) = 0;
    // Orders the entries by decreasing use, ties in their old order, and remaps the
    // pixels to match; answers whether it sorted.
    virtual bool SortByUsage() = 0;
    virtual void NotifyChanged() = 0;

    int Count() const { return ColorCount; }
    int Capacity() const { return TripleCapacity; }
    const TGIFColor* Data() const { return Triples.data(); }
    // Set only by SortByUsage; copying carries it over, every other change clears it.
    bool IsSortedByUse() const { return SortedByUse; }

protected:
    TGIFColorMap() = default;
    // Call from the most derived destructor: ClearColors, then NotifyChanged.
    void ReleaseOnDestroy();
    void ReorderByUsage();
    // A remap changes what the entries' order was measured on.
    void ForgetSortedByUse() { SortedByUse = false; }

private:
    // Storage: Triples.size() == TripleCapacity.
    std::vector<TGIFColor> Triples;
    int ColorCount = 0;
    int TripleCapacity = 0;
    bool SortedByUse = false;
};

class TGIFGlobalColorMap final : public TGIFColorMap {
public:
    explicit TGIFGlobalColorMap(TGIFHeader* owner) : OwnerHeader(owner) {}
    ~TGIFGlobalColorMap() override;
    const char* ClassName() const override { return "TGIFGlobalColorMap"; }
    void ReportWarning(std::uint8_t severity, const std::string& message) override;
    void CountUsage(TGIFUsageCounts& counts) override;
    void RemapPixels(const TGIFColorTranslation& translation) override;
    bool SortByUsage() override;
    void NotifyChanged() override;
    TGIFHeader* OwnerHeader;
};

class TGIFLocalColorMap final : public TGIFColorMap {
public:
    explicit TGIFLocalColorMap(TGIFSubImage* owner) : OwnerFrame(owner) {}
    ~TGIFLocalColorMap() override;
    const char* ClassName() const override { return "TGIFLocalColorMap"; }
    void ReportWarning(std::uint8_t severity, const std::string& message) override;
    void CountUsage(TGIFUsageCounts& counts) override;
    void RemapPixels(const TGIFColorTranslation& translation) override;
    bool SortByUsage() override;
    void NotifyChanged() override;
    TGIFSubImage* OwnerFrame;
};
