// The calendar's window on the scripted desktop: its layout, start-up, opening doors,
// the popup menu. Pictures are replaced by one tiny GIF so that a test sees only what
// the form does with them, not how long real pictures take.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/BuildInfo.h"
#include "app/SlotPictures.h"
#include "platform/core/Resources.h"
#include "tests/app/CalendarFixture.h"
#include "tests/app/ScriptedDateSource.h"

namespace {
// A 2 x 2 single-frame GIF89a: two colours (0 transparent, 1 yellow), looping
// extension, graphic control extension, LZW data of four literal 1s.
const std::uint8_t tinyGIF[] = {
    'G',  'I',  'F',  '8',  '9',  'a',  2,   0,   2,   0,   0x80, 0,   0,  // header, screen, 2-colour table
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00,                                    // black, yellow
    0x21, 0xFF, 11,   'N',  'E',  'T',  'S', 'C', 'A', 'P', 'E',  '2', '.', '0', 3, 1, 0, 0, 0,  // loop for ever
    0x21, 0xF9, 4,    0x09, 10,   0,    0,   0,            // restore, delay 10, transparent 0
    0x2C, 0,    0,    0,    0,    2,    0,   2,   0,   0,  // image 2 x 2 at 0, 0
    2,    3,    0x4C, 0x12, 0x05, 0,                       // clear 1 1 1 1 end
    0x3B,
};

// The program's resources with the pictures replaced: only the named ones exist,
// each as the tiny GIF.
std::unique_ptr<TResourceTableOverride> OnlyPictures(const std::vector<std::string>& names) {
    // Everything that is not a GIF is carried over, so that lookups such as the one for MAINICON
    // still succeed while the real pictures are gone.
    std::vector<TEmbeddedResource> table;
    for (const TEmbeddedResource& r : EmbeddedResources()) {
        if (std::string(r.Type) != "GIF") table.push_back(r);
    }
    // The table holds bare pointers from c_str(). A short string may keep its characters inside
    // the string object itself, so a container that moves its elements while growing would leave
    // earlier rows pointing at nothing. Being static, the names also outlive every override made
    // from them; they pile up until the test program ends.
    static std::deque<std::string> keep;  // the names must outlive the table; a deque never moves them
    for (const std::string& name : names) {
        keep.push_back(name);
        table.push_back({"GIF", keep.back().c_str(), tinyGIF, sizeof tinyGIF});
    }
    return std::make_unique<TResourceTableOverride>(std::move(table));
}

class Form1Test : public TCalendarFixture {
protected:
    // The base class tears down first, while the replaced pictures are still in place; only then
    // is the override dropped.
    void TearDown() override {
        TCalendarFixture::TearDown();
        resources.reset();
    }
    // Builds a fresh form over a table holding just the given pictures. Bild1 has to be among
    // them, or start-up reports an error, which the last line would then wipe from the record.
    void Create(const std::vector<std::string>& pictures) {
        // The old form goes before the resources it was working with.
        form.reset();
        resources.reset();  // overrides nest: the previous one must go first
        resources = OnlyPictures(pictures);
        form = CreateForm1();
        // Forgets what start-up did on the desktop, so that tests can count calls from zero.
        desktop.Calls.clear();
    }
    // MouseDown by itself is enough to open a door, unlike MousePress, which needs a MouseRelease
    // over the same number.
    void ClickDoor(int door) { form->MouseDown(TMouseButton::Left, CentreOf(door)); }

    // Lives as long as the form, so that clicks load the replaced pictures too.
    std::unique_ptr<TResourceTableOverride> resources;
};

TEST_F(Form1Test, LayoutHasEveryControlInItsPlaceAndOrder) {
    Create({"Bild1"});
    std::vector<std::string> order;
    for (const auto& c : form->Controls()) order.push_back(c->Name);
    std::vector<std::string> expected{"Image1", "Image2"};
    for (int n = 1; n <= 24; ++n) {
        expected.push_back("Image" + std::to_string(n + 2));
        expected.push_back("Label" + std::to_string(n));
    }
    EXPECT_EQ(order, expected);

    EXPECT_EQ(form->Caption, std::string("        Wintrelor von ") + MakerDomain);
    EXPECT_EQ(form->ClientWidth, 800);
    EXPECT_EQ(form->ClientHeight, 500);
    const auto icon = FindResource("MAINICON", "ICON");
    EXPECT_EQ(form->IconIco, std::vector<std::uint8_t>(icon.begin(), icon.end()));

    EXPECT_EQ(form->Image1->BoundsRect(), MakeRect(0, 0, 800, 500));
    EXPECT_EQ(form->Image1->DestRect(), MakeRect(0, 0, 800, 500));
    EXPECT_EQ(form->Image2->BoundsRect(), MakeRect(528, 24, 49, 49));
    // Every door's slot and label as the window's layout places them (left, top,
    // width, height), door 1 first.
    const struct {
        int Slot[4];
        int Label[4];
    } doors[24] = {
        {{88, 120, 33, 41}, {96, 128, 11, 18}},      // door 1
        {{264, 275, 105, 121}, {320, 312, 11, 18}},  // door 2
        {{64, 0, 57, 57}, {80, 16, 11, 18}},         // door 3
        {{328, 192, 49, 49}, {344, 200, 11, 18}},    // door 4
        {{680, 416, 73, 81}, {704, 440, 11, 18}},    // door 5
        {{144, 368, 41, 57}, {160, 384, 11, 18}},    // door 6
        {{608, 256, 49, 57}, {624, 272, 11, 18}},    // door 7
        {{200, 392, 81, 97}, {249, 432, 11, 18}},    // door 8
        {{0, 384, 105, 113}, {40, 432, 11, 18}},     // door 9
        {{736, 272, 49, 65}, {744, 296, 22, 18}},    // door 10
        {{0, 248, 81, 113}, {16, 296, 22, 18}},      // door 11
        {{136, 128, 81, 81}, {160, 152, 22, 18}},    // door 12
        {{144, 304, 33, 41}, {144, 312, 22, 18}},    // door 13
        {{672, 48, 57, 57}, {680, 56, 22, 18}},      // door 14
        {{240, 152, 33, 33}, {240, 160, 22, 18}},    // door 15
        {{752, 360, 49, 57}, {760, 384, 22, 18}},    // door 16
        {{280, 216, 33, 49}, {280, 224, 22, 18}},    // door 17
        {{608, 212, 38, 38}, {617, 222, 22, 18}},    // door 18
        {{368, 392, 57, 81}, {384, 424, 22, 18}},    // door 19
        {{496, 288, 73, 73}, {520, 312, 22, 18}},    // door 20
        {{280, 16, 97, 81}, {320, 56, 22, 18}},      // door 21
        {{496, 432, 89, 65}, {528, 456, 22, 18}},    // door 22
        {{544, 96, 65, 82}, {577, 127, 22, 18}},     // door 23
        {{364, 176, 137, 217}, {424, 272, 22, 18}},  // door 24
    };
    for (int door = 1; door <= 24; ++door) {
        const auto& want = doors[door - 1];
        EXPECT_EQ(form->SlotOf(door)->BoundsRect(), MakeRect(want.Slot[0], want.Slot[1], want.Slot[2], want.Slot[3]))
            << "slot of door " << door;
        EXPECT_EQ(form->LabelOf(door)->BoundsRect(),
                  MakeRect(want.Label[0], want.Label[1], want.Label[2], want.Label[3]))
            << "label of door " << door;
    }
    for (int door = 1; door <= 24; ++door) {
        const TImage* slot = form->SlotOf(door);
        const TLabel* label = form->LabelOf(door);
        const bool scaled = door == 18 || door == 23 || door == 24;
        EXPECT_EQ(slot->Proportional, scaled) << door;
        EXPECT_EQ(slot->Stretch, scaled) << door;
        EXPECT_FALSE(slot->Center) << door;
        EXPECT_EQ(slot->Picture.Graphic(), nullptr) << door;
        EXPECT_EQ(label->Caption, std::to_string(door));
        EXPECT_EQ(label->Color, clYellow);
        EXPECT_TRUE(label->Transparent);
        EXPECT_EQ(IntersectRects(label->BoundsRect(), slot->BoundsRect()), label->BoundsRect()) << door;
    }

    ASSERT_EQ(form->PopupMenu, form->PopupMenu1);
    ASSERT_EQ(form->PopupMenu1->Items.size(), 5u);
    EXPECT_EQ(form->PopupMenu1->Items[0].get(), form->WebLinkItem1);
    EXPECT_EQ(form->WebLinkItem1->Name, "WebLinkItem1");
    EXPECT_EQ(form->WebLinkItem1->Caption, "      " + HostOfURL(HomepageURL));
    EXPECT_EQ(form->WebLinkItem1->GlyphBmp.size(), 246u);
    // Below the link, off by default.
    EXPECT_EQ(form->PopupMenu1->Items[1].get(), form->RememberDoorsItem1);
    EXPECT_EQ(form->RememberDoorsItem1->Caption, "Geöffnete Türchen merken");
    EXPECT_TRUE(form->RememberDoorsItem1->Checkable);
    EXPECT_FALSE(form->RememberDoorsItem1->Checked);
    EXPECT_EQ(form->PopupMenu1->Items[2].get(), form->AutostartItem1);
    EXPECT_FALSE(form->AutostartItem1->Checked);
    // The chime, on by default, and the About box last.
    EXPECT_EQ(form->PopupMenu1->Items[3].get(), form->SoundItem1);
    EXPECT_EQ(form->SoundItem1->Caption, "Ton");
    EXPECT_TRUE(form->SoundItem1->Checkable);
    EXPECT_TRUE(form->SoundItem1->Checked);
    EXPECT_EQ(form->PopupMenu1->Items[4].get(), form->AboutItem1);
    EXPECT_EQ(form->AboutItem1->Caption, "Über Wintrelor");
    EXPECT_FALSE(form->AboutItem1->Checkable);
}

TEST(HostOfURLTest, TakesTheHostName) {
    EXPECT_EQ(HostOfURL("https://wintrelor.example.org/"), "wintrelor.example.org");
    EXPECT_EQ(HostOfURL("http://user@www.example.com:8080/a?b#c"), "www.example.com");
    // Without a slash after it, the host runs to the end of the text.
    EXPECT_EQ(HostOfURL("https://example.net"), "example.net");
}

TEST_F(Form1Test, StartUpSwitchesToDirectPaintAndShowsTheDecorativePicture) {
    Create({"Bild1"});
    EXPECT_EQ(DefaultPaintFlags, 0x064F);
    ASSERT_NE(form->Image2->Picture.Graphic(), nullptr);
    EXPECT_STREQ(form->Image2->Picture.Graphic()->ClassName(), "TGIFImage");
    EXPECT_EQ(form->Image2->Picture.Graphic()->PictureWidth(), 2);
    // The slot's own copy paints straight into the window, like every slot picture.
    EXPECT_EQ(dynamic_cast<TGIFImage&>(*form->Image2->Picture.Graphic()).PaintFlags, 0x064F);
}

// Adding direct painting is idempotent and leaves every other flag as it was.
TEST_F(Form1Test, PreparingSlotPicturesOnlyEverSetsDirectPaint) {
    for (const TGIFPaintFlags start : {0x0000, 0x060F, 0x064F, 0xFFBF, 0xFFFF}) {
        DefaultPaintFlags = static_cast<TGIFPaintFlags>(start);
        const TGIFPaintFlags want = static_cast<TGIFPaintFlags>(start | gpDirectPaint);
        PrepareSlotPictures();
        EXPECT_EQ(DefaultPaintFlags, want) << std::hex << start;
        PrepareSlotPictures();
        EXPECT_EQ(DefaultPaintFlags, want) << "again, from " << std::hex << start;
    }
}

TEST_F(Form1Test, StartUpFailureIsReportedAndTheWindowStillComes) {
    // Not even Bild1 exists here. Create is avoided because it clears the recorded calls, and with
    // them the very error this test looks for.
    auto resources = OnlyPictures({});
    form = CreateForm1();
    const auto errors = desktop.CallsOf(TDesktopCallKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Title, "Wintrelor");
    EXPECT_EQ(errors[0].Text, "Ressource Bild1 wurde nicht gefunden.");
    EXPECT_EQ(form->Image2->Picture.Graphic(), nullptr);
    // The paint flags are switched even though the picture could not be loaded.
    EXPECT_EQ(DefaultPaintFlags, 0x064F);
}

TEST_F(Form1Test, TooEarlyShowsTheDoorsMessageAndNothingElse) {
    Create({"Bild1", "Bild2", "Bild3"});
    TScriptedDateSource clock({2024, 11, 30});
    DefaultPaintFlags = 0x060F;  // the click switches it again, before the gate
    ClickDoor(1);
    EXPECT_EQ(DefaultPaintFlags, 0x064F);
    ClickDoor(2);
    const auto calls = desktop.Interactions();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Kind, TDesktopCallKind::Message);
    EXPECT_EQ(calls[0].Title, "Wintrelor");
    EXPECT_EQ(calls[0].Text, "Es ist noch zu früh! Leider beginnt der Wintrelor erst am 1. Dezember.");
    EXPECT_EQ(calls[1].Text, "Das Fenster öffnet sich erst am 2. Dezember!");
    EXPECT_EQ(DefaultPaintFlags, 0x064F);  // a second click keeps it
    EXPECT_TRUE(form->Label1->Visible);
    EXPECT_EQ(form->Image3->Picture.Graphic(), nullptr);
}

TEST_F(Form1Test, OpeningPutsThePictureInTheSlotHidesTheNumberAndRings) {
    Create({"Bild1", "Bild6"});
    TScriptedDateSource clock({2024, 12, 7});
    ClickDoor(5);
    const auto calls = desktop.Interactions();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Kind, TDesktopCallKind::Sound);
    EXPECT_EQ(calls[0].Text, "Sound1");
    ASSERT_NE(form->Image7->Picture.Graphic(), nullptr);
    EXPECT_EQ(form->Image7->Picture.Graphic()->PictureWidth(), 2);
    EXPECT_EQ(dynamic_cast<TGIFImage&>(*form->Image7->Picture.Graphic()).PaintFlags, 0x064F);
    EXPECT_FALSE(form->Label5->Visible);

    // The opened door takes no more clicks; its slot has no action of its own.
    desktop.Calls.clear();
    ClickDoor(5);
    EXPECT_TRUE(desktop.Interactions().empty());
}

TEST_F(Form1Test, EveryDoorLoadsItsOwnPicture) {
    // On the 24th every door may be opened, so the date cannot be the reason for a failure in the
    // loop.
    TScriptedDateSource clock({2024, 12, 24});
    for (int door = 1; door <= 24; ++door) {
        // Only the door's own picture exists: any other name would fail to load.
        Create({"Bild1", DoorByNumber(door).PictureResource});
        // Lies on top of the override that Create installed. It ends with each round of the loop,
        // before the next Create drops the one beneath, which keeps the nesting in order.
        auto resources = OnlyPictures({"Bild1", DoorByNumber(door).PictureResource});
        ClickDoor(door);
        EXPECT_TRUE(desktop.CallsOf(TDesktopCallKind::Error).empty()) << "door " << door;
        EXPECT_NE(form->SlotOf(door)->Picture.Graphic(), nullptr) << "door " << door;
    }
}

TEST_F(Form1Test, AFailedOpeningKeepsTheDoorClosedAndCanBeRetried) {
    // Start-up finds its Bild1, but door 1 needs Bild2, so only the opening fails.
    Create({"Bild1"});
    TScriptedDateSource clock({2024, 12, 1});
    {
        auto resources = OnlyPictures({"Bild1"});
        ClickDoor(1);
        // The second click shows that a failed opening leaves the number clickable, and that the
        // error is reported each time.
        ClickDoor(1);
    }
    const auto calls = desktop.Interactions();
    ASSERT_EQ(calls.size(), 2u);
    for (const TDesktopCall& call : calls) {
        EXPECT_EQ(call.Kind, TDesktopCallKind::Error);
        EXPECT_EQ(call.Title, "Wintrelor");
        EXPECT_EQ(call.Text, "Ressource Bild2 wurde nicht gefunden.");
    }
    // The number is still there, so a failed load must leave both the label and the slot as they
    // were.
    EXPECT_TRUE(form->Label1->Visible);
    EXPECT_EQ(form->Image3->Picture.Graphic(), nullptr);

    auto resources = OnlyPictures({"Bild1", "Bild2"});
    ClickDoor(1);
    EXPECT_FALSE(form->Label1->Visible);
    // One sound in all: the two failed clicks did not ring.
    EXPECT_EQ(desktop.CallsOf(TDesktopCallKind::Sound).size(), 1u);
}

TEST_F(Form1Test, TurnOfTheYearDoesNothing) {
    Create({"Bild1", "Bild6"});
    // The first reading gives 31 December 2024 and every later one 1 January 2025, so the readings
    // within one click fall on either side of midnight. The clock is installed after Create, so
    // that nothing read at start-up can use up the first date.
    TScriptedDateSource clock({{2024, 12, 31}, {2025, 1, 1}});
    DefaultPaintFlags = 0x060F;
    ClickDoor(5);
    // Neither a message nor a sound nor an error: the click is dropped without a word.
    EXPECT_TRUE(desktop.Interactions().empty());
    EXPECT_TRUE(form->Label5->Visible);
    EXPECT_EQ(DefaultPaintFlags, 0x064F);
}

TEST_F(Form1Test, RightClickOnANumberOpensTheMenuWhoseItemOpensTheHomePage) {
    Create({"Bild1"});
    TScriptedDateSource clock({2024, 12, 24});
    const TPoint onLabel = CentreOf(*form->Label12);
    form->MouseDown(TMouseButton::Right, onLabel);
    // Set only after the right click, so the first popup closes without a choice and the second
    // picks item 0, the web link. That makes three calls: popup, popup, URL.
    desktop.PopupChoice = 0;
    form->ContextMenuKey();
    const auto calls = desktop.Interactions();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Kind, TDesktopCallKind::Popup);
    EXPECT_EQ(calls[0].Text, "PopupMenu1");
    EXPECT_EQ(calls[0].At, onLabel);
    // Opened from the keyboard, the menu has no mouse position to use and appears at 0, 0.
    EXPECT_EQ(calls[1].At, (TPoint{0, 0}));
    EXPECT_EQ(calls[2].Kind, TDesktopCallKind::URL);
    EXPECT_EQ(calls[2].Text, HomepageURL);
    // The date would allow door 12 to open, so only the choice of button keeps it closed.
    EXPECT_TRUE(form->Label12->Visible);
}

TEST_F(Form1Test, TheHomePageWithoutABrowserSaysSo) {
    Create({"Bild1"});
    desktop.HasBrowser = false;
    desktop.PopupChoice = 0;
    form->ContextMenuKey();
    const auto messages = desktop.CallsOf(TDesktopCallKind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Title, "Wintrelor");
    EXPECT_EQ(messages[0].Text, "Die Startseite " + std::string(HomepageURL) +
                                    " kann nicht geöffnet werden: Es ist kein Webbrowser eingerichtet.");
}

TEST_F(Form1Test, ClicksBesideTheNumbersDoNothing) {
    Create({"Bild1"});
    // All doors could open on this date, so silence below can only come from where the clicks
    // land.
    TScriptedDateSource clock({2024, 12, 24});
    form->MouseDown(TMouseButton::Left, {530, 30});  // the decorative picture
    // The slot begins at 88, 120 but its number only at 96, 128, so this point is inside the one
    // and outside the other.
    form->MouseDown(TMouseButton::Left, {90, 122});  // door 1's slot, beside its number
    form->MouseDown(TMouseButton::Left, {5, 495});   // the background
    EXPECT_TRUE(desktop.Interactions().empty());
}
}  // namespace
