#include "tools/make-assets/Sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/LittleEndian.h"
#include "tools/make-assets/AssetFiles.h"

namespace {
constexpr int SampleRate = 22050;
constexpr int SampleCount = 4442;  // about 0.2 s

struct TPartial {
    double Ratio;  // to the strike tone
    double Amplitude;
    double DecayRate;  // per second
};

// A small hand bell: the strike tone with the bright, slightly inharmonic partials
// that make a bell sound like metal rather than a whistle. Higher partials die faster.
constexpr double StrikeTone = 1318.5;  // E6
constexpr TPartial Partials[] = {
    {1.0, 0.55, 9.0}, {2.0, 0.22, 14.0}, {2.76, 0.18, 18.0}, {4.07, 0.10, 26.0}, {5.40, 0.06, 34.0},
};

double BellAt(double t) {
    const double attack = std::min(1.0, t / 0.003);                                     // 3 ms strike
    const double tail = std::min(1.0, (SampleCount / double(SampleRate) - t) / 0.012);  // no click at the end
    double s = 0;
    for (const TPartial& p : Partials) {
        s += p.Amplitude * std::exp(-p.DecayRate * t) * std::sin(2 * std::numbers::pi * StrikeTone * p.Ratio * t);
    }
    return s * attack * std::max(0.0, tail);
}
}  // namespace

std::vector<std::uint8_t> MakeDoorSound() {
    std::vector<std::uint8_t> out;
    PutText(out, "RIFF");
    AppendU32(out, 4 + (8 + 16) + (8 + SampleCount));
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    AppendU32(out, 16);
    AppendU16(out, 1);           // PCM
    AppendU16(out, 1);           // mono
    AppendU32(out, SampleRate);  // samples per second
    AppendU32(out, SampleRate);  // bytes per second
    AppendU16(out, 1);           // block alignment
    AppendU16(out, 8);           // bits per sample
    PutText(out, "data");
    AppendU32(out, SampleCount);
    for (int i = 0; i < SampleCount; ++i) {
        const double v = 128.0 + 120.0 * BellAt(i / double(SampleRate));
        out.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
    }
    return out;
}
