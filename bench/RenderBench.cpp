// Rendering and drawing every frame of the calendar's pictures: the 25 pictures of
// assets/GIF when they are there, otherwise synthetic pictures of the same sizes,
// frame counts and table sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "render/Render.h"

namespace {

// Colors counts the global table, with entry 0 kept for the transparent background.
// SyntheticPicture takes a remainder by Colors - 1, so a shape needs at least 2 colours, and at
// most 256 because the indices are 8 bits wide.
struct TPictureShape {
    int Width, Height, Frames, Colors;
};

// Sizes, frame counts and global table sizes of the calendar's pictures.
constexpr TPictureShape kShapes[] = {
    {31, 30, 8, 8},   {21, 32, 4, 32},   {118, 119, 5, 64}, {41, 58, 14, 128}, {42, 40, 4, 32},
    {58, 68, 2, 16},  {30, 45, 4, 64},   {40, 56, 3, 16},   {84, 99, 4, 128},  {100, 112, 4, 128},
    {41, 55, 4, 16},  {85, 104, 8, 16},  {80, 60, 7, 128},  {32, 32, 8, 16},   {40, 40, 5, 64},
    {32, 32, 12, 64}, {32, 32, 32, 16},  {41, 58, 14, 128}, {32, 32, 25, 128}, {69, 73, 5, 16},
    {50, 66, 7, 8},   {100, 100, 6, 32}, {81, 54, 4, 16},   {61, 84, 8, 32},   {126, 190, 18, 64},
};

// Blobs of colour over a transparent background, like sprite art; later frames cover
// a sub-rectangle, as optimised animations do.
std::unique_ptr<TGIFImage> SyntheticPicture(const TPictureShape& shape, std::mt19937& random) {
    // One generator runs through all the shapes in turn, so a shape added or moved in kShapes
    // changes the random colours of those after it.
    auto picture = std::make_unique<TGIFImage>();
    picture->ScreenHeader->ScreenDescriptor.LogicalWidth = static_cast<std::uint16_t>(shape.Width);
    picture->ScreenHeader->ScreenDescriptor.LogicalHeight = static_cast<std::uint16_t>(shape.Height);
    for (int i = 0; i < shape.Colors; ++i) {
        picture->GlobalColors()->AppendColor(RGBColor(random() & 0xFF, random() & 0xFF, random() & 0xFF));
    }
    for (int f = 0; f < shape.Frames; ++f) {
        auto* frame = new TGIFSubImage(picture.get());
        picture->AddFrame(frame);
        // Frame 0 fills the screen and later frames cover a centred two thirds. For the 31 x 30
        // shape they are 20 x 20 at (5, 5). The max keeps a very small shape from giving an empty
        // frame.
        const int width = f == 0 ? shape.Width : std::max(1, shape.Width * 2 / 3);
        const int height = f == 0 ? shape.Height : std::max(1, shape.Height * 2 / 3);
        frame->SetFrameRect((shape.Width - width) / 2, (shape.Height - height) / 2, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Cells of 4 x 4 pixels, one diagonal in three left transparent; adding f moves
                // the pattern from frame to frame.
                const bool inside = (x / 4 + y / 4 + f) % 3 != 0;
                // Rows are packed at the frame's own width, not the screen's. Opaque pixels get 1
                // to Colors - 1, never 0: with 8 colours, x = y = 0 in frame 1 gives 1 + 1 % 7 =
                // 2.
                frame->Indices()[y * width + x] =
                    inside ? static_cast<std::uint8_t>(1 + (x * 7 + y * 3 + f) % (shape.Colors - 1)) : 0;
            }
        }
        auto* control = new TGIFGraphicControlExtension(frame);
        frame->ExtensionItems->Append(control);
        // Index 0 is see-through only with both the flag and the index set.
        control->SetHasTransparentColor(true);
        control->SetTransparentIndex(0);
    }
    return picture;
}

// Falls back to the synthetic set when the directory is missing and also when it holds no matching
// file, so the result is never empty.
std::vector<std::unique_ptr<TGIFImage>> LoadPictures() {
    std::vector<std::unique_ptr<TGIFImage>> pictures;
    const std::filesystem::path dir = std::filesystem::path(WINTRELOR_SOURCE_DIR) / "assets" / "GIF";
    if (std::filesystem::is_directory(dir)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            // The comparison is exact: a mixed-case extension such as .Gif is passed over.
            if (entry.path().extension() == ".gif" || entry.path().extension() == ".GIF") files.push_back(entry.path());
        }
        // Directory iteration has no specified order; sorting keeps the order of the pictures the
        // same between runs.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            auto picture = std::make_unique<TGIFImage>();
            TFileStream stream(file.string(), TFileMode::OpenRead);
            picture->LoadFromStream(stream);
            pictures.push_back(std::move(picture));
        }
    }
    if (pictures.empty()) {
        // The fixed seed repeats the same random sequence on every run.
        std::mt19937 random(2024);
        for (const TPictureShape& shape : kShapes) pictures.push_back(SyntheticPicture(shape, random));
    }
    return pictures;
}

// The pictures are loaded on the first call and then shared by every benchmark in the process, so
// whatever one benchmark leaves in them is seen by the next. The renderer is attached before the
// first load.
std::vector<std::unique_ptr<TGIFImage>>& Pictures() {
    AttachGIFRenderer();
    static auto pictures = LoadPictures();
    return pictures;
}

// Lets go of the bitmap and mask of each frame, so that RenderAll does not measure results kept
// from an earlier pass.
void DropCaches(TGIFImage& picture) {
    for (int i = 0; i < picture.FrameCount(); ++i) {
        FrameRender(*picture.FrameAt(i)).ReleaseBitmap();
        FrameRender(*picture.FrameAt(i)).ReleaseMask();
    }
}

void RenderAll(benchmark::State& state, bool dither) {
    DisplayNeedsDither = dither;
    std::int64_t frames = 0;
    std::int64_t pixels = 0;
    for (auto _ : state) {
        for (auto& picture : Pictures()) {
            // Dropping the caches is set-up, so the clock stops for it.
            state.PauseTiming();
            DropCaches(*picture);
            state.ResumeTiming();
            for (int i = 0; i < picture->FrameCount(); ++i) {
                TGIFSubImage* frame = picture->FrameAt(i);
                // Keeps the compiler from discarding a result that nothing else reads.
                benchmark::DoNotOptimize(FrameRender(*frame).ObtainBitmap());
                ++frames;
                // Counts the frame's own rectangle, not the screen; widened before multiplying so
                // that the product is 64-bit.
                pixels += static_cast<std::int64_t>(frame->FrameWidth()) * frame->FrameHeight();
            }
        }
    }
    // The pictures and the dither flag outlive this benchmark, so both are put back for the next
    // one.
    for (auto& picture : Pictures()) DropCaches(*picture);
    DisplayNeedsDither = false;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}

void BM_RenderPlain(benchmark::State& state) {
    RenderAll(state, false);
}
void BM_RenderDithered(benchmark::State& state) {
    RenderAll(state, true);
}

// Draws every frame into a slot-sized area of an 800 x 500 surface, scaled by
// state.range(0) / 2, transparent or opaque.
void DrawAll(benchmark::State& state, bool transparent) {
    DisplayNeedsDither = false;
    std::vector<std::uint32_t> pixels(800 * 500, 0x336699);
    TSurface surface{pixels.data(), 800, 500};
    // The canvas draws into the vector's storage through the surface's raw pointer, so pixels must
    // not be resized while it is in use.
    TWindowCanvas canvas(surface, TPoint{0, 0}, TRect{0, 0, 800, 500});
    for (auto& picture : Pictures()) {
        // Asked for ahead of the timed loop, so that preparing the frames is not counted as
        // drawing.
        for (int i = 0; i < picture->FrameCount(); ++i) FrameRender(*picture->FrameAt(i)).MaskReady();
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (auto& picture : Pictures()) {
            // Multiplying before halving keeps the half steps: argument 3 makes a width of 31 into
            // 46, where 3 / 2 first would leave it at 31. The largest shape, 126 x 190, becomes
            // 189 x 285 and still fits the surface.
            const TRect rect = MakeRect(10, 10, picture->PictureWidth() * state.range(0) / 2,
                                        picture->PictureHeight() * state.range(0) / 2);
            for (int i = 0; i < picture->FrameCount(); ++i) {
                FrameRender(*picture->FrameAt(i)).DrawFrame(canvas, rect, transparent, false);
                ++frames;
            }
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_DrawMasked(benchmark::State& state) {
    DrawAll(state, true);
}
void BM_DrawOpaque(benchmark::State& state) {
    DrawAll(state, false);
}

}  // namespace

BENCHMARK(BM_RenderPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderDithered)->Unit(benchmark::kMicrosecond);
// Argument 2 draws at natural size, 3 at one and a half times.
BENCHMARK(BM_DrawMasked)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawOpaque)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
