// The picture's draw entry and the registry of its painters. Everything here runs on
// the main thread; every wait keeps serving the painters' hand-overs, or a painter
// could never reach the state that is waited for.
#include <algorithm>
#include <mutex>

#include "platform/core/Clock.h"
#include "platform/core/MainThread.h"
#include "render/FrameRender.h"
#include "render/Painter.h"
#include "render/PictureRender.h"
#include "render/Render.h"

namespace {

// Serves hand-overs until none is pending. Answers false when a quit request was met
// (its exit code in *code).
bool ServePending(int* code) {
    while (ServeOneHandOver()) {
        if (TakeQuitRequest(code)) return false;
    }
    return true;
}

// A painter that can be waited for: asynchronous, and not the one whose step the main
// thread is running right now (that one cannot end before we return to it).
bool Awaitable(const TGIFPainter& painter) {
    return (painter.PaintFlags & gpAsync) && !painter.StepRunning();
}

struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

}  // namespace

void TGIFPictureRender::PaintPicture(TCanvas& canvas, const TRect& rect) {
    if (DrawActive || Picture.FrameCount() == 0) return;
    DrawActive = true;
    ClearOnExit clearActive{DrawActive};

    if (Picture.FrameCount() == 1 || !(Picture.PaintFlags & gpAnimate)) {
        FrameRender(*Picture.FrameAt(0))
            .DrawFrame(canvas, rect, (Picture.PaintFlags & gpTransparent) != 0, (Picture.PaintFlags & gpTile) != 0);
        return;
    }
    if (CachedBitmap && !(Picture.PaintFlags & gpDirectPaint)) {
        DrawCachedBitmap(canvas, rect, *CachedBitmap);
        return;
    }

    std::lock_guard<std::recursive_mutex> lock(PainterList.Lock);
    if (CurrentPainter && CurrentPainter->TargetCanvas == &canvas && EqualRect(CurrentPainter->TargetRect, rect)) {
        return;  // that painter keeps drawing
    }
    StopCurrentPainter();
    // Still named: a quit request ended the wait before the old painter was gone.
    if (CurrentPainter) return;

    TCanvas* painterCanvas = &canvas;
    TRect painterRect = rect;
    if (!(Picture.PaintFlags & gpDirectPaint)) {
        TBitmap* cached = PrepareCachedBitmap();
        painterCanvas = &cached->Canvas();
        painterRect = TRect{0, 0, Picture.PictureWidth(), Picture.PictureHeight()};
        // The painter starts from what the canvas shows.
        painterCanvas->CopyRect(painterRect, canvas, rect);
    }
    StartPainter(&CurrentPainter, *painterCanvas, Picture.PaintFlags, painterRect);
    if (!CurrentPainter) return;
    CurrentPainter->Launch();
    if (Picture.PaintFlags & gpDirectPaint) return;

    // Wait for the first frame.
    while (CurrentPainter && !CurrentPainter->Terminated() && !CurrentPainter->HasPainted) {
        if (!ServeOneHandOver()) Sleep(0);
        int code = 0;
        if (TakeQuitRequest(&code)) {
            PostQuitRequest(code);
            return;
        }
    }
    TBitmap* bitmap = CachedBitmap ? CachedBitmap.get() : ObtainCachedBitmap();
    if (bitmap) DrawCachedBitmap(canvas, rect, *bitmap);
}

TGIFPainter* TGIFPictureRender::StartPainter(TGIFPainter** slot, TCanvas& canvas, TGIFPaintFlags flags,
                                             const TRect& rect) {
    if (Picture.IsEmptyPicture() || rect.IsEmpty()) {
        if (slot) *slot = nullptr;
        return nullptr;
    }
    if (Picture.FrameCount() == 1) flags &= static_cast<TGIFPaintFlags>(~(gpAsync | gpAnimate));
    // Every frame's render state is attached here, on the main thread: an asynchronous
    // painter builds the coming frame's bitmap on its own thread, into a state it finds.
    for (int i = 0; i < Picture.FrameCount(); ++i) FrameRender(*Picture.FrameAt(i));

    auto* painter = new TGIFPainter(&Picture, canvas, rect, flags, slot);
    {
        std::lock_guard<std::recursive_mutex> lock(PainterList.Lock);
        PainterList.Items.push_back(painter);
    }
    painter->StartPaintHandler = StartPaintHandler;
    painter->PaintHandler = PaintHandler;
    painter->AfterPaintHandler = AfterPaintHandler;
    painter->LoopHandler = LoopHandler;
    painter->EndPaintHandler = EndPaintHandler;

    if (flags & gpAsync) {
        painter->SetPriority(Picture.PainterPriority);
        return painter;
    }
    painter->RunAnimation();  // frees the painter at its end
    if (slot) *slot = nullptr;
    return nullptr;
}

void TGIFPictureRender::StopCurrentPainter() {
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(PainterList.Lock);
            if (!CurrentPainter) break;
            CurrentPainter->RequestStop();
            if (!Awaitable(*CurrentPainter)) break;
        }
        int code = 0;
        if (!ServePending(&code)) {
            PostQuitRequest(code);
            return;  // CachedBitmap stays
        }
        Sleep(0);
    }
    FreeCachedBitmap();
}

void TGIFPictureRender::StopPainters() {
    try {
        for (;;) {
            std::size_t waitFor = 0;
            {
                std::lock_guard<std::recursive_mutex> lock(PainterList.Lock);
                auto& items = PainterList.Items;
                for (auto it = items.rbegin(); it != items.rend(); ++it) {
                    (*it)->RequestStop();
                    if (Awaitable(**it)) ++waitFor;
                }
            }
            // Synchronous painters run further up this thread's calls and end when we return.
            if (waitFor == 0) break;
            int code = 0;
            if (!ServePending(&code)) {
                KillAsyncPainters();
                break;
            }
            Sleep(0);
        }
    } catch (...) {
        FreeCachedBitmap();
        throw;
    }
    FreeCachedBitmap();
}

void TGIFPictureRender::KillAsyncPainters() {
    std::lock_guard<std::recursive_mutex> lock(PainterList.Lock);
    auto& items = PainterList.Items;
    for (std::size_t i = items.size(); i-- > 0;) {
        TGIFPainter* painter = items[i];
        if (!(painter->PaintFlags & gpAsync)) continue;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        // Nothing may keep naming a painter that is about to disappear.
        if (CurrentPainter == painter) CurrentPainter = nullptr;
        if (painter->OwnerSlot && *painter->OwnerSlot == painter) *painter->OwnerSlot = nullptr;
        if (painter->Kill()) delete painter;
    }
}

void TGIFPictureRender::DetachPainters() {
    std::lock_guard<std::recursive_mutex> lock(PainterList.Lock);
    for (TGIFPainter* painter : PainterList.Items) painter->PaintedPicture = nullptr;
}

void TGIFPictureRender::DrawCachedBitmap(TCanvas& canvas, const TRect& rect, TBitmap& bitmap) {
    if (!(Picture.PaintFlags & gpTile)) {
        canvas.StretchDraw(rect, bitmap);
        return;
    }
    const int width = Picture.PictureWidth();
    const int height = Picture.PictureHeight();
    // A picture without size has nothing to repeat (and would never step on).
    if (width <= 0 || height <= 0) return;
    for (int x = rect.Left; x < rect.Right; x += width) {
        for (int y = rect.Top; y < rect.Bottom; y += height) {
            canvas.StretchDraw(TRect{x, y, x + width, y + height}, bitmap);
        }
    }
}
