// How time and memory grow with pixels and with frames: one process per case, so
// that the peak resident size belongs to that case alone.
//
//   growth_bench make pixels MP FILE   one frame of MP megapixels (square, 256 colours)
//   growth_bench make frames N FILE    N frames of 16 x 16 on a 16 x 16 screen
//   growth_bench run FILE [ROUNDS]     load and compose every frame through the real
//                                      painter path (as compose_bench does), ROUNDS
//                                      times; prints the median CPU seconds, the peak
//                                      resident size and the size before loading
//
// bench/growth_bench.sh drives it and prints the README's table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/OursCompose.h"
#include "bench/ProcessUsage.h"
#include "platform/core/Clock.h"
#include "platform/core/FileBytes.h"
#include "platform/core/MainThread.h"
#include "platform/core/Stream.h"
#include "render/Render.h"

namespace {

void AddGreyMap(TGIFColorMap& map) {
    for (int i = 0; i < 256; ++i) map.AppendColor(RGBColor(i, 255 - i, (i * 7) & 255));
}

// Indices that compress like a drawing, not like noise: bands that shift per row.
void FillFrame(TGIFSubImage& frame, int seed) {
    for (int y = 0; y < frame.FrameHeight(); ++y) {
        std::uint8_t* row = frame.IndexRow(y);
        for (int x = 0; x < frame.FrameWidth(); ++x) row[x] = static_cast<std::uint8_t>(((x + seed) / 8 + y / 8) & 255);
    }
}

TGIFSubImage* AddFrame(TGIFImage& picture, int width, int height, int seed, bool animated) {
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    frame->SetFrameRect(0, 0, width, height);
    if (animated) {
        auto* control = new TGIFGraphicControlExtension(frame);
        control->SetFrameDelay(4);
        frame->ExtensionItems->Append(control);
    }
    FillFrame(*frame, seed);
    return frame;
}

int Make(const std::string& kind, long count, const char* path) {
    TGIFImage picture;
    AddGreyMap(*picture.GlobalColors());
    if (kind == "pixels") {
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(count) * 1024 * 1024)));
        AddFrame(picture, side, side, 0, false);
    } else {
        for (long i = 0; i < count; ++i) AddFrame(picture, 16, 16, static_cast<int>(i), true);
    }
    TMemoryStream out;
    picture.SaveToStream(out);
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return 1;
    std::fwrite(out.Memory(), 1, static_cast<std::size_t>(out.Size()), f);
    std::fclose(f);
    return 0;
}

int Run(const char* path, int rounds) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path).value_or(std::vector<std::uint8_t>{});
    if (bytes.empty()) return 1;
    const long before = PeakKilobytes();
    AttachGIFRenderer();
    BindMainThread();
    TVirtualClock clock(0);
    clock.SetAutoAdvance(1);
    SetCurrentClock(&clock);
    std::vector<double> seconds;
    int frames = 0;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::uint32_t> pixels;
        const double t0 = ProcessSeconds();
        frames = OursComposeAll(bytes, pixels);
        seconds.push_back(ProcessSeconds() - t0);
    }
    SetCurrentClock(nullptr);
    std::sort(seconds.begin(), seconds.end());
    std::printf("frames=%d seconds=%.6f peak_kb=%ld before_kb=%ld file_bytes=%zu\n", frames,
                seconds[seconds.size() / 2], PeakKilobytes(), before, bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The largest case holds 64 MB of indices and its bitmaps: beyond the default limit.
    DefaultMemoryLimit = 0;
    if (argc == 5 && std::strcmp(argv[1], "make") == 0) return Make(argv[2], std::atol(argv[3]), argv[4]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "run") == 0)
        return Run(argv[2], argc == 4 ? std::atoi(argv[3]) : 3);
    std::fprintf(stderr, "usage: growth_bench make pixels|frames COUNT FILE | run FILE [ROUNDS]\n");
    return 2;
}
