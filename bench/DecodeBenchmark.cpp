// Decoding throughput: our LoadFromStream next to giflib's DGifSlurp on the same
// bytes. Items are pixels, so items_per_second reads as pixels per second.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <random>

#include "gif/GIFImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixels is the sum over all frames, which is the work of one decoding iteration.
struct Input {
    Bytes Data;
    std::int64_t Pixels = 0;
};

// Written by our own writer, so the inputs need no files.
Input Make(int width, int height, int frames, int colors, bool interlaced, bool noisy) {
    TGIFImage picture;
    for (int i = 0; i < colors; ++i) picture.GlobalColors()->AppendColor(static_cast<COLORREF>(i * 0x010203));
    // The fixed seed makes the noise the same in every run, so results can be compared between
    // runs.
    std::mt19937 random(2024);
    Input input;
    for (int f = 0; f < frames; ++f) {
        auto* frame = new TGIFSubImage(&picture);
        picture.AddFrame(frame);
        frame->SetFrameRect(0, 0, width, height);
        if (interlaced) frame->SetInterlaced(true);
        // Noise leaves LZW few repeats to use. The other pattern has cells 4 wide and 3 high that
        // shift with the frame: x = 9, y = 4, f = 2 gives 2 + 1 + 2 = 5.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->Indices()[static_cast<std::size_t>(y) * width + x] =
                    static_cast<std::uint8_t>(noisy ? random() % colors : ((x / 4 + y / 3 + f) % colors));
        input.Pixels += static_cast<std::int64_t>(width) * height;
    }
    TMemoryStream out;
    picture.SaveToStream(out);
    input.Data = out.Bytes();
    return input;
}

const Input& NoisyStill() {
    static const Input input = Make(1024, 1024, 1, 256, false, true);
    return input;
}
// 400 frames of 48 x 48 are 921,600 pixels, close to the still's 1,048,576, but here the cost of
// starting a frame is paid 400 times.
const Input& LongAnimation() {
    static const Input input = Make(48, 48, 400, 16, false, false);
    return input;
}
const Input& Interlaced() {
    static const Input input = Make(800, 600, 1, 64, true, true);
    return input;
}

void Ours(benchmark::State& state, const Input& (*which)()) {
    // Fetched before the loop, so that building the input is not timed.
    const Input& input = which();
    for (auto _ : state) {
        TReadOnlyMemoryStream stream(input.Data.data(), static_cast<std::int64_t>(input.Data.size()));
        // A new picture for each iteration: its construction and destruction are part of the
        // measured time, as opening and closing are in Giflib.
        TGIFImage picture;
        picture.LoadFromStream(stream);
        benchmark::DoNotOptimize(picture.FrameAt(0)->Indices());
    }
    state.SetItemsProcessed(state.iterations() * input.Pixels);
}

// The read position that giflib hands back through UserData; the bytes stay owned by the Input.
struct Reader {
    const Bytes* Data;
    std::size_t Position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    // Never reads past the end: with 100 bytes, position 90 and count 20, it delivers 10. At the
    // end it returns 0.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(count), reader->Data->size() - reader->Position);
    std::memcpy(out, reader->Data->data() + reader->Position, n);
    reader->Position += n;
    return static_cast<int>(n);
}

void Giflib(benchmark::State& state, const Input& (*which)()) {
    const Input& input = which();
    for (auto _ : state) {
        Reader reader{&input.Data};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, &ReadFromMemory, &error);
        // The null test comes first, so DGifSlurp runs only on an opened file.
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif);
        // Closing also frees the images that DGifSlurp allocated, so they do not pile up over the
        // iterations.
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(state.iterations() * input.Pixels);
}

}  // namespace

// Each input is registered for both decoders under the same suffix, so the rows can be read in
// pairs.
BENCHMARK_CAPTURE(Ours, NoisyStill1024, &NoisyStill)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, NoisyStill1024, &NoisyStill)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, LongAnimation48x48x400, &LongAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, LongAnimation48x48x400, &LongAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, Interlaced800x600, &Interlaced)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Giflib, Interlaced800x600, &Interlaced)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
