/*
 * Maps colours to the web palette by rounding each channel to one of six levels, and spreads the
 * rounding error over neighbouring pixels. DitherRow reads the error left by the row before from
 * current_ and collects the next row's in next_, then swaps the two and turns the direction round.
 * A ditherer therefore serves one image, and the colour table it refers to must outlive it.
 */
#include "render/Dither.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLevelStep = 51;

// 100 gives 125 / 51 = 2, which stands for 102. Error can push a value outside 0..255, hence the
// clamp: 300 would give level 6.
int NearestLevel(int value) {
    return std::clamp((value + kLevelStep / 2) / kLevelStep, 0, 5);
}

// Sixteenths of error back to whole units, rounding half away from zero.
int Whole(int sixteenths) {
    // Integer division truncates toward zero, so negatives are rounded by magnitude: 8 gives 1 and
    // -8 gives -1.
    return sixteenths >= 0 ? (sixteenths + 8) / 16 : -((-sixteenths + 8) / 16);
}

}  // namespace

std::uint8_t NearestWebIndex(const TGIFColor& color) {
    return static_cast<std::uint8_t>(36 * NearestLevel(color.Red) + 6 * NearestLevel(color.Green) +
                                     NearestLevel(color.Blue));
}

TWebDitherer::TWebDitherer(int width, const std::array<TGIFColor, 256>& colors)
    : width_(width), colors_(colors), current_((width + 2) * 3, 0), next_((width + 2) * 3, 0) {}

bool TWebDitherer::DitherRow(const std::uint8_t* indices, std::uint8_t* out, int skipIndex, std::uint8_t* maskRow) {
    const int step = leftToRight_ ? 1 : -1;
    const int first = leftToRight_ ? 0 : width_ - 1;
    bool skipped = false;
    for (int i = 0, x = first; i < width_; ++i, x += step) {
        const std::uint8_t index = indices[x];
        if (index == skipIndex) {
            if (maskRow != nullptr) maskRow[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
            skipped = true;
            continue;
        }
        const TGIFColor& color = colors_[index];
        int* here = &current_[(x + 1) * 3];
        const int wanted[3] = {color.Red + Whole(here[0]), color.Green + Whole(here[1]), color.Blue + Whole(here[2])};
        int level[3];
        for (int c = 0; c < 3; ++c) level[c] = NearestLevel(wanted[c]);
        out[x] = static_cast<std::uint8_t>(36 * level[0] + 6 * level[1] + level[2]);

        int* ahead = here + 3 * step;
        int* below = &next_[(x + 1) * 3];
        int* belowBehind = below - 3 * step;
        int* belowAhead = below + 3 * step;
        for (int c = 0; c < 3; ++c) {
            // Clamping first drops error that no level could make up: a wanted 300 leaves 0, not
            // 45. A wanted 100 leaves -2, shared as -14, -6, -10 and -2 sixteenths.
            const int error = std::clamp(wanted[c], 0, 255) - level[c] * kLevelStep;
            ahead[c] += 7 * error;
            belowBehind[c] += 3 * error;
            below[c] += 5 * error;
            belowAhead[c] += error;
        }
    }
    current_.swap(next_);
    std::fill(next_.begin(), next_.end(), 0);
    leftToRight_ = !leftToRight_;
    return skipped;
}
