// Where a picture lands in its slot (centred, proportional, stretched): one named row per
// case, the calendar's own slot sizes first, then the rule's branches.
#include <gtest/gtest.h>

#include "platform/vcl/Controls.h"
#include "tests/support/ValuePrinters.h"

namespace {
// Each row gives a picture size, a slot size and three flags, and the single test below compares
// the rectangle PlacePicture returns with the expected one. Rectangles are left, top, right,
// bottom relative to the slot, so {40, 25, 60, 35} is a 20 by 10 picture.
struct TPlacementCase {
    const char* What;
    int W, H, SlotWidth, SlotHeight;
    bool Center, Proportional, Stretch;
    TRect Expected;
};

// Scaled sizes are rounded down. For door 23 the height limits: 61 * 82 / 84 is 59.5, giving 59 by
// 82. For door 24 the width limits: 190 * 137 / 126 is 206.6, giving 137 by 206. Centring halves
// the space left over: (100 - 20) / 2 is 40, and (20 - 25) / 2 is -2, not -3.
const TPlacementCase placementCases[] = {
    // The calendar's own slots.
    {"background fills the client area", 800, 500, 800, 500, true, true, true, {0, 0, 800, 500}},
    {"door 18 scaled up to its slot", 32, 32, 38, 38, false, true, true, {0, 0, 38, 38}},
    {"door 23 scaled down, keeping its aspect", 61, 84, 65, 82, false, true, true, {0, 0, 59, 82}},
    {"door 24 limited by the slot's width", 126, 190, 137, 217, false, true, true, {0, 0, 137, 206}},
    {"door 2 larger than its plain slot stays unscaled", 118, 119, 105, 121, false, false, false, {0, 0, 118, 119}},
    // The rule's branches.
    {"wide picture, width first", 200, 100, 100, 100, false, true, true, {0, 0, 100, 50}},
    {"wide picture limited by the height", 200, 100, 100, 40, false, true, true, {0, 0, 80, 40}},
    {"proportional alone never enlarges", 20, 10, 100, 100, false, true, false, {0, 0, 20, 10}},
    {"proportional alone shrinks what does not fit", 200, 100, 100, 100, false, true, false, {0, 0, 100, 50}},
    {"stretch alone fills the slot", 20, 10, 100, 60, false, false, true, {0, 0, 100, 60}},
    {"an empty picture stretched fills the slot", 0, 0, 30, 20, false, true, true, {0, 0, 30, 20}},
    {"centred, unscaled", 20, 10, 100, 60, true, false, false, {40, 25, 60, 35}},
    {"centred after scaling", 200, 100, 100, 100, true, true, true, {0, 25, 100, 75}},
    {"centring truncates towards zero when the picture is larger",
     25,
     25,
     20,
     20,
     true,
     false,
     false,
     {-2, -2, 23, 23}},
};

TEST(PlacementTest, FollowsTheRuleForEveryCase) {
    for (const TPlacementCase& c : placementCases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and What names
        // the row that failed.
        EXPECT_EQ(PlacePicture(c.W, c.H, c.SlotWidth, c.SlotHeight, c.Center, c.Proportional, c.Stretch), c.Expected)
            << c.What;
    }
}
}  // namespace
