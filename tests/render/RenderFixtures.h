// Tiny pictures built through the model, and a canvas whose pixels a test can read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Render.h"

namespace render_test {

struct TFrameSpec {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<COLORREF> Colors;       // the local table; empty for none
    std::vector<std::uint8_t> Indices;  // Width * Height, rows top to bottom
    int TransparentIndex = -1;          // -1: no graphic control block
};

// A picture with the given logical screen; frames are added with AddTestFrame.
inline std::unique_ptr<TGIFImage> MakePicture(int width, int height, TGIFPaintFlags flags = 0x060F) {
    auto picture = std::make_unique<TGIFImage>();
    picture->PaintFlags = flags;
    picture->ScreenHeader->ScreenDescriptor.LogicalWidth = static_cast<std::uint16_t>(width);
    picture->ScreenHeader->ScreenDescriptor.LogicalHeight = static_cast<std::uint16_t>(height);
    return picture;
}

inline TGIFSubImage* AddTestFrame(TGIFImage& picture, const TFrameSpec& shape) {
    auto* frame = new TGIFSubImage(&picture);
    picture.AddFrame(frame);
    frame->SetFrameRect(shape.Left, shape.Top, shape.Width, shape.Height);
    for (COLORREF color : shape.Colors) frame->LocalColors()->AppendColor(color);
    for (std::size_t i = 0; i < shape.Indices.size() && i < frame->IndexCount(); ++i) {
        frame->Indices()[i] = shape.Indices[i];
    }
    if (shape.TransparentIndex >= 0) {
        auto* control = new TGIFGraphicControlExtension(frame);
        frame->ExtensionItems->Append(control);
        control->SetTransparentIndex(static_cast<std::uint8_t>(shape.TransparentIndex));
        control->SetHasTransparentColor(true);
    }
    return frame;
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

}  // namespace render_test
