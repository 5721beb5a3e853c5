// The renderer's program-wide state and the dithering decision that depends on it.
#include "render/FrameRender.h"
#include "render/Render.h"

bool DisplayNeedsDither = false;
std::uint16_t GIFClipboardFormat = 0;

bool DitherWanted(const TGIFImage& picture) {
    return (picture.PaintFlags & gpDither) != 0 && ((picture.PaintFlags & gpAutoDither) == 0 || DisplayNeedsDither);
}
