// Decoding and composing every frame to 32 bits: our engine through its real path
// (load, then a painter playing one pass onto a window canvas, as `gifinfo --frames`
// does) against Wuffs decoding onto a BGRA canvas. The calendar's 25 pictures, plus
// every .gif in the folder named by WINTRELOR_BENCH_GIFS; with WINTRELOR_BENCH_GIFS_ONLY=1
// that folder's files alone (to compare stills, say).
//
// Compare medians of alternated runs, e.g.
//   compose_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/OursCompose.h"
#include "bench/WuffsCompose.h"
#include "platform/core/Clock.h"
#include "platform/core/FileBytes.h"
#include "platform/core/MainThread.h"
#include "platform/core/Stream.h"
#include "render/Render.h"

namespace {

struct TGifFile {
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};

// A path that is no folder adds nothing. The paths are sorted because the order of a
// directory_iterator is unspecified.
void AddFolder(const std::filesystem::path& dir, std::vector<TGifFile>& files) {
    if (!std::filesystem::is_directory(dir)) return;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        // Lowercased so that ".GIF" matches too; the lambda takes unsigned char because tolower is
        // undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".gif") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        // A file that yields no bytes stays in the list as an empty entry.
        files.push_back({path.filename().string(), ReadFileBytes(path).value_or(std::vector<std::uint8_t>{})});
    }
}

const std::vector<TGifFile>& Files() {
    // Built on the first call and kept, so both benchmarks work through the same bytes in the same
    // order.
    static const std::vector<TGifFile> files = [] {
        std::vector<TGifFile> all;
        const char* only = std::getenv("WINTRELOR_BENCH_GIFS_ONLY");
        // Just the exact value "1" leaves the calendar's pictures out; "0" or "true" keeps them.
        if (only == nullptr || std::string(only) != "1")
            AddFolder(std::filesystem::path(WINTRELOR_SOURCE_DIR) / "assets" / "GIF", all);
        if (const char* extra = std::getenv("WINTRELOR_BENCH_GIFS")) AddFolder(extra, all);
        return all;
    }();
    return files;
}

void BM_OursDecodeCompose(benchmark::State& state) {
    AttachGIFRenderer();
    BindMainThread();
    TVirtualClock clock(0);
    clock.SetAutoAdvance(1);
    SetCurrentClock(&clock);
    std::vector<std::uint32_t> pixels;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (const TGifFile& file : Files()) {
            frames += OursComposeAll(file.Bytes, pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    // The clock is a local of this function, so it must be taken out of use before it goes out of
    // scope.
    SetCurrentClock(nullptr);
    // frames sums up over all iterations; kAvgIterations divides it back to the frames of one pass
    // over the files.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // The rate is millions of frames per second, and inverting it gives microseconds per frame:
    // 2,000,000 frames in 4 s are 2 / 4 = 0.5, inverted 2 us.
    state.counters["us/frame"] = benchmark::Counter(static_cast<double>(frames) / 1e6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WuffsDecodeCompose(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (const TGifFile& file : Files()) {
            std::uint8_t* canvas = nullptr;
            std::uint32_t width = 0, height = 0;
            // A negative result counts as no frames, so it cannot lower the total.
            frames += std::max(0, WuffsComposeAll(file.Bytes.data(), file.Bytes.size(), &canvas, &width, &height));
            benchmark::DoNotOptimize(canvas);
            // The canvas comes back through the pointer and is released here for each file; when
            // it is still null, free does nothing.
            std::free(canvas);
        }
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["us/frame"] = benchmark::Counter(static_cast<double>(frames) / 1e6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// The time reported is that of one pass over all files, not of one file or frame; the us/frame
// counter gives the latter.
BENCHMARK(BM_OursDecodeCompose)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_WuffsDecodeCompose)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

BENCHMARK_MAIN();
