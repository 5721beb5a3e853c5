// LZW encoding of colour indices as GIF table-based image data.
#pragma once

#include <cstdint>

#include "platform/core/Stream.h"

// Writes the minimum code size byte, the data sub-blocks and the terminator.
// minCodeSize is 2 to 8 and every index must be below 2^minCodeSize.
void EncodeLZWImage(TStream& stream, const std::uint8_t* indices, std::int64_t count, int minCodeSize);

// The smallest minimum code size that can carry both the colour count and the
// highest index present (at least 2, as the format asks).
int MinCodeSizeFor(int colorCount, const std::uint8_t* indices, std::int64_t count);
