// The path a viewer takes with arbitrary bytes, shared by the fuzzer and by the
// replay of every input that ever failed.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the bytes as GIF data sub-blocks and reads them back; loads them, renders every
// frame with its mask, copies, orders the copy's colour tables by use (no pixel may
// change what it shows), saves and loads the copy again, renders it dithered, composes
// the first pass with the painter on a virtual clock, and draws it scaled and tiled
// through the picture's cached bitmap, a warning handler installed throughout. Damaged
// data may end any step with a GIFException; any other error escapes, and a fault or a
// broken rule crashes.
void RunGifHarness(const std::uint8_t* data, std::size_t size);
