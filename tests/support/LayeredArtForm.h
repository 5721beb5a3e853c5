// The form both bindings' dense-composition tests draw: 8 x 4 and layered, its store
// carrying pixel art in its left half (columns of alternating colours, one form pixel
// wide) over a flat underlay, so squares, seams and the smoothed underlay can be told apart.
#pragma once

#include <gtest/gtest.h>

#include "platform/vcl/Controls.h"
#include "tests/support/ScriptedDesktop.h"

namespace layered_art {
inline constexpr COLORREF Sky = RGBColor(10, 20, 40);       // the underlay
inline constexpr COLORREF White = RGBColor(250, 250, 250);  // the art's even columns
inline constexpr COLORREF Red = RGBColor(200, 0, 0);        // and its odd ones
}  // namespace layered_art

class LayeredArtFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDesktop(&desktop_);
        form_.Color = layered_art::Sky;
        form_.SetLayered(true);
        const TSurface store = form_.BackingStore();
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) store.Pixels[y * 8 + x] = x % 2 == 0 ? layered_art::White : layered_art::Red;
        }
    }
    void TearDown() override { SetDesktop(nullptr); }

    TScriptedDesktop desktop_;
    TForm form_{8, 4};
};
