// Our own reader of RIFF/WAVE sounds: the format and the raw PCM samples, ready
// to be handed to an audio output. Only uncompressed PCM of 8 or 16 bits is read.
#pragma once

#include <cstdint>
#include <span>

struct TWaveFormat {
    int Channels = 0;
    int SampleRate = 0;     // samples per second per channel
    int BitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    int BlockAlign = 0;     // bytes per sample frame
};

struct TWaveSound {
    TWaveFormat Format;
    // The "data" chunk's bytes inside the parsed file (not a copy): valid as long as the file's bytes are.
    std::span<const std::uint8_t> Samples;

    bool IsValid() const { return Format.Channels > 0; }
};

// Parses a RIFF/WAVE file. Anything malformed, truncated or not 8/16-bit PCM gives an
// invalid sound (IsValid() false); it never throws.
TWaveSound ParseWave(std::span<const std::uint8_t> file) noexcept;
