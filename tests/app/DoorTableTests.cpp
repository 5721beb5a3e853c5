// The door table: each door's label, slot, handler, picture and opening date, checked
// over all 24 doors instead of a sample, since one wrong row is one wrong door.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/DoorTable.h"

namespace {
TEST(DoorTableTest, TiesEachDoorToItsLabelSlotAndHandler) {
    for (int n = 1; n <= 24; ++n) {
        const TDoorInfo& door = DoorByNumber(n);
        EXPECT_EQ(door.Number, n);
        // Slot numbers run two ahead of the door numbers, because Image1 and Image2 belong to no
        // door: door 1 sits in Image3, door 24 in Image26.
        EXPECT_EQ(std::string(door.Label), "Label" + std::to_string(n));
        EXPECT_EQ(std::string(door.Slot), "Image" + std::to_string(n + 2));
        EXPECT_EQ(std::string(door.Handler), "Label" + std::to_string(n) + "Click");
        // Compares addresses, so the lookup by label has to hand out the table's own row and not
        // an equal copy.
        EXPECT_EQ(DoorByLabel(door.Label), &door);
        EXPECT_EQ(door.OpeningDate.Month, 12);
        EXPECT_EQ(door.OpeningDate.Day, n);
    }
    EXPECT_EQ(DoorByLabel("Label25"), nullptr);
    // Image3 is a real name in the table, door 1's slot, but the lookup goes by label alone and so
    // finds nothing.
    EXPECT_EQ(DoorByLabel("Image3"), nullptr);
}

TEST(DoorTableTest, PicturesFollowTheDoorsExceptTwoSwappedPairs) {
    std::set<std::string> used;
    for (int n = 1; n <= 24; ++n) {
        const std::string picture = DoorByNumber(n).PictureResource;
        used.insert(picture);
        std::string expected = "Bild" + std::to_string(n + 1);
        // By the plain rule door 16 would get Bild17 and door 17 Bild18; these two are exchanged,
        // and so are Bild20 and Bild21 for doors 19 and 20.
        if (n == 16) expected = "Bild18";
        if (n == 17) expected = "Bild17";
        if (n == 19) expected = "Bild21";
        if (n == 20) expected = "Bild20";
        EXPECT_EQ(picture, expected) << "door " << n;
    }
    EXPECT_EQ(used.size(), 24u);
    EXPECT_EQ(used.count("Bild1"), 0u);  // the decorative picture belongs to no door
}

TEST(DoorTableTest, EveIsTheDayBeforeOpening) {
    // One day before 1 December falls in another month, so door 1 cannot follow the n - 1 rule of
    // the loop below.
    EXPECT_EQ(DoorByNumber(1).EveDate.Month, 11);
    EXPECT_EQ(DoorByNumber(1).EveDate.Day, 30);
    for (int n = 2; n <= 24; ++n) {
        EXPECT_EQ(DoorByNumber(n).EveDate.Month, 12);
        EXPECT_EQ(DoorByNumber(n).EveDate.Day, n - 1);
    }
}

TEST(DoorTableTest, MessagesAreExact) {
    EXPECT_STREQ(DoorByNumber(1).TooEarlyText,
                 "Es ist noch zu früh! Leider beginnt der Wintrelor erst am 1. Dezember.");
    EXPECT_STREQ(DoorByNumber(2).TooEarlyText, "Das Fenster öffnet sich erst am 2. Dezember!");
    // Starts at 2 because door 1 has a wording of its own.
    for (int n = 2; n <= 24; ++n) {
        EXPECT_EQ(std::string(DoorByNumber(n).TooEarlyText),
                  "Das Fenster öffnet sich erst am " + std::to_string(n) + ". Dezember!");
    }
}
}  // namespace
