// The engine's program-wide defaults; every new picture copies them.
#include "gif/Defaults.h"

TGIFPaintFlags DefaultPaintFlags = gpAsync | gpTransparent | gpAnimate | gpLoop | gpDither | gpAutoDither;
int DefaultSpeedPercent = 100;
std::uint8_t DefaultPainterPriority = 3;
std::uint8_t DefaultReductionMethod = 6;
int DefaultReductionDepth = 8;
std::uint8_t DefaultDitherKind = 0;
std::uint8_t DefaultCompressionKind = 0;
bool CreateBitmapsOnLoad = false;
bool OptimizeOnStreaming = false;
std::uint64_t DefaultMemoryLimit = std::uint64_t{256} << 20;

// The flags are spelled out again because DefaultPaintFlags is a mutable variable, which a
// constant expression cannot read. The sum is 0x000F + 0x0200 + 0x0400, so renumbering one of them
// stops the build.
static_assert((gpAsync | gpTransparent | gpAnimate | gpLoop | gpDither | gpAutoDither) == 0x060F);
