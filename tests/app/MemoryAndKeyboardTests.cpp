// Beyond the calendar's first design: opened doors remembered between runs, the
// keyboard and the button-like click, and the English texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Texts.h"
#include "tests/app/CalendarFixture.h"
#include "tests/app/ScriptedDateSource.h"

namespace {

// Remembers in memory; counts what it was asked to do.
class TMemoryForTests : public IDoorMemory {
public:
    TRememberedDoors Stored;
    int Stores = 0;
    int Clears = 0;
    TRememberedDoors Load() override { return Stored; }
    void Store(const TRememberedDoors& doors) override {
        Stored = doors;
        ++Stores;
    }
    void Clear() override {
        Stored = {};
        ++Clears;
    }
};

class CalendarTest : public TCalendarFixture {
protected:
    void Start(IDoorMemory* memory) {
        form.reset();
        form = CreateForm1(memory);
        desktop.Calls.clear();
    }
    void ChooseMenuItem(int index) {
        desktop.PopupChoice = index;
        form->ContextMenuKey();
        desktop.PopupChoice = -1;
    }
    std::vector<int> OpenDoors() {
        std::vector<int> open;
        for (int n = 1; n <= 24; ++n) {
            if (!form->LabelOf(n)->Visible) open.push_back(n);
        }
        return open;
    }
};

TEST_F(CalendarTest, ADoorOpensOnReleaseOverTheSameNumberOnly) {
    TScriptedDateSource clock({2026, 12, 24});
    Start(nullptr);
    // Pressed on door 3, slid off to the background: nothing.
    form->MousePress(TMouseButton::Left, CentreOf(3));
    form->MouseRelease(TMouseButton::Left, {5, 495});
    // Pressed on door 3, released over door 4: nothing either.
    form->MousePress(TMouseButton::Left, CentreOf(3));
    form->MouseRelease(TMouseButton::Left, CentreOf(4));
    // Pressed beside, released on a number: nothing.
    form->MousePress(TMouseButton::Left, {5, 495});
    form->MouseRelease(TMouseButton::Left, CentreOf(4));
    EXPECT_TRUE(OpenDoors().empty());
    EXPECT_TRUE(desktop.Interactions().empty());
    // Pressing alone does not open; the release over the same door does.
    form->MousePress(TMouseButton::Left, CentreOf(3));
    EXPECT_TRUE(OpenDoors().empty());
    form->MouseRelease(TMouseButton::Left, {CentreOf(3).X + 2, CentreOf(3).Y});
    EXPECT_EQ(OpenDoors(), (std::vector<int>{3}));
}

TEST_F(CalendarTest, KeyboardFocusWalksTheDoorsInNumberOrderAndOpensLikeAClick) {
    TScriptedDateSource clock({2026, 12, 2});
    Start(nullptr);
    EXPECT_EQ(form->Focused(), nullptr) << "no focus is shown before a key is pressed";
    form->KeyDown(TKey::Tab);
    EXPECT_EQ(form->Focused(), form->Label1);
    form->KeyDown(TKey::Right);
    form->KeyDown(TKey::Down);
    EXPECT_EQ(form->Focused(), form->Label3);
    form->KeyDown(TKey::BackTab);
    EXPECT_EQ(form->Focused(), form->Label2);
    // The focus frame shows in the store, over the label's corner.
    const TSurface store = form->BackingStore();
    const TLabel& l = *form->Label2;
    const std::uint32_t corner = store.Pixels[l.Top * store.Width + l.Left];
    const std::uint32_t next = store.Pixels[l.Top * store.Width + l.Left + 1];
    EXPECT_NE(corner, next);
    EXPECT_TRUE((corner == 0 || corner == RGBColor(255, 255, 255)) && (next == 0 || next == RGBColor(255, 255, 255)));

    form->KeyDown(TKey::Enter);  // door 2 opens on 2 December
    EXPECT_EQ(OpenDoors(), (std::vector<int>{2}));
    ASSERT_EQ(desktop.Interactions().size(), 1u);
    EXPECT_EQ(desktop.Interactions()[0].Kind, TDesktopCallKind::Sound);
    // The opened door drops out of the order; from it, Tab goes on to door 3, round
    // the end from 24 back to 1, and Left from 1 to 24.
    form->KeyDown(TKey::Tab);
    EXPECT_EQ(form->Focused(), form->Label3);
    form->KeyDown(TKey::Space);  // too early: its message, as a click shows it
    EXPECT_EQ(desktop.CallsOf(TDesktopCallKind::Message).back().Text, "Das Fenster öffnet sich erst am 3. Dezember!");
    form->KeyDown(TKey::Left);
    form->KeyDown(TKey::Left);
    EXPECT_EQ(form->Focused(), form->Label24);
    form->KeyDown(TKey::Right);
    EXPECT_EQ(form->Focused(), form->Label1);
}

TEST_F(CalendarTest, NumbersShowAPointingHandAndAreButtonsForAccessibilityTools) {
    TScriptedDateSource clock({2026, 11, 20});
    Start(nullptr);
    EXPECT_EQ(form->CursorAt(CentreOf(17)), TCursor::HandPoint);
    EXPECT_EQ(form->CursorAt({5, 495}), TCursor::Default);
    EXPECT_EQ(form->Label17->AccessibleName, "Türchen 17");
    EXPECT_EQ(form->Label17->AccessibleDescription, "geschlossen");
}

TEST_F(CalendarTest, WithRememberingOffNothingIsStored) {
    TScriptedDateSource clock({2026, 12, 24});
    TMemoryForTests memory;
    Start(&memory);
    form->MouseDown(TMouseButton::Left, CentreOf(5));
    EXPECT_EQ(OpenDoors(), (std::vector<int>{5}));
    EXPECT_EQ(memory.Stores, 0);
    EXPECT_FALSE(form->RememberDoorsItem1->Checked);
}

TEST_F(CalendarTest, RememberedDoorsOpenSilentlyAtTheNextStartAsFarAsTheDateAllows) {
    TMemoryForTests memory;
    {
        TScriptedDateSource clock({2026, 12, 24});
        Start(&memory);
        form->MouseDown(TMouseButton::Left, CentreOf(20));
        ChooseMenuItem(1);  // on: what is open now is stored at once
        EXPECT_TRUE(form->RememberDoorsItem1->Checked);
        EXPECT_EQ(memory.Stored.Doors, (std::vector<int>{20}));
        form->MouseDown(TMouseButton::Left, CentreOf(3));
        form->MouseDown(TMouseButton::Left, CentreOf(7));
        EXPECT_TRUE(memory.Stored.Enabled);
        EXPECT_EQ(memory.Stored.Year, 2026);
        EXPECT_EQ(memory.Stored.Doors, (std::vector<int>{3, 7, 20}));
    }
    {
        // On 7 December doors 3 and 7 open again, without a sound; door 20 waits, and
        // stays remembered.
        TScriptedDateSource clock({2026, 12, 7});
        const int stores = memory.Stores;
        Start(&memory);
        EXPECT_EQ(OpenDoors(), (std::vector<int>{3, 7}));
        EXPECT_EQ(memory.Stores, stores) << "reopening stores nothing new";
        EXPECT_TRUE(form->RememberDoorsItem1->Checked);
        EXPECT_EQ(form->Label3->AccessibleDescription, "geöffnet");
        EXPECT_NE(form->SlotOf(3)->Picture.Graphic(), nullptr);
        form->MouseDown(TMouseButton::Left, CentreOf(1));
        EXPECT_EQ(desktop.CallsOf(TDesktopCallKind::Sound).size(), 1u) << "only the door opened by hand rings";
        EXPECT_EQ(memory.Stored.Doors, (std::vector<int>{1, 3, 7, 20}));
    }
    {
        // A new year starts afresh.
        TScriptedDateSource clock({2027, 12, 24});
        Start(&memory);
        EXPECT_TRUE(OpenDoors().empty());
    }
    {
        // Turned off: everything is forgotten, and nothing more is stored.
        TScriptedDateSource clock({2026, 12, 24});
        Start(&memory);
        EXPECT_EQ(OpenDoors(), (std::vector<int>{1, 3, 7, 20}));
        ChooseMenuItem(1);
        EXPECT_FALSE(form->RememberDoorsItem1->Checked);
        EXPECT_EQ(memory.Clears, 1);
        const int stores = memory.Stores;
        form->MouseDown(TMouseButton::Left, CentreOf(9));
        EXPECT_EQ(memory.Stores, stores);
        EXPECT_FALSE(memory.Stored.Enabled);
    }
}

TEST_F(CalendarTest, EnglishTextsInCaptionMenuMessagesAndErrors) {
    SetLanguage(TLanguage::English);
    TScriptedDateSource clock({2026, 11, 20});
    Start(nullptr);
    EXPECT_EQ(form->Caption.rfind("        Wintrelor by ", 0), 0u);
    EXPECT_EQ(form->RememberDoorsItem1->Caption, "Remember opened doors");
    EXPECT_EQ(form->Label4->AccessibleName, "Door 4");
    form->MouseDown(TMouseButton::Left, CentreOf(1));
    form->MouseDown(TMouseButton::Left, CentreOf(12));
    const auto messages = desktop.CallsOf(TDesktopCallKind::Message);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Title, "Wintrelor");
    EXPECT_EQ(messages[0].Text, "It is too early! Wintrelor only begins on 1 December.");
    EXPECT_EQ(messages[1].Text, "This door only opens on 12 December!");
    EXPECT_EQ(TrMessage("Ressource Bild2 wurde nicht gefunden"), "Resource Bild2 not found");
    EXPECT_EQ(TrMessage("Invalid GIF signature"), "Invalid GIF signature");
}

}  // namespace
