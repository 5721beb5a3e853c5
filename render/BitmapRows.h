// Device-independent bitmaps for the renderer: a frame's rows are written into a
// plain-memory DIB and handed to a platform bitmap in one BMP load. Also the unit
// routines around them: the web palette, palette-to-colour-table conversion, the
// check of graphics results and row-size arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

// Row access to a bitmap's pixels in one pixel format.
class TDIB {
public:
    TDIB(TBitmap* bitmap, TPixelFormat format) : TargetBitmap(bitmap), DIBFormat(format) {}
    virtual ~TDIB() noexcept(false) = default;  // the writer commits its pixels on destruction
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    // Address of the first byte of row `row`; row 0 is the top row.
    virtual std::uint8_t* RowAddress(int row) = 0;

    TBitmap* TargetBitmap;  // not owned
    TPixelFormat DIBFormat;
};

// Reads an existing bitmap, converted to the asked format.
class TDIBReader : public TDIB {
public:
    TDIBReader(TBitmap* bitmap, TPixelFormat format);
    std::uint8_t* RowAddress(int row) override;
};

// Builds a new bitmap's pixels (8 or 24 bits per pixel) in memory and hands them to
// the target bitmap when it is destroyed.
class TDIBWriter : public TDIB {
public:
    // GIFException "Unsupported PixelFormat" unless pf8bit or pf24bit; then
    // "Invalid image dimensions" for a zero (or negative) width or a zero height.
    TDIBWriter(TBitmap* bitmap, TPixelFormat format, int width, int height, HPALETTE palette);
    // Commits the pixels into the target bitmap, then drops the DIB. A failing commit
    // is raised, unless the writer is being destroyed by another error on its way out.
    ~TDIBWriter() noexcept(false) override;

    std::uint8_t* RowAddress(int row) override;
    // From one row's address to the next one's (negative for bottom-up rows).
    std::ptrdiff_t RowStep();
    void EnsureDIB();
    void BuildDIB();
    void DropDIB();
    void CommitDIB();

    std::unique_ptr<std::uint8_t[]> InfoBlock;
    std::unique_ptr<std::uint8_t[]> PixelBlock;
    std::uint32_t InfoBlockSize = 0;
    std::uint32_t PixelBlockSize = 0;
    HPALETTE SourcePalette;  // not owned
    std::int32_t DIBHeight;
    std::int32_t DIBWidth;

private:
    int uncaughtAtCreation_ = std::uncaught_exceptions();
    // Where the rows of the built DIB lie, taken from its header once: the top row and the
    // step from one row to the next (negative for bottom-up rows).
    std::uint8_t* topRow_ = nullptr;
    std::ptrdiff_t rowStep_ = 0;
    std::int32_t rowCount_ = 0;
};

// A new 216-entry palette: entry 36 r + 6 g + b is (51 r, 51 g, 51 b). The caller owns it.
HPALETTE MakeWebPalette();
// Rewrites n entries of red, green, blue, flags in place as blue, green, red, 0.
void PaletteToQuads(void* entries, int n);
// The value unchanged when not 0; else EOutOfResources with the system's text for the
// thread's last error, or "Systemressourcen erschöpft.".
HGDIOBJ CheckGdiHandle(HGDIOBJ value);
// Bytes of a row of count pixels of `bits` bits, padded to `alignment` bits (a power of two).
int RowBytes(int count, int bits, int alignment);

TPixelFormat BitmapFormatOf(const TBitmap& bitmap);
void ForceBitmapFormat(TBitmap& bitmap, TPixelFormat format);
