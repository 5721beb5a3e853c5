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

// When above 0, an asynchronous painter's wake-ups land on the nearest multiple of this
// many milliseconds of the clock, so that painters whose frames fall due within one
// period hand their paints over together and the main thread serves them in one wake-up.
// Rounding to the nearest keeps the average frame rate; a frame moves by at most half a
// period, which the display could not show anyway. 0 (the default) wakes exactly when
// the frame timing says; the desktop sets its display's frame period.
// Measured by bench/wake_grid_bench.py on the calendar with every door open under Xvfb
// (60 Hz to Qt, so 17 ms), 7 alternated pairs of 20-second runs against
// WINTRELOR_WAKE_GRID_MS=0, machine load 3 to 6 on 2 cores. Medians: voluntary context
// switches of the whole process 541/s against 602/s (ranges 518-565 and 572-616), of
// the main thread 149/s against 195/s (145-165 and 170-196); CPU 3.25 % against 3.05 %
// of one core, within the noise (2.45-3.75 and 2.80-4.00).
extern int PainterWakeGridMs;
// The grid for a display that refreshes hz times a second: its frame period, or 16 ms
// when the rate is unknown or implausible.
int WakeGridForRefreshRate(double hz);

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
