// The renderer's program-wide state and the dithering decision that depends on it.
#include "render/Render.h"

bool DisplayNeedsDither = false;
std::uint16_t GIFClipboardFormat = 0;

bool TGIFImage::DitherWanted() const {
    return (PaintFlags & gpDither) != 0 && ((PaintFlags & gpAutoDither) == 0 || DisplayNeedsDither);
}
