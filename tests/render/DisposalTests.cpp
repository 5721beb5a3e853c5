// Frames composed through the painter's buffers, compared pixel by pixel with the same
// frames composed here by a plain model of the disposal methods.
#include <string>

#include "RenderFixtures.h"

namespace render_test {
namespace {

constexpr int PW = 6;  // logical screen
constexpr int PH = 5;
constexpr std::uint8_t Clear = 7;  // transparent index of every frame that has one
constexpr int BackgroundIndex = 5;

// A 4 x 4 target, right and bottom exclusive, so the 4 x 4 pictures are drawn unscaled and an 8 x
// 8 canvas keeps a margin of 2 on each side.
TRect Area() {
    return TRect{2, 2, 6, 6};
}

// Position and size are in logical screen pixels. Disposal is the GIF method number; values above
// 3 are the reserved ones.
struct Step {
    int Left, Top, Width, Height;
    int Disposal;
    bool Transparent;  // has transparent pixels (a checker pattern of index Clear)
};

// Holes sit where x + y is even, counted from the frame's own corner. Other pixels get indices 1
// to 6, so they never collide with Clear. The seed is the frame number: pixel (2, 1) is 5 in frame
// 0 and 6 in frame 1, so overlapping frames can be told apart.
std::vector<std::uint8_t> PatternFor(const Step& s, int seed) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            const bool hole = s.Transparent && (x + y) % 2 == 0;
            pixels.push_back(hole ? Clear : static_cast<std::uint8_t>(1 + (x + 2 * y + seed) % 6));
        }
    }
    return pixels;
}

// Gives every pixel of the 16 x 12 canvas its own colour, so a misplaced copy is noticed. The
// products wrap past 255, but to unused values: column 13 gives 260, stored as 4.
COLORREF CanvasPattern(int x, int y) {
    return RGBColor(static_cast<std::uint8_t>(20 * x), static_cast<std::uint8_t>(30 * y), 99);
}

// The viewer's rules: a frame is drawn over what the previous frames left; method 2
// restores its area afterwards (from the snapshot under a transparent picture, else with
// the fill colour), method 3 leaves nothing behind, reserved methods are not drawn.
class Model {
public:
    // Needs width * height colours in under. The copy into compose_ is made before under is moved
    // into underlay_, because members are initialised in the order of their declaration.
    Model(int width, int height, std::vector<COLORREF> under, COLORREF fill, bool transparent, bool tile)
        : w_(width),
          h_(height),
          compose_(under),
          underlay_(std::move(under)),
          fill_(fill),
          transparent_(transparent),
          tile_(tile),
          screen_(compose_) {}

    // Applies one frame to the model. Pixels holds the frame's indices row by row, lastDisposal is
    // the method of the frame before it, and clearFirst resets the frame's area before drawing.
    void Paint(const Step& s, const std::vector<std::uint8_t>& pixels, int lastDisposal, bool clearFirst) {
        if (clearFirst) Restore(s);
        // A method 3 frame right after a reserved one is skipped as well. The skip ends there: the
        // frame after it sees lastDisposal 3 and is drawn.
        const bool reserved = s.Disposal > 3 || (s.Disposal == 3 && lastDisposal > 3);
        if (reserved) return;  // the screen keeps what it showed
        // Drawing goes to a copy, so a method 3 frame can be shown without touching compose_.
        std::vector<COLORREF> shown = compose_;
        for (auto [ox, oy] : Positions(s)) {
            for (int y = 0; y < s.Height; ++y) {
                for (int x = 0; x < s.Width; ++x) {
                    const std::uint8_t index = pixels[static_cast<std::size_t>(y * s.Width + x)];
                    // In an opaque picture the holes are not skipped but painted with the palette
                    // colour of index Clear.
                    if (transparent_ && s.Transparent && index == Clear) continue;
                    Put(shown, ox + x, oy + y, Palette[index]);
                }
            }
        }
        // The screen is set before the disposal below, so a method 2 frame stays visible until the
        // next frame is drawn.
        screen_ = shown;
        // Methods 0 to 2 become the base for later frames. After method 3 the base is still what
        // it was before the frame.
        if (s.Disposal <= 2) compose_ = shown;
        if (s.Disposal == 2) Restore(s);
    }

    const std::vector<COLORREF>& Screen() const { return screen_; }

private:
    // Tiles repeat at the size of the logical screen, not of the frame. A frame at (1, 1) on a 14
    // x 10 target lands at x = 1, 7, 13 and y = 1, 6, six places in all.
    std::vector<std::pair<int, int>> Positions(const Step& s) const {
        if (!tile_) return {{s.Left, s.Top}};
        std::vector<std::pair<int, int>> out;
        for (int x = s.Left; x < w_; x += PW)
            for (int y = s.Top; y < h_; y += PH) out.emplace_back(x, y);
        return out;
    }

    // Resets the frame's area in compose_ only; the change reaches the screen with the next frame
    // that is drawn.
    void Restore(const Step& s) {
        for (auto [ox, oy] : Positions(s)) {
            for (int y = oy; y < oy + s.Height; ++y) {
                for (int x = ox; x < ox + s.Width; ++x) {
                    // Put clips too, but underlay_ is read before Put is called: without this test
                    // an x past the right edge would fetch a pixel of the next row, or lie beyond
                    // the end.
                    if (x < w_ && y < h_) Put(compose_, x, y, transparent_ ? underlay_[y * w_ + x] : fill_);
                }
            }
        }
    }

    void Put(std::vector<COLORREF>& image, int x, int y, COLORREF c) const {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) image[static_cast<std::size_t>(y * w_ + x)] = c;
    }

    int w_, h_;
    // compose_ is the base for the next frame; underlay_ holds the target's pixels from before the
    // run and is never changed. Keep compose_ declared before underlay_, as the constructor moves
    // from its argument for the second.
    std::vector<COLORREF> compose_, underlay_;
    COLORREF fill_;
    bool transparent_, tile_;
    // What the target must show after the latest frame; skipped frames leave it as it is.
    std::vector<COLORREF> screen_;
};

struct Scenario {
    std::string Name;
    std::vector<Step> Steps;
    TGIFPaintFlags Flags;
    TRect Area;                    // on a 16 x 12 canvas
    int Passes = 1;                // with a looping extension on frame 0 when above 1
    bool ScribbleAtStart = false;  // change the canvas under the picture once the run starts
};

class DisposalTest : public AnimTest {
protected:
    // Plays the scenario and checks the area after every frame against the model.
    void Check(const Scenario& sc) {
        SCOPED_TRACE(sc.Name);
        events.clear();
        TTestCanvas canvas(16, 12, 0);
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) canvas.Set(x, y, CanvasPattern(x, y));
        const TRect area = sc.Area;
        const int aw = area.Width();
        const int ah = area.Height();
        // The model's underlay is read from the canvas before the picture is drawn, hence before
        // any scribbling.
        std::vector<COLORREF> under;
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < aw; ++x) under.push_back(canvas.At(area.Left + x, area.Top + y));

        auto picture = MakePalettedPicture(PW, PH, sc.Flags);
        picture->ScreenHeader->ScreenDescriptor.BackgroundIndex = BackgroundIndex;
        std::vector<std::vector<std::uint8_t>> patterns;
        for (std::size_t i = 0; i < sc.Steps.size(); ++i) {
            const Step& s = sc.Steps[i];
            // The same indices go to the frame and, later, to the model, so both sides compose
            // identical pixels.
            patterns.push_back(PatternFor(s, static_cast<int>(i)));
            FrameDef def(s.Left, s.Top, s.Width, s.Height);
            def.Pixels = patterns.back();
            def.Delay = 1;
            def.Disposal = s.Disposal;
            def.Transparent = s.Transparent ? Clear : -1;
            TGIFSubImage* frame = AddFrame(*picture, def);
            if (i == 0 && sc.Passes > 1) AddLoop(*frame, sc.Passes);
        }

        Model model(aw, ah, under, Palette[BackgroundIndex], (sc.Flags & gpTransparent) != 0, (sc.Flags & gpTile) != 0);
        // Before the first frame no reserved method can have been seen; any value up to 3 would
        // do.
        int lastDisposal = 1;
        int painted = 0;
        // The scribble is not told to the model. The model goes on expecting the original canvas
        // under the picture, so one scribbled pixel left showing counts as wrong.
        PictureRender(*picture).StartPaintHandler = [&](TGIFPainter*) {
            if (!sc.ScribbleAtStart) return;
            for (int y = area.Top; y < area.Bottom; ++y)
                for (int x = area.Left; x < area.Right; ++x) canvas.Set(x, y, RGBColor(1, 2, 3));
        };
        // Runs after each frame, skipped ones included, and moves the model on before comparing.
        // It captures locals of Check by reference, so the painting has to finish before Check
        // returns.
        PictureRender(*picture).AfterPaintHandler = [&](TGIFPainter* p) {
            SCOPED_TRACE(testing::Message() << "frame step " << painted << " (frame " << p->CurrentFrame << ")");
            const Step& s = sc.Steps[static_cast<std::size_t>(p->CurrentFrame)];
            // Holds in the first pass too, not only after a loop.
            const bool clearFirst = (sc.Flags & gpClearOnLoop) && p->CurrentFrame == 0;
            model.Paint(s, patterns[static_cast<std::size_t>(p->CurrentFrame)], lastDisposal, clearFirst);
            // Updated after the model has used the old value. It carries over from the last frame
            // of one pass to frame 0 of the next.
            lastDisposal = s.Disposal;
            ++painted;
            int wrong = 0;
            for (int y = 0; y < ah; ++y) {
                for (int x = 0; x < aw; ++x) {
                    const COLORREF expected = model.Screen()[static_cast<std::size_t>(y * aw + x)];
                    const COLORREF actual = canvas.At(area.Left + x, area.Top + y);
                    // Every wrong pixel is counted, but only the first three are reported, to keep
                    // a broken frame's output readable.
                    if (expected != actual && wrong++ < 3) {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << std::hex << expected
                                      << ", got " << actual;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
        };
        clock.SetAutoAdvance(1);
        picture->DrawPicture(canvas.Canvas(), area);
        // Also catches a handler that never ran, in which case nothing would have been compared.
        EXPECT_EQ(painted, static_cast<int>(sc.Steps.size()) * sc.Passes);
        EXPECT_EQ(PainterCount(*picture), 0u);
        // Outside the area nothing changed.
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                if (!area.Contains(x, y)) {
                    ASSERT_EQ(canvas.At(x, y), CanvasPattern(x, y)) << x << ", " << y;
                }
    }
};

// With these flags the animation plays inside DrawPicture. Check relies on that, both for its
// captured locals and for the results it reads straight after the call.
constexpr TGIFPaintFlags Sync = gpAnimate | gpDirectPaint;

// Every method after every other, with and without transparent pixels.
const std::vector<Step> EveryPair = {
    {0, 0, 6, 5, 1, false},                         // fills the screen
    {1, 1, 3, 2, 2, true},                          // restore to background
    {2, 0, 3, 3, 3, true},                          // previous, after 2: drawn on the scratch copy
    {0, 2, 4, 3, 1, true},                          //
    {3, 1, 2, 3, 3, true},                          // previous, after 1: straight onto the target
    {1, 2, 2, 2, 3, false},                         // previous, after 3
    {0, 0, 2, 2, 0, true},                          //
    {4, 3, 2, 2, 2, false},                         // background, after 0
    {2, 2, 2, 2, 2, true},                          // background, after 2
    {1, 0, 3, 2, 4, true},                          // reserved: not drawn
    {0, 1, 2, 2, 3, true},                          // previous after reserved: not drawn
    {3, 3, 3, 2, 1, true},  {2, 1, 3, 3, 3, true},  // previous, after 1
};

// The same steps run twice because the flag changes two rules: in the transparent run holes let
// the base through and method 2 restores the canvas, in the opaque run holes are painted and
// method 2 fills with the background colour.
TEST_F(DisposalTest, EveryMethodAfterEveryOtherMatchesTheModel) {
    Check({"transparent", EveryPair, Sync | gpTransparent, MakeRect(3, 2, PW, PH)});
    Check({"opaque", EveryPair, Sync, MakeRect(3, 2, PW, PH)});
}

// Frame 0 covers the whole picture and is disposed by method 2, so around frame 1 only restored
// pixels are visible. They must be the canvas from before the scribble.
TEST_F(DisposalTest, TransparentRestoreUsesTheSnapshotTakenAtCreation) {
    const std::vector<Step> steps = {{0, 0, 6, 5, 2, true}, {1, 1, 2, 2, 1, false}, {0, 0, 3, 3, 2, true}};
    Check({"snapshot", steps, Sync | gpTransparent, MakeRect(5, 4, PW, PH), 1, true});
}

// Frame 1 covers everything, including frame 0's area. In the second pass of the transparent run,
// frame 0's holes must show the canvas again and not leftovers of frame 1.
TEST_F(DisposalTest, ClearOnLoopRestoresFrameZerosAreaBeforeEachPass) {
    const std::vector<Step> steps = {{1, 1, 3, 3, 1, true}, {0, 0, 6, 5, 1, false}, {2, 2, 2, 2, 1, true}};
    Check({"clear on loop, transparent", steps, Sync | gpLoop | gpClearOnLoop | gpTransparent, MakeRect(0, 0, PW, PH),
           2});
    Check({"clear on loop, opaque", steps, Sync | gpLoop | gpClearOnLoop, MakeRect(2, 3, PW, PH), 2});
}

// A 14 x 10 area holds two full tiles of 6 x 5 across and a third cut to 2 pixels, so drawing and
// restoring are also checked at the right edge.
TEST_F(DisposalTest, TiledFramesAreRestoredAtEveryTile) {
    const std::vector<Step> steps = {
        {1, 1, 2, 2, 2, false}, {0, 0, 1, 1, 1, false}, {2, 3, 3, 2, 2, true}, {0, 0, 6, 5, 3, true}};
    Check({"tiled, opaque", steps, Sync | gpTile, MakeRect(1, 1, 14, 10)});
    Check({"tiled, transparent", steps, Sync | gpTile | gpTransparent, MakeRect(1, 1, 14, 10)});
}

// A tiled picture without height has one row of tiles, and restoring a frame's area
// walks that one row: the run ends, and below it the canvas keeps what it showed.
TEST_F(DisposalTest, APictureWithoutHeightIsTiledAndRestoredInOneRow) {
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        TTestCanvas canvas(16, 12, 0);
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x) canvas.Set(x, y, CanvasPattern(x, y));
        auto picture = MakePalettedPicture(4, 0, Sync | gpTile | (transparent ? gpTransparent : 0));
        picture->ScreenHeader->ScreenDescriptor.BackgroundIndex = BackgroundIndex;
        FrameDef first(0, 0, 2, 2, 1, 2);  // restored to the background
        FrameDef second(1, 0, 1, 1, 1, 1);
        second.Fill = 2;
        AddFrame(*picture, first);
        AddFrame(*picture, second);
        picture->ScreenHeader->ScreenDescriptor.LogicalHeight = 0;  // adding the frames grew it
        std::vector<int> painted;
        PictureRender(*picture).AfterPaintHandler = [&](TGIFPainter* p) { painted.push_back(p->CurrentFrame); };
        clock.SetAutoAdvance(1);
        picture->DrawPicture(canvas.Canvas(), MakeRect(1, 1, 14, 10));
        EXPECT_EQ(painted, (std::vector<int>{0, 1}));
        EXPECT_EQ(PainterCount(*picture), 0u);
        const COLORREF restored = transparent ? 0 : Palette[BackgroundIndex];
        for (int left = 1; left < 15; left += 4) {
            SCOPED_TRACE(testing::Message() << "tile at " << left);
            EXPECT_EQ(canvas.At(left + 1, 1), Palette[2]);
            for (const auto& [x, y] : {std::pair{left, 1}, {left, 2}, {left + 1, 2}}) {
                EXPECT_EQ(canvas.At(x, y), transparent ? CanvasPattern(x, y) : restored) << x << ", " << y;
            }
            EXPECT_EQ(canvas.At(left, 5), CanvasPattern(left, 5));  // no second row
        }
    }
}

// Compose and scratch buffers come as a pair, as soon as a frame uses method 2 or 3 or the loop is
// to be cleared. The underlay is added when method 2 meets a transparent picture; an opaque one
// restores with a colour and needs no snapshot.
TEST_F(DisposalTest, OnlyMethodsZeroAndOneNeedNoBuffers) {
    TTestCanvas canvas(8, 8, 0);
    const struct {
        std::vector<int> Disposals;
        TGIFPaintFlags Flags;
        bool Compose, Underlay;
    } cases[] = {
        {{0, 1, 1}, gpAsync | gpAnimate | gpTransparent, false, false},
        {{0, 1, 1}, gpAsync | gpAnimate | gpClearOnLoop, true, false},
        {{0, 2, 1}, gpAsync | gpAnimate, true, false},
        {{0, 2, 1}, gpAsync | gpAnimate | gpTransparent, true, true},
        {{3, 1, 1}, gpAsync | gpAnimate | gpTransparent, true, false},
    };
    const std::size_t gdiBefore = LiveGdiObjects();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposals " << c.Disposals[0] << c.Disposals[1] << c.Disposals[2]
                                        << ", flags 0x" << std::hex << c.Flags);
        auto picture = MakePalettedPicture(4, 4, c.Flags);
        for (int d : c.Disposals) AddFrame(*picture, FrameDef(0, 0, 4, 4, 10, d));
        // The painter releases itself once stopped, so its buffers are looked at before
        // StopPainters and the pointer is not used after it.
        TGIFPainter* painter = PictureRender(*picture).StartPainter(&PictureRender(*picture).CurrentPainter,
                                                                    canvas.Canvas(), c.Flags, Area());
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(painter->ComposeBuffer != nullptr, c.Compose);
        EXPECT_EQ(painter->ScratchBuffer != nullptr, c.Compose);
        EXPECT_EQ(painter->Underlay != nullptr, c.Underlay);
        PictureRender(*picture).StopPainters();  // a painter that never ran starts, sees the stop and releases itself
        EXPECT_EQ(PainterCount(*picture), 0u);
    }
    // The painters are asynchronous; their threads are joined first so that the object count is
    // taken when they are done.
    JoinFinishedThreads();
    EXPECT_EQ(LiveGdiObjects(), gdiBefore);
}

// An explicit fill colour wins, with system colours resolved to real ones. Without one the
// screen's background index is looked up in the global table, and if that table is empty the
// window colour, white here, is used.
TEST_F(DisposalTest, FillColourComesFromTheFillSettingTheScreenOrTheWindowColour) {
    TTestCanvas canvas(8, 8, 0);
    const struct {
        COLORREF Fill;
        bool GlobalTable;
        COLORREF Expected;
    } cases[] = {
        {RGBColor(1, 2, 3), true, RGBColor(1, 2, 3)},
        {0x80000005, true, RGBColor(255, 255, 255)},  // the system window colour, resolved
        {NoBackgroundFillColor, true, Palette[BackgroundIndex]},
        {NoBackgroundFillColor, false, RGBColor(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill 0x" << std::hex << c.Fill
                                        << (c.GlobalTable ? ", global table" : ", no table"));
        auto picture = MakePalettedPicture(4, 4, gpAnimate);
        picture->ScreenHeader->ScreenDescriptor.BackgroundIndex = BackgroundIndex;
        if (!c.GlobalTable) picture->GlobalColors()->ClearColors();
        picture->BackgroundFillColor = c.Fill;
        AddFrame(*picture, FrameDef(0, 0, 4, 4, 10, 2));
        // The painter is only constructed, not run: FillColor is settled by the constructor.
        TGIFPainter painter(picture.get(), canvas.Canvas(), Area(), gpAnimate);
        EXPECT_EQ(painter.FillColor, c.Expected);
    }
}

TEST_F(DisposalTest, ValidateCanvasStopsAtTheFirstBufferedPaintOnAMemoryCanvas) {
    TBitmap target;
    target.SetSize(8, 8);
    target.Canvas().SetBrushColor(RGBColor(4, 5, 6));
    target.Canvas().FillRect(TRect{0, 0, 8, 8});
    auto picture = MakePalettedPicture(4, 4, Sync | gpValidateCanvas);
    // Method 2 on the first frame makes the painter use its buffers, which is the case the
    // validation applies to.
    for (int d : {2, 1}) AddFrame(*picture, FrameDef(0, 0, 4, 4, 10, d));
    Watch(*picture);
    clock.SetAutoAdvance(1);
    picture->DrawPicture(target.Canvas(), Area());
    EXPECT_EQ(Count(Event::AfterPaint), 0);
    EXPECT_EQ(Count(Event::End), 0);
    // Pixel (3, 3) lies inside the drawing area, so the brush colour there shows that no frame
    // reached the bitmap.
    EXPECT_EQ(GetBitmapPixel(target.Handle(), 3, 3), RGBColor(4, 5, 6));

    // On a window canvas the same picture plays.
    events.clear();
    TTestCanvas window(8, 8, 0);
    picture->DrawPicture(window.Canvas(), Area());
    EXPECT_EQ(Count(Event::AfterPaint), 2);
    EXPECT_EQ(Count(Event::End), 1);
}

TEST_F(AnimTest, PainterBuffersOverTheMemoryLimitAreRefusedBeforeTheyAreMade) {
    // Restoring to the background needs compose, scratch and underlay buffers of the
    // target's size: 3 x 4 x 400 x 300 bytes = 1.4 MiB, over a limit of 1 MiB.
    TTestCanvas canvas(400, 300, RGBColor(9, 9, 9));
    auto picture = MakePalettedPicture(4, 3, gpTransparent | gpAnimate | gpDirectPaint);
    AddFrame(*picture, FrameDef(0, 0, 4, 3, 10, 2));
    AddFrame(*picture, FrameDef(1, 1, 2, 2, 10, 2));
    picture->Memory().SetLimit(1 << 20);
    clock.SetAutoAdvance(1);  // the painter runs inside the draw call
    // A plain try block instead of EXPECT_THROW gives access to the message, which has to name the
    // size and the need. 1,440,000 bytes are 1.37 MiB, printed as 1.4.
    try {
        picture->DrawPicture(canvas.Canvas(), TRect{0, 0, 400, 300});
        FAIL() << "expected the memory limit";
    } catch (const EGIFMemoryLimit& e) {
        EXPECT_NE(std::string(e.what()).find("Painter buffers of 400 x 300 pixels needs 1.4 MiB"), std::string::npos)
            << e.what();
    }
    // The refused painter must not stay registered with the picture, or the second draw below
    // would start with a stale one.
    EXPECT_EQ(PainterCount(*picture), 0u);
    EXPECT_EQ(canvas.At(0, 0), RGBColor(9, 9, 9)) << "nothing drawn";
    // With room for them the same picture plays; the last frame is left on screen.
    picture->Memory().SetLimit(2 << 20);
    // The picture is scaled by 100, so the second frame covers 100 to 299 both ways and (150, 150)
    // is inside it. Pixel (0, 0) belongs to the first frame alone. The new limit of 2,097,152
    // bytes leaves room for the 1,440,000 needed.
    picture->DrawPicture(canvas.Canvas(), TRect{0, 0, 400, 300});
    EXPECT_EQ(canvas.At(150, 150), Palette[1]);
    EXPECT_EQ(canvas.At(0, 0), RGBColor(9, 9, 9)) << "the first frame's area restored";
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// Observable only when the target no longer shows the composed picture: a method-3 frame
// after method 1 leaves the rest of the target alone, the next copied frame repairs it.
TEST_F(DisposalTest, PreviousAfterDoNotDisposeDrawsStraightOntoTheTarget) {
    TTestCanvas canvas(8, 8, 0);
    auto picture = MakePalettedPicture(4, 4, gpAnimate | gpDirectPaint | gpTransparent);
    AddFrame(*picture, FrameDef(0, 0, 4, 4, 10, 1));
    // A method 3 frame whose pixels are all transparent index 0, apart from the one set to index 4
    // below.
    FrameDef holes(2, 2, 2, 2, 10, 3);
    holes.Fill = 0;
    holes.Transparent = 0;
    AddFrame(*picture, holes)->Indices()[0] = 4;  // one opaque yellow pixel at (2, 2)
    // Draws only pixel (0, 0), yet the whole composed picture is copied to the target with it,
    // which is what repairs the scribble.
    AddFrame(*picture, FrameDef(0, 0, 1, 1, 10, 1));
    const COLORREF scribble = RGBColor(7, 7, 7);
    std::vector<COLORREF> atScribble, atFrame;
    // Samples picture pixels (1, 0) and (2, 2) after each frame. The scribble is made after
    // sampling frame 0, so it first appears in the second sample.
    PictureRender(*picture).AfterPaintHandler = [&](TGIFPainter* p) {
        atScribble.push_back(canvas.At(Area().Left + 1, Area().Top));
        atFrame.push_back(canvas.At(Area().Left + 2, Area().Top + 2));
        if (p->CurrentFrame == 0) canvas.Set(Area().Left + 1, Area().Top, scribble);
    };
    clock.SetAutoAdvance(1);
    picture->DrawPicture(canvas.Canvas(), Area());
    // Frame 1 leaves the scribbled pixel alone, which shows that nothing was copied from a buffer;
    // frame 2 brings back the colour of frame 0.
    EXPECT_EQ(atScribble, (std::vector<COLORREF>{Palette[1], scribble, Palette[1]}));
    // The yellow pixel lasts for one frame: method 3 kept it out of the composed picture, so the
    // next copy restores index 1.
    EXPECT_EQ(atFrame, (std::vector<COLORREF>{Palette[1], Palette[4], Palette[1]}));
}

}  // namespace
}  // namespace render_test
