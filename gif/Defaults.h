// The engine's program-wide defaults that every new picture copies, the paint
// flags a picture carries, and the frame timing units.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "codec/Leniencies.h"
#include "platform/core/Types.h"

class TPersistent;

using TGIFPaintFlags = std::uint16_t;
enum TGIFPaintFlag : std::uint16_t {
    gpAsync = 1u << 0,
    gpTransparent = 1u << 1,
    gpAnimate = 1u << 2,
    gpLoop = 1u << 3,
    gpLoopForever = 1u << 4,
    gpValidateCanvas = 1u << 5,
    gpDirectPaint = 1u << 6,
    gpClearOnLoop = 1u << 7,
    gpTile = 1u << 8,
    gpDither = 1u << 9,
    gpAutoDither = 1u << 10,
};

extern TGIFPaintFlags DefaultPaintFlags;     // 0x060F
extern int DefaultSpeedPercent;              // 100
extern std::uint8_t DefaultPainterPriority;  // 3
// Kept and copied into every new picture, but nothing here reduces, dithers or compresses by them.
extern std::uint8_t DefaultReductionMethod;  // 6
extern int DefaultReductionDepth;            // 8
extern std::uint8_t DefaultDitherKind;       // 0
extern std::uint8_t DefaultCompressionKind;  // 0
constexpr int DelayMultiplier = 12;
constexpr int DefaultFrameDelay = 10;
constexpr int MinimumFrameDelay = 3;
constexpr int MaximumFrameDelay = 1000;
extern bool CreateBitmapsOnLoad;  // false
extern bool OptimizeOnStreaming;  // false; never switched on here; TGIFImage::WriteData reads it
// What a new picture may allocate for its frames' buffers, bitmaps and masks and for
// the painters' off-screen buffers, in bytes; 0 for no limit. 256 MiB.
extern std::uint64_t DefaultMemoryLimit;

constexpr COLORREF NoBackgroundFillColor = 0x1FFFFFFF;

using TGIFWarningCallback = std::function<void(TPersistent* sender, std::uint8_t severity, const std::string& message)>;
// Which leniency a warning came from, told before the warning itself.
using TGIFLeniencyCallback = std::function<void(TPersistent* sender, TLeniency leniency)>;
