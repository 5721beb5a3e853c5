// The window composed at the device's own resolution, for a screen denser than the form's
// pixels (or a window shrunk to fit its screen): the photograph under everything scaled
// smoothly, the pixel art above it sharp (every form pixel a square of the next whole
// factor, smoothed down to the fraction), the labels' text drawn by the system at the
// device's size and the focus frame's dots a device-sized pixel wide. The form keeps
// drawing at its own size, in layers (TForm::SetLayered); this only reads them.
#pragma once

#include "platform/gdi/Gdi.h"

class TForm;

// target: the whole window, 0x00BBGGRR like the form's store; its size over the form's
// gives the scale. Composes the device pixels covering formArea.
void ComposeDense(TForm& form, const TRect& formArea, const TSurface& target);
