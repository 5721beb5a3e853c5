// The renderer's program-wide part: engine set-up and shut-down, the display's
// need for dithering, and the clipboard format. Including it brings the model too.
#pragma once

#include <cstdint>

#include "gif/GIFImage.h"
#include "render/FrameRender.h"
#include "render/PictureRender.h"

// Engine set-up and shut-down; main() calls them explicitly, once each. Set-up
// attaches the renderer to the model (AttachGIFRenderer).
void InitializeGIFEngine();
void FinalizeGIFEngine();

// Lets pictures draw: installs the renderer's hooks in the model. Idempotent; for
// programs and tests that draw without the rest of the set-up.
void AttachGIFRenderer();

extern bool DisplayNeedsDither;  // measured at set-up
extern std::uint16_t GIFClipboardFormat;
