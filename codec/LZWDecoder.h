// The GIF variant of LZW, decoding one frame's table-based image data into a
// buffer of colour indices. Usable on its own: it needs only a stream, a buffer
// and a place to send warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "codec/GIFError.h"
#include "codec/Leniencies.h"
#include "platform/core/Stream.h"

// Told each leniency of the image data that carries a warning, as it happens.
using TLZWWarning = std::function<void(TLeniency leniency)>;

// A minimum code size above 11: the frame's data has been passed over (up to and
// including its terminator), so that a reader can drop the frame and go on.
class ELZWCodeSize : public GIFException {
public:
    ELZWCodeSize() : GIFException(LeniencyWarning(TLeniency::MinCodeSizeAbove11)) {}
};

// The one decision on the minimum code size (leniencies MinCodeSizeAbove11 and
// MinCodeSizeBelow2): when the byte at the stream's position is a size the decoder
// refuses, passes over the frame's data (up to and including its terminator) and
// raises ELZWCodeSize; otherwise leaves the stream where it was. Lets a reader
// refuse a frame before it takes the frame's buffer.
void RefuseUndecodableCodeSize(TStream& stream);

// Reads the minimum code size byte and the data sub-blocks at the stream's
// position and writes width x height indices (rows in display order; interlaced
// data is put into its rows). Pixels the data does not reach get the fill value.
// Damaged data (a circular table entry, data cut short) keeps what was decoded
// before the damage and is reported through warn; the stream is left after the
// frame's terminator. Raises ELZWCodeSize for a minimum code size above 11.
void DecodeLZWImage(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced, std::uint8_t fill,
                    const TLZWWarning& warn);
