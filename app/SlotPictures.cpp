#include "app/SlotPictures.h"

#include <memory>

#include "platform/core/Resources.h"
#include "platform/vcl/Controls.h"
#include "render/Render.h"

void PrepareSlotPictures() {
    DefaultPaintFlags |= gpDirectPaint;
}

void LoadSlotPicture(const std::string& name, TImage& slot) {
    // Declared in this order so that, on every path, the loaded picture is freed
    // before the stream it was read from.
    const auto stream = std::make_unique<TResourceStream>(name, "GIF");
    const auto picture = std::make_unique<TGIFImage>();
    picture->LoadFromStream(*stream);
    slot.Picture.Assign(picture.get());
}
