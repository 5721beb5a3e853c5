// Many pictures on the real clock, painters started, replaced, stopped and killed at
// random from the main thread while their frames are handed over. Ends with every
// thread joined and every graphics object freed; run under ThreadSanitizer to see races.
#include <random>

#include "RenderFixtures.h"

namespace render_test {
namespace {

TEST(PainterStress, RandomStartsAndStopsWhileFramesAreHandedOver) {
    BindMainThread();
    SetCurrentClock(nullptr);
    constexpr int PictureCount = 6;
    std::vector<std::unique_ptr<TTestCanvas>> canvases;
    for (int i = 0; i < PictureCount; ++i) canvases.push_back(std::make_unique<TTestCanvas>(24, 24, 0));
    const std::size_t threadsBefore = UnjoinedThreads();
    const std::size_t gdiBefore = LiveGdiObjects();

    std::mt19937 random(20241201);
    int paints = 0;  // handlers run on this thread only
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Short delays at high speed keep the hand-over busy; some never wait at all.
    auto makePicture = [&](int i) {
        const TGIFPaintFlags flags = gpAsync | gpAnimate | gpLoop | gpTransparent | (i % 3 == 0 ? 0 : gpDirectPaint) |
                                     (i % 4 == 1 ? gpClearOnLoop : 0);
        auto picture = MakePalettedPicture(8, 8, flags);
        picture->SpeedPercent = (i % 2 == 0) ? 1000 : 100000;
        for (int f = 0; f < 4; ++f) {
            FrameDef def(f, f, 8 - f, 8 - f);
            def.Fill = static_cast<std::uint8_t>(1 + f);
            def.Delay = 1 + f;
            def.Disposal = (f + i) % 4;
            def.Transparent = (f % 2) ? 0 : -1;
            TGIFSubImage* frame = AddFrame(*picture, def);
            if (f == 0) AddLoop(*frame, 0);
        }
        PictureRender(*picture).AfterPaintHandler = [&paints](TGIFPainter*) { ++paints; };
        return picture;
    };
    std::vector<std::unique_ptr<TGIFImage>> pictures;
    for (int i = 0; i < PictureCount; ++i) pictures.push_back(makePicture(i));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int operations = 0;
    while (operations < 4000 && std::chrono::steady_clock::now() < deadline) {
        ++operations;
        const int i = pick(PictureCount);
        TGIFImage& picture = *pictures[static_cast<std::size_t>(i)];
        TCanvas& canvas = canvases[static_cast<std::size_t>(i)]->Canvas();
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
                picture.DrawPicture(canvas, MakeRect(2, 2, 8 + pick(3), 8));
                break;
            case 3:
                PictureRender(picture).StopCurrentPainter();
                break;
            case 4:
                PictureRender(picture).StopPainters();
                break;
            case 5:
                PictureRender(picture).KillAsyncPainters();
                break;
            case 6:
                pictures[static_cast<std::size_t>(i)] = makePicture(i);  // destroys the old one first
                break;
            default:
                for (int n = pick(20); n > 0; --n) ServeOneHandOver();
                break;
        }
    }
    pictures.clear();
    while (ServeMainThreadQueue()) {
    }
    JoinFinishedThreads();
    EXPECT_GT(operations, 100);
    EXPECT_GT(paints, 100);  // frames really were handed over meanwhile
    EXPECT_EQ(UnjoinedThreads(), threadsBefore);
    EXPECT_EQ(LiveGdiObjects(), gdiBefore);
    EXPECT_FALSE(HandOverPending());
}

}  // namespace
}  // namespace render_test
