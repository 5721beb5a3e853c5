// The animation painter: plays one multi-frame picture into one rectangle of one
// canvas, on a thread of its own (gpAsync) or inside the draw call.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Thread.h"
#include "render/PictureRender.h"
#include "render/Render.h"

class TGIFPainter : public TThread {
public:
    // Runs on the caller's (main) thread. With a slot, the slot names the new painter.
    TGIFPainter(TGIFImage* picture, TCanvas& canvas, const TRect& rect, TGIFPaintFlags flags,
                TGIFPainter** ownerSlot = nullptr);
    // Runs ReleaseResources if that has not happened yet (the synchronous end).
    ~TGIFPainter() override;

    // With gpAsync, starts the thread; without it, does nothing.
    void Launch();
    // The run. The thread body with gpAsync; called directly by the draw entry without it.
    void RunAnimation();
    // Main thread, at any time; repeated calls are harmless.
    void RequestStop();
    // The end-of-life clean-up; runs at most once.
    void ReleaseResources();

    // Main-thread paint steps.
    void PaintUnbuffered();
    void PaintBuffered();
    void ClearFrameArea();

    // Runs step on the main thread (gpAsync) or directly; nothing once terminated.
    void RunOnMainThread(const std::function<void()>& step);
    void FireHandler(const TGIFPainterHandler& handler);

    // Fields. The picture and canvas are borrowed.
    TGIFImage* PaintedPicture;
    TCanvas* const TargetCanvas;
    const TRect TargetRect;
    const TGIFPaintFlags PaintFlags;
    int SpeedPercent;
    int CurrentFrame = -1;
    std::uint8_t ThisDisposal = 0;
    std::uint8_t LastDisposal = 0;
    std::unique_ptr<TBitmap> ComposeBuffer;
    std::unique_ptr<TBitmap> ScratchBuffer;
    std::unique_ptr<TBitmap> Underlay;
    HDC WatchedDC = 0;
    // Read by the draw entry's wait on the main thread while the run resets it.
    std::atomic<bool> HasPainted{false};
    TGIFPainter** OwnerSlot = nullptr;
    std::unique_ptr<TWaitableEvent> WakeEvent;
    std::exception_ptr CaughtError;
    std::string CaughtMessage;
    const TGIFPainterHandler* PendingHandler = nullptr;
    TGIFPainterHandler StartPaintHandler;
    TGIFPainterHandler PaintHandler;
    TGIFPainterHandler AfterPaintHandler;
    TGIFPainterHandler LoopHandler;
    TGIFPainterHandler EndPaintHandler;

    COLORREF FillColor = 0;

protected:
    void Execute() override { RunAnimation(); }
    void WakeForKill() override;

private:
    // What one run keeps between frames.
    struct RunState {
        int PendingDelay = 0;
        int WaitMs = 0;
        int LastWaitMs = 0;
        std::uint32_t LastTick = 0;
        int LoopsLeft = 1;
        int LoopStartFrame = 0;
        bool LoopingMet = false;
    };

    bool Async() const { return (PaintFlags & gpAsync) != 0; }
    void RunPasses(RunState& run);
    void WaitForFrame(RunState& run);
    void WaitAsync(RunState& run);
    void WaitSync(RunState& run);
    void PumpMessages();
    void ReadFrameExtensions(RunState& run, TGIFSubImage& frame);
    int FrameDelayOf(TGIFSubImage& frame) const;
    void PrepareBuffers();
    void Abandon();  // a killed painter's clean-up: nothing handed over, nothing listed

    HDC createdDC_ = 0;  // the target's DC, taken on the main thread at creation
    bool released_ = false;
};
