// Our side of the compose benchmarks: a file loaded, then one pass of its painter drawn
// through the real frame rendering onto a 32-bit surface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Stream.h"
#include "render/Render.h"

inline COLORREF BackgroundOf(TGIFImage& picture) {
    if (picture.GlobalColors() && picture.GlobalColors()->Count() > 0) return picture.ScreenBackgroundColor();
    return RGBColor(255, 255, 255);
}

// One file: load, then one pass of a painter inside the draw call on a virtual clock that
// jumps to every deadline. Answers the frames painted.
inline int OursComposeAll(const std::vector<std::uint8_t>& bytes, std::vector<std::uint32_t>& pixels) {
    TMemoryStream stream(bytes);
    TGIFImage picture;
    picture.LoadFromStream(stream);
    const int width = picture.PictureWidth();
    const int height = picture.PictureHeight();
    if (width <= 0 || height <= 0 || picture.FrameCount() == 0) return 0;
    pixels.assign(static_cast<std::size_t>(width) * height, BackgroundOf(picture));
    const TSurface surface{pixels.data(), width, height};
    TWindowCanvas canvas(surface, TPoint{0, 0}, TRect{0, 0, width, height});
    int painted = 0;
    picture.PaintFlags = gpTransparent | gpAnimate | gpDirectPaint;
    PictureRender(picture).AfterPaintHandler = [&](TGIFPainter*) { ++painted; };
    picture.DrawPicture(canvas, TRect{0, 0, width, height});
    return picture.FrameCount() == 1 ? 1 : painted;
}
