#include "render/Painter.h"

#include <algorithm>

#include "platform/core/MainThread.h"
#include "render/FrameRender.h"
#include "render/PictureRender.h"

TGIFPainter::TGIFPainter(TGIFImage* picture, TCanvas& canvas, const TRect& rect, TGIFPaintFlags flags,
                         TGIFPainter** ownerSlot)
    : PaintedPicture(picture),
      TargetCanvas(&canvas),
      TargetRect(rect),
      PaintFlags(flags),
      SpeedPercent(picture->SpeedPercent) {
    FreeOnTerminate = true;
    OnTerminate = [this](TThread*) { ReleaseResources(); };
    // The event lets a stop cut a long wait short; without it WaitAsync has to poll.
    if ((flags & gpAsync) && (flags & gpAnimate) && picture->FrameCount() > 1 && SpeedPercent >= 0) {
        WakeEvent = CreateWakeEvent();
    }
    // The handle is taken here, on the main thread; the run only records it.
    if (flags & gpValidateCanvas) createdDC_ = canvas.Handle();
    PrepareBuffers();
    OwnerSlot = ownerSlot;
    // Published last, so that an exception from PrepareBuffers leaves the caller's slot untouched.
    if (ownerSlot) *ownerSlot = this;
}

TGIFPainter::~TGIFPainter() {
    // A killed painter was taken off the picture by whoever killed it.
    if (!Killed()) ReleaseResources();
}

void TGIFPainter::Launch() {
    if (Async()) Resume();
}

void TGIFPainter::RunAnimation() {
    try {
        if (PaintFlags & gpValidateCanvas) WatchedDC = createdDC_;
        CurrentFrame = 0;
        FireHandler(StartPaintHandler);
        HasPainted = false;
        RunState run;
        // Asynchronously the first frame is painted without a wait; the synchronous painter starts
        // with the smallest delay, so it passes through WaitSync and serves the queue once before
        // painting.
        run.PendingDelay = Async() ? 0 : 1;
        LastDisposal = 1;
        run.LastTick = timeGetTime();
        run.LastWaitMs = 0;
        RunPasses(run);
        CurrentFrame = -1;
        FireHandler(EndPaintHandler);
    } catch (const ThreadCancelled&) {
        // Killed while a step was queued: nothing more to do.
        Terminate();
    } catch (const std::exception& e) {
        Terminate();
        CaughtError = std::current_exception();
        CaughtMessage = e.what();
    } catch (...) {
        Terminate();
        CaughtError = std::current_exception();
        CaughtMessage = "unknown error";
    }
    // The synchronous painter owns itself, so neither this method nor its caller may touch the
    // object after this.
    if (!Async()) delete this;
}

void TGIFPainter::RunPasses(RunState& run) {
    while ((run.LoopsLeft != 0 || (PaintFlags & gpLoopForever)) && !Terminated()) {
        CurrentFrame = run.LoopStartFrame;
        if (HasPainted) FireHandler(LoopHandler);
        for (;;) {
            // Terminated first: a detached or stopped painter must not look at the frames.
            TGIFImage* picture = PaintedPicture;
            if (Terminated() || !picture || CurrentFrame >= picture->FrameCount()) break;
            TGIFSubImage* frame = picture->FrameAt(CurrentFrame);
            if (frame->IsEmptyFrame()) break;

            WaitForFrame(run);
            if (Terminated()) break;
            FireHandler(PaintHandler);
            if (Terminated()) break;
            // Stands for a frame without a control extension; ReadFrameExtensions overwrites it
            // otherwise.
            ThisDisposal = 1;
            ReadFrameExtensions(run, *frame);
            RunOnMainThread([this] {
                if (ComposeBuffer) {
                    PaintBuffered();
                } else {
                    PaintUnbuffered();
                }
            });
            LastDisposal = ThisDisposal;
            if (Terminated()) break;
            // Kept for the next WaitForFrame, also across the end of a pass, so the last frame
            // gets its delay before the loop restarts.
            run.PendingDelay = FrameDelayOf(*frame);
            // A handler that moved CurrentFrame decides the next frame.
            const int noted = CurrentFrame;
            FireHandler(AfterPaintHandler);
            if (Terminated()) break;
            if (CurrentFrame == noted) ++CurrentFrame;
            if (!(PaintFlags & gpAnimate)) break;
        }
        // A loop count of 3 is read during the first pass and drops to 2 at its end, which makes
        // three passes in all. Negative counts are never lowered and so loop until stopped.
        if (run.LoopsLeft > 0) --run.LoopsLeft;
        if ((PaintFlags & (gpLoop | gpAnimate)) != (gpLoop | gpAnimate)) break;
    }
}

void TGIFPainter::WaitForFrame(RunState& run) {
    if (run.PendingDelay <= 0) {
        Sleep(0);
        return;
    }
    // Render the coming frame now, so that the paint on the main thread only copies.
    if (TGIFImage* picture = PaintedPicture) FrameRender(*picture->FrameAt(CurrentFrame)).ObtainBitmap();
    const std::uint32_t nowTick = timeGetTime();
    if (SpeedPercent > 0) {
        // Half of what the last cycle overran its planned wait comes off this one.
        const int overrun = static_cast<int>(nowTick - run.LastTick) - run.LastWaitMs;
        const int h = overrun / 2;
        run.WaitMs = MulDiv(run.PendingDelay * DelayMultiplier - h, 100, SpeedPercent);
        run.LastWaitMs = run.WaitMs;
    } else {
        run.WaitMs = Async() ? -1 : MaximumFrameDelay * DelayMultiplier;
    }
    run.LastTick = nowTick;
    if (Async()) {
        WaitAsync(run);
    } else {
        WaitSync(run);
    }
}

void TGIFPainter::WaitAsync(RunState& run) {
    if (run.WaitMs <= 0 && SpeedPercent != 0) return;
    bool woken = false;
    if (WakeEvent) {
        // The wait is counted from the reading the overrun correction used.
        woken = run.WaitMs < 0 ? WakeEvent->WaitFor(-1)
                               : WakeEvent->WaitUntil(run.LastTick + static_cast<std::uint32_t>(run.WaitMs));
    } else {
        // Only a one-frame painter has no event; sleep in slices so that a stop is seen.
        const std::uint32_t start = timeGetTime();
        while (!Terminated()) {
            int left = 100;
            if (run.WaitMs >= 0) {
                left = run.WaitMs - static_cast<int>(timeGetTime() - start);
                if (left <= 0) break;
            }
            Sleep(std::min(left, 100));
        }
        woken = Terminated();
    }
    if (woken) {
        run.LastWaitMs = 0;
        run.LastTick = timeGetTime();
    }
}

void TGIFPainter::WaitSync(RunState& run) {
    if (run.WaitMs < 1) run.WaitMs = 1;
    std::uint32_t t = timeGetTime();
    while (run.WaitMs > 0 && !Terminated()) {
        Sleep(run.WaitMs < 100 ? run.WaitMs : 100);
        run.WaitMs -= static_cast<int>(timeGetTime() - t);
        // Taken before the queue is served, so time spent there is deducted from the remaining
        // wait.
        t = timeGetTime();
        PumpMessages();
    }
}

// The synchronous painter runs inside the draw call: it keeps the main thread's queue
// served while it waits, and a quit request ends it (and is passed on).
void TGIFPainter::PumpMessages() {
    if (!IsMainThread()) return;
    while (!Terminated() && ServeOneHandOver()) {
        int code = 0;
        if (TakeQuitRequest(&code)) {
            PostQuitRequest(code);
            Terminate();
        }
    }
}

void TGIFPainter::ReadFrameExtensions(RunState& run, TGIFSubImage& frame) {
    if (!frame.ExtensionItems) return;
    for (TGIFItem* item : frame.ExtensionItems->Entries) {
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(item)) {
            // Only the first looping extension of a run counts.
            if (run.LoopingMet) continue;
            run.LoopingMet = true;
            run.LoopsLeft = loop->LoopCount;
            if (Async() && (loop->LoopCount == 0 || (PaintFlags & gpLoopForever))) run.LoopsLeft = -1;
            // Later passes restart at the frame carrying the extension, so frames before it play
            // once.
            run.LoopStartFrame = CurrentFrame;
        } else if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(item)) {
            ThisDisposal = control->DisposalMethod();
        }
    }
}

int TGIFPainter::FrameDelayOf(TGIFSubImage& frame) const {
    const TGIFGraphicControlExtension* control = frame.Control();
    if (!control || control->FrameDelay() == 0) return DefaultFrameDelay;
    int delay = std::max<int>(control->FrameDelay(), MinimumFrameDelay);
    // The upper limit applies only here because a synchronous wait holds up the draw call.
    if (!Async()) delay = std::min(delay, MaximumFrameDelay);
    return delay;
}

void TGIFPainter::PaintUnbuffered() {
    TGIFImage* picture = PaintedPicture;
    if (!picture) return;
    FrameRender(*picture->FrameAt(CurrentFrame))
        .DrawFrame(*TargetCanvas, TargetRect, (PaintFlags & gpTransparent) != 0, (PaintFlags & gpTile) != 0);
    HasPainted = true;
}

void TGIFPainter::RunOnMainThread(const std::function<void()>& step) {
    if (Terminated()) return;
    if (Async()) {
        Synchronize(step);
    } else {
        step();
    }
}

void TGIFPainter::FireHandler(const TGIFPainterHandler& handler) {
    if (!handler) return;
    PendingHandler = &handler;
    try {
        RunOnMainThread([this] {
            if (PendingHandler && *PendingHandler) (*PendingHandler)(this);
        });
    } catch (...) {
        PendingHandler = nullptr;
        throw;
    }
    PendingHandler = nullptr;
}

void TGIFPainter::RequestStop() {
    // The flag goes first, so that a thread woken by the event already finds itself stopped.
    Terminate();
    if (!Async()) return;
    if (WakeEvent) WakeEvent->SetEvent();
    SetPriority(tpNormal);
    // A painter that never ran starts now, sees the stop and releases itself.
    if (Suspended()) Resume();
}

void TGIFPainter::WakeForKill() {
    if (WakeEvent) WakeEvent->SetEvent();
}

void TGIFPainter::ReleaseResources() {
    // Both OnTerminate and the destructor come here; the second call must do nothing.
    if (released_) return;
    released_ = true;
    if (TGIFImage* picture = PaintedPicture) {
        TPainterList& painters = PictureRender(*picture).PainterList;
        std::lock_guard<std::recursive_mutex> lock(painters.Lock);
        // The slot may already hold another painter, which must stay.
        if (OwnerSlot && *OwnerSlot == this) *OwnerSlot = nullptr;
        auto& items = painters.Items;
        items.erase(std::remove(items.begin(), items.end(), this), items.end());
    }
    PaintedPicture = nullptr;
    ComposeBuffer.reset();
    ScratchBuffer.reset();
    Underlay.reset();
    WakeEvent.reset();
}
