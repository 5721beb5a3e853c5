#include "render/BitmapRows.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/Stream.h"
#include "platform/vcl/BmpFile.h"
#include "render/Render.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 40;
constexpr std::uint32_t kColorTableBytes = 256 * 4;
// Larger pixel blocks are refused as out of memory: the commit needs them once more.
constexpr std::uint64_t kMaxPixelBlockBytes = std::uint64_t{512} << 20;

std::int32_t Get32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(LoadU32(p));
}

int BitsOf(TPixelFormat format) {
    return format == TPixelFormat::pf8bit ? 8 : 24;
}

// The DIB row stride without the int result of RowBytes, which very wide rows would overflow.
std::uint64_t Stride(std::int32_t width, int bits) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) * static_cast<std::uint64_t>(bits) + 31) /
           32 * 4;
}

}  // namespace

// --- TDIBReader ----------------------------------------------------------------

TDIBReader::TDIBReader(TBitmap* bitmap, TPixelFormat format) : TDIB(bitmap, format) {
    ForceBitmapFormat(*bitmap, format);
}

std::uint8_t* TDIBReader::RowAddress(int row) {
    return TargetBitmap->ScanLine(row);
}

// --- TDIBWriter ----------------------------------------------------------------

TDIBWriter::TDIBWriter(TBitmap* bitmap, TPixelFormat format, int width, int height, HPALETTE palette)
    : TDIB(bitmap, format), SourcePalette(palette), DIBHeight(height), DIBWidth(width) {
    if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit) RaiseGIFError("Unsupported PixelFormat");
    // A negative width has no meaning in a DIB and would make the row size negative.
    if (width <= 0 || height == 0) RaiseGIFError("Invalid image dimensions");
}

TDIBWriter::~TDIBWriter() noexcept(false) {
    if (std::uncaught_exceptions() > uncaughtAtCreation_) {
        // Another error is already on its way; the target bitmap is being given up.
        try {
            CommitDIB();
        } catch (...) {
        }
        DropDIB();
        return;
    }
    struct DropOnExit {
        TDIBWriter& Writer;
        ~DropOnExit() { Writer.DropDIB(); }
    } drop{*this};
    CommitDIB();
}

std::uint8_t* TDIBWriter::RowAddress(int row) {
    EnsureDIB();
    if (!PixelBlock) RaiseGIFError("Image has no DIB");
    if (row < 0 || row >= rowCount_) throw EInvalidGraphicOperation("Bereichsüberschreitung bei Zeilenindex");
    // Drawing here is synchronous, so no pending drawing needs flushing before rows are handed out.
    return topRow_ + static_cast<std::ptrdiff_t>(row) * rowStep_;
}

std::ptrdiff_t TDIBWriter::RowStep() {
    EnsureDIB();
    return rowStep_;
}

void TDIBWriter::EnsureDIB() {
    if (!PixelBlock) BuildDIB();
}

void TDIBWriter::BuildDIB() {
    DropDIB();
    try {
        const int bits = BitsOf(DIBFormat);
        InfoBlockSize = bits == 8 ? kHeaderBytes + kColorTableBytes : kHeaderBytes;
        InfoBlock = std::make_unique<std::uint8_t[]>(InfoBlockSize);  // zeroed: resolution fields stay 0
        std::uint8_t* header = InfoBlock.get();
        StoreU32(header, kHeaderBytes);
        StoreU32(header + 4, static_cast<std::uint32_t>(DIBWidth));
        StoreU32(header + 8, static_cast<std::uint32_t>(DIBHeight));
        StoreU16(header + 12, 1);
        StoreU16(header + 14, static_cast<std::uint32_t>(bits));
        if (bits == 8) {
            std::uint16_t count = 0;
            if (SourcePalette == 0 || GetObjectA(SourcePalette, sizeof count, &count) == 0) count = 0;
            // The table holds 256 entries; a larger palette is cut off there.
            const std::uint32_t n = count > 256 ? 256 : count;
            if (n > 0) {
                const std::uint32_t copied =
                    GetPaletteEntries(SourcePalette, 0, n, reinterpret_cast<PALETTEENTRY*>(header + kHeaderBytes));
                PaletteToQuads(header + kHeaderBytes, static_cast<int>(copied));
            }
            StoreU32(header + 32, 256);
            StoreU32(header + 36, n);
        }

        const std::uint64_t size =
            Stride(DIBWidth, bits) * static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(DIBHeight)));
        std::uint8_t* pixels = size <= kMaxPixelBlockBytes ? new (std::nothrow) std::uint8_t[size] : nullptr;
        if (pixels == nullptr) throw EOutOfMemory("Failed to allocate memory for GIF DIB");
        PixelBlock.reset(pixels);
        PixelBlockSize = static_cast<std::uint32_t>(size);
        // Row 0 is the top row: the last one stored when the header height is positive.
        const std::int32_t headerHeight = Get32(header + 8);
        const auto stride = static_cast<std::ptrdiff_t>(Stride(Get32(header + 4), LoadU16(header + 14)));
        rowCount_ = headerHeight < 0 ? -headerHeight : headerHeight;
        topRow_ = headerHeight > 0 ? pixels + (rowCount_ - 1) * stride : pixels;
        rowStep_ = headerHeight > 0 ? -stride : stride;
    } catch (...) {
        DropDIB();
        throw;
    }
}

void TDIBWriter::DropDIB() {
    InfoBlock.reset();
    PixelBlock.reset();
    topRow_ = nullptr;
    rowStep_ = 0;
    rowCount_ = 0;
}

void TDIBWriter::CommitDIB() {
    if (!PixelBlock) return;
    // The BMP file the two blocks make, read by the bitmap without being copied together.
    bmp::TDIBStream stream(InfoBlock.get(), InfoBlockSize, PixelBlock.get(), PixelBlockSize);
    TargetBitmap->LoadFromStream(stream);
}

// --- unit routines ---------------------------------------------------------------

HPALETTE MakeWebPalette() {
    PALETTEENTRY entries[216];
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                entries[36 * r + 6 * g + b] =
                    PALETTEENTRY{static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                 static_cast<std::uint8_t>(51 * b), 0};
            }
        }
    }
    return CreatePalette(0x300, entries, 216);
}

void PaletteToQuads(void* entries, int n) {
    auto* bytes = static_cast<std::uint8_t*>(entries);
    for (int i = n - 1; i >= 0; --i) {
        std::uint8_t* entry = bytes + 4 * i;
        const std::uint8_t red = entry[0];
        entry[0] = entry[2];
        entry[2] = red;
        entry[3] = 0;
    }
}

HGDIOBJ CheckGdiHandle(HGDIOBJ value) {
    if (value != 0) return value;
    const std::uint32_t code = GetLastError();
    std::string text = code != 0 ? FormatSystemMessage(code) : std::string();
    if (text.size() > 256) text.resize(256);
    if (text.empty()) throw EOutOfResources();
    throw EOutOfResources(text);
}

int RowBytes(int count, int bits, int alignment) {
    const std::int64_t total = static_cast<std::int64_t>(count) * bits + alignment - 1;
    return static_cast<int>((total & ~static_cast<std::int64_t>(alignment - 1)) / 8);
}

TPixelFormat BitmapFormatOf(const TBitmap& bitmap) {
    return bitmap.PixelFormat();
}

void ForceBitmapFormat(TBitmap& bitmap, TPixelFormat format) {
    bitmap.SetPixelFormat(format);
}
