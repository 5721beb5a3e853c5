// The render tests' fixtures: tiny pictures built through the model (still frames with
// their own colours, and animation frames with timing and disposal over an eight-colour
// global table), a canvas whose pixels a test can read, and a fixture that drives
// painters on the virtual clock from the test's main thread. Pictures are built in
// code rather than read from files so that each test shows the pixels it checks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/MainThread.h"
#include "platform/core/Thread.h"
#include "render/Painter.h"
#include "render/Render.h"
#include "tests/support/ServeUntil.h"

namespace render_test {

// The animation pictures' global colours, by index.
constexpr COLORREF Palette[] = {
    RGBColor(0, 0, 0),     RGBColor(255, 0, 0),   RGBColor(0, 255, 0),   RGBColor(0, 0, 255),
    RGBColor(255, 255, 0), RGBColor(0, 255, 255), RGBColor(255, 0, 255), RGBColor(255, 255, 255),
};
constexpr int PaletteSize = 8;

// A picture with the given logical screen and no colour table; frames are added with
// AddTestFrame or AddFrame.
inline std::unique_ptr<TGIFImage> MakePicture(int width, int height, TGIFPaintFlags flags = 0x060F) {
    auto picture = std::make_unique<TGIFImage>();
    picture->PaintFlags = flags;
    picture->ScreenHeader->ScreenDescriptor.LogicalWidth = static_cast<std::uint16_t>(width);
    picture->ScreenHeader->ScreenDescriptor.LogicalHeight = static_cast<std::uint16_t>(height);
    return picture;
}

// The same with Palette as its global table.
inline std::unique_ptr<TGIFImage> MakePalettedPicture(int width, int height, TGIFPaintFlags flags) {
    auto picture = MakePicture(width, height, flags);
    for (COLORREF c : Palette) picture->GlobalColors()->AppendColor(c);
    picture->ScreenHeader->RecomputeScreenFlags();
    return picture;
}

inline TGIFGraphicControlExtension* AddControl(TGIFSubImage& frame, int delay, int disposal, int transparent) {
    auto* control = new TGIFGraphicControlExtension(&frame);
    frame.ExtensionItems->Append(control);
    control->SetFrameDelay(static_cast<std::uint16_t>(delay));
    control->SetDisposalMethod(static_cast<std::uint8_t>(disposal));
    if (transparent >= 0) {
        control->SetTransparentIndex(static_cast<std::uint8_t>(transparent));
        control->SetHasTransparentColor(true);
    }
    return control;
}

// A still frame with colours of its own.
struct TFrameSpec {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<COLORREF> Colors;       // the local table; empty for none
    std::vector<std::uint8_t> Indices;  // Width * Height, rows top to bottom
    int TransparentIndex = -1;          // -1: no graphic control block
};

inline TGIFSubImage* AddTestFrame(TGIFImage& picture, const TFrameSpec& shape) {
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    frame->SetFrameRect(shape.Left, shape.Top, shape.Width, shape.Height);
    for (COLORREF color : shape.Colors) frame->LocalColors()->AppendColor(color);
    for (std::size_t i = 0; i < shape.Indices.size() && i < frame->IndexCount(); ++i) {
        frame->Indices()[i] = shape.Indices[i];
    }
    if (shape.TransparentIndex >= 0) AddControl(*frame, 0, 0, shape.TransparentIndex);
    return frame;
}

// An animation frame in the global colours, with its delay and disposal.
struct FrameDef {
    FrameDef(int left, int top, int width, int height, int delay = -1, int disposal = 0)
        : Left(left), Top(top), Width(width), Height(height), Delay(delay), Disposal(disposal) {}
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::uint8_t Fill = 1;             // index of every pixel unless Pixels is given
    std::vector<std::uint8_t> Pixels;  // Width * Height indices, rows top to bottom
    int Delay = -1;                    // -1: no graphic control extension at all
    int Disposal = 0;
    int Transparent = -1;  // transparent index, -1 for none
};

inline TGIFSubImage* AddFrame(TGIFImage& picture, const FrameDef& def) {
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    frame->SetFrameRect(def.Left, def.Top, def.Width, def.Height);
    for (std::uint32_t i = 0; i < frame->IndexCount(); ++i) {
        frame->Indices()[i] = def.Pixels.empty() ? def.Fill : def.Pixels[i];
    }
    if (def.Delay >= 0) AddControl(*frame, def.Delay, def.Disposal, def.Transparent);
    return frame;
}

inline void AddLoop(TGIFSubImage& frame, int count) {
    auto* loop = new TGIFAppExtNSLoop(&frame);
    loop->LoopCount = static_cast<std::uint16_t>(count);
    frame.ExtensionItems->Append(loop);
}

// A picture of n full-size frames of 4 x 4 with the given delays (-1: no extension).
inline std::unique_ptr<TGIFImage> MakeTimedPicture(const std::vector<int>& delays, TGIFPaintFlags flags) {
    auto picture = MakePalettedPicture(4, 4, flags);
    for (std::size_t i = 0; i < delays.size(); ++i) {
        FrameDef def(0, 0, 4, 4);
        def.Fill = static_cast<std::uint8_t>(1 + i % (PaletteSize - 1));
        def.Delay = delays[i];
        AddFrame(*picture, def);
    }
    return picture;
}

// A 32-bit surface with a display DC onto it, filled with one colour.
class TTestCanvas {
public:
    TTestCanvas(int width, int height, COLORREF fill)
        : pixels_(static_cast<std::size_t>(width) * height, fill),
          surface_{pixels_.data(), width, height},
          canvas_(surface_, TPoint{0, 0}, TRect{0, 0, width, height}) {}

    TCanvas& Canvas() { return canvas_; }
    COLORREF At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * surface_.Width + x] & 0xFFFFFF; }
    void Set(int x, int y, COLORREF c) { pixels_[static_cast<std::size_t>(y) * surface_.Width + x] = c; }
    int Width() const { return surface_.Width; }
    int Height() const { return surface_.Height; }

private:
    std::vector<std::uint32_t> pixels_;
    TSurface surface_;
    TWindowCanvas canvas_;
};

struct TProgressEntry {
    TProgressStage Stage;
    int Percent;
    std::string Message;
    friend bool operator==(const TProgressEntry&, const TProgressEntry&) = default;
};

// What the handlers saw: one entry per event, with the virtual time.
struct Event {
    enum Kind { Start, Paint, AfterPaint, Loop, End } What;
    int Frame;
    std::uint32_t Time;
    friend bool operator==(const Event&, const Event&) = default;
};

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        BindMainThread();
        SetCurrentClock(&clock);
        startThreads_ = UnjoinedThreads();
    }

    // Tests declare their canvas before their picture, so that the picture's end stops
    // its painters while the canvas still exists.
    void TearDown() override {
        JoinFinishedThreads();
        SetCurrentClock(nullptr);
        EXPECT_EQ(UnjoinedThreads(), startThreads_);
    }

    // Records every handler call of the picture's painters.
    void Watch(TGIFImage& picture) {
        auto record = [this](Event::Kind kind) {
            return [this, kind](TGIFPainter* p) { events.push_back({kind, p->CurrentFrame, clock.Milliseconds()}); };
        };
        PictureRender(picture).StartPaintHandler = record(Event::Start);
        PictureRender(picture).PaintHandler = record(Event::Paint);
        PictureRender(picture).AfterPaintHandler = record(Event::AfterPaint);
        PictureRender(picture).LoopHandler = record(Event::Loop);
        PictureRender(picture).EndPaintHandler = record(Event::End);
    }

    // Painter tests under the sanitizers may need longer than the default limit.
    template <class Pred>
    bool ServeUntil(Pred pred) {
        return ::ServeUntil(pred, std::chrono::seconds(20));
    }

    // Lets the picture's painters run until each waits on the clock or all have ended.
    bool Settle(TGIFImage& picture, std::size_t waiters = 1) {
        return ServeUntil([&] {
            if (PainterCount(picture) == 0) return true;
            return clock.BlockedWaiters() >= waiters && !HandOverPending();
        });
    }

    // Advances from wait to wait until the painters end; false if they are still running
    // after maxSteps waits.
    bool RunToEnd(TGIFImage& picture, int maxSteps = 1000) {
        for (int i = 0; i < maxSteps; ++i) {
            if (!Settle(picture)) return false;
            if (PainterCount(picture) == 0) return true;
            if (!clock.AdvanceToNextDeadline()) return false;  // a wait without limit
        }
        return false;
    }

    static std::size_t PainterCount(TGIFImage& picture) {
        std::lock_guard<std::recursive_mutex> lock(PictureRender(picture).PainterList.Lock);
        return PictureRender(picture).PainterList.Items.size();
    }

    std::vector<int> Frames(Event::Kind kind) const {
        std::vector<int> out;
        for (const Event& e : events)
            if (e.What == kind) out.push_back(e.Frame);
        return out;
    }
    std::vector<std::uint32_t> Times(Event::Kind kind) const {
        std::vector<std::uint32_t> out;
        for (const Event& e : events)
            if (e.What == kind) out.push_back(e.Time);
        return out;
    }
    int Count(Event::Kind kind) const { return static_cast<int>(Frames(kind).size()); }

    TVirtualClock clock{1000};
    std::vector<Event> events;

private:
    std::size_t startThreads_ = 0;
};

}  // namespace render_test
