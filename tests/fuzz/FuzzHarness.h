// The path a viewer takes with arbitrary bytes, shared by the fuzzer and by the
// replay of every input that ever failed.
#pragma once

#include <cstddef>
#include <cstdint>

// Loads the bytes, renders every frame with its mask, copies, saves and loads the
// copy again, renders it dithered, and composes the first pass with the painter on a
// virtual clock, a warning handler installed throughout. Damaged data may end any
// step with a GIFException; any other error escapes, and a fault crashes.
void RunGifHarness(const std::uint8_t* data, std::size_t size);
