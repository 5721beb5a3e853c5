// A picture whose colour maps are ordered by use renders every frame, colours and
// mask, exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/FileBytes.h"
#include "render/Render.h"
#include "tests/render/RenderFixtures.h"

using namespace render_test;

namespace {

// One frame as it looks, row by row. Mask stays empty when the frame has none, so a mask that
// comes or goes also makes two results unequal.
struct Rendered {
    std::vector<COLORREF> Colors;
    std::vector<int> Mask;
    bool operator==(const Rendered&) const = default;
};

Rendered RenderFrame(TGIFSubImage& frame) {
    Rendered out;
    TBitmap* bitmap = FrameRender(frame).ObtainBitmap();
    // No bitmap gives an empty result, which equals only another empty one.
    if (bitmap == nullptr) return out;
    const bool masked = FrameRender(frame).MaskReady();
    for (int y = 0; y < frame.FrameHeight(); ++y) {
        for (int x = 0; x < frame.FrameWidth(); ++x) {
            // Colours are compared rather than indices, because sorting a map may renumber the
            // indices while the picture has to look the same.
            out.Colors.push_back(GetBitmapPixel(bitmap->Handle(), x, y));
            if (masked) out.Mask.push_back(GetBitmapPixel(FrameRender(frame).MaskHandle, x, y) ? 1 : 0);
        }
    }
    return out;
}

std::vector<Rendered> RenderFrames(TGIFImage& picture) {
    std::vector<Rendered> frames;
    for (int i = 0; i < picture.FrameCount(); ++i) frames.push_back(RenderFrame(*picture.FrameAt(i)));
    return frames;
}

TEST(SortedColors, EveryCalendarPictureRendersAsBefore) {
    // With the default flags the display decides about dithering; fixing it to false keeps
    // dithering out of both renderings.
    DisplayNeedsDither = false;
    for (int n = 1; n <= 25; ++n) {
        const std::string name = "BILD" + std::to_string(n) + ".gif";
        const auto bytes = ReadFileBytes(std::string(ASSETS_GIF_DIR) + "/" + name);
        ASSERT_TRUE(bytes.has_value()) << name;
        TGIFImage picture;
        TMemoryStream stream(*bytes);
        picture.LoadFromStream(stream);
        const auto before = RenderFrames(picture);

        bool reordered = false;
        const auto sort = [&](TGIFColorMap& map) {
            // SortByUsage works in place, so the old order is copied first. The comparison only
            // sets reordered, which labels the failure message; a map already in order is no
            // failure.
            const std::vector<TGIFColor> old(map.Data(), map.Data() + map.Count());
            map.SortByUsage();
            reordered |= !std::equal(old.begin(), old.end(), map.Data(), [](const TGIFColor& a, const TGIFColor& b) {
                return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
            });
        };
        sort(*picture.GlobalColors());
        for (int i = 0; i < picture.FrameCount(); ++i)
            if (picture.FrameAt(i)->LocalColors()->Count() > 0) sort(*picture.FrameAt(i)->LocalColors());
        EXPECT_EQ(RenderFrames(picture), before) << name << (reordered ? " (reordered)" : " (order kept)");
    }
}

}  // namespace
