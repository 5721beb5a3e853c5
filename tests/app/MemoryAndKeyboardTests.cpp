// Beyond the calendar's first design: opened doors remembered between runs, the
// keyboard and the button-like click, and the English texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Texts.h"
#include "platform/os/Files.h"
#include "tests/app/CalendarFixture.h"
#include "tests/app/ScriptedDateSource.h"

namespace {

// Remembers in memory, one list of doors per year, and answers at once; counts what it
// was asked to do. FailWith makes stores and removals fail with that errno value.
class TMemoryForTests : public IDoorMemory {
public:
    // Stands for the on/off setting as a file would hold it: a successful Store turns it on, a
    // successful Clear turns it off.
    bool Enabled = false;
    std::map<int, std::vector<int>> Years;
    // Counts attempts, not successes, since it goes up before the failure check; the retry tests
    // depend on that. Clears works the same way.
    int Stores = 0;
    int Clears = 0;
    int FailWith = 0;
    // Separate from FailWith, so that reading can succeed while writing fails, and the other way
    // round.
    int LoadFailsWith = 0;
    // Reports through the outcome parameter and does not call OnOutcome, unlike Store and Clear.
    TRememberedDoors Load(int year, TMemoryOutcome& outcome) override {
        outcome = OutcomeOf(TMemoryTask::Load);
        if (LoadFailsWith != 0) {
            outcome.Ok = false;
            outcome.Failure = {"/home/a/.config/wintrelor/wintrelor.conf", LoadFailsWith};
            return {};
        }
        // Indexing the map adds an empty list for a year it does not know, so a new year starts
        // without doors while Enabled carries over.
        return {Enabled, year, Years[year]};
    }
    // Merges into the year's list instead of replacing it. With {20} stored, a call with {3, 7}
    // gives {3, 7, 20}, so a remembered door that may not open yet is not lost.
    void Store(const TRememberedDoors& doors) override {
        ++Stores;
        if (!Fail(TMemoryTask::Store)) {
            Enabled = true;
            std::vector<int>& stored = Years[doors.Year];
            stored.insert(stored.end(), doors.Doors.begin(), doors.Doors.end());
            // Sorting has to come first, because std::unique only drops equal neighbours.
            std::sort(stored.begin(), stored.end());
            stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
        }
    }
    void Clear() override {
        ++Clears;
        if (!Fail(TMemoryTask::Clear)) {
            Enabled = false;
            // Forgets every year, not just the current one.
            Years.clear();
        }
    }

private:
    // Sends the outcome to the listener, if there is one, and tells the caller whether to leave
    // its data alone. Call it once per request, or the form hears of the same task twice. The
    // listener runs before Enabled and Years change.
    bool Fail(TMemoryTask task) {
        TMemoryOutcome outcome = OutcomeOf(task);
        if (FailWith != 0) {
            outcome.Ok = false;
            outcome.Failure = {"/home/a/.config/wintrelor/wintrelor.conf", FailWith};
        }
        if (OnOutcome) OnOutcome(outcome);
        return !outcome.Ok;
    }
};

// A login entry kept in memory. A failing SetOn fills in the failure and leaves On as it was, so
// the menu can be checked against the true state.
class TAutostartForTests : public IAutostart {
public:
    bool On = false;
    int FailWith = 0;
    bool IsOn() override { return On; }
    bool SetOn(bool on, TStorageFailure& failure) override {
        if (FailWith != 0) {
            failure = {"/home/a/.config/autostart/wintrelor.desktop", FailWith};
            return false;
        }
        On = on;
        return true;
    }
};

class CalendarTest : public TCalendarFixture {
protected:
    // The form keeps a borrowed pointer to its memory until TearDown frees the form, so
    // the memory lives as long as the fixture, not as a test's local.
    TMemoryForTests memory;

    // As the program does: the window, then the remembered doors.
    void Start(IDoorMemory* memory, IAutostart* autostart = nullptr) {
        // Calling Start again within a test plays a restart of the program: the form is new, while
        // the memory and autostart objects keep what the last run left in them.
        form.reset();
        form = CreateForm1(memory, autostart);
        form->ReopenRememberedDoors();
        // Also wipes messages shown during start-up, so a test that wants to see those has to
        // create the form itself.
        desktop.Calls.clear();
    }
    // Returns all messages since the last Start, not just the newest, so the expected counts grow
    // through a test.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& call : desktop.CallsOf(TDesktopCallKind::Message)) texts.push_back(call.Text);
        return texts;
    }
    void ChooseMenuItem(int index) {
        desktop.PopupChoice = index;
        form->ContextMenuKey();
        // Back to no choice, so that a later popup does not pick this item again.
        desktop.PopupChoice = -1;
    }
    std::vector<int> OpenDoors() {
        std::vector<int> open;
        for (int n = 1; n <= 24; ++n) {
            // An opened door is recognised by its hidden number.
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
    // The release is on door 4, but the press was not, so there is no pair to make a click.
    form->MouseRelease(TMouseButton::Left, CentreOf(4));
    EXPECT_TRUE(OpenDoors().empty());
    EXPECT_TRUE(desktop.Interactions().empty());
    // Pressing alone does not open; the release over the same door does.
    form->MousePress(TMouseButton::Left, CentreOf(3));
    EXPECT_TRUE(OpenDoors().empty());
    // Two pixels off the point of the press: what counts is the same number, not the same spot.
    form->MouseRelease(TMouseButton::Left, {CentreOf(3).X + 2, CentreOf(3).Y});
    EXPECT_EQ(OpenDoors(), (std::vector<int>{3}));
}

TEST_F(CalendarTest, KeyboardFocusWalksTheDoorsInNumberOrderAndOpensLikeAClick) {
    // On this date door 2 may open and door 3 may not, so one walk covers both answers to a key
    // press.
    TScriptedDateSource clock({2026, 12, 2});
    Start(nullptr);
    EXPECT_EQ(form->Focused(), nullptr) << "no focus is shown before a key is pressed";
    form->KeyDown(TKey::Tab);
    EXPECT_EQ(form->Focused(), form->Label1);
    // Right and Down both move one door on, here from 1 to 2 and then to 3; position on the screen
    // plays no part.
    form->KeyDown(TKey::Right);
    form->KeyDown(TKey::Down);
    EXPECT_EQ(form->Focused(), form->Label3);
    form->KeyDown(TKey::BackTab);
    EXPECT_EQ(form->Focused(), form->Label2);
    // The focus frame shows in the store, over the label's corner.
    const TSurface store = form->BackingStore();
    const TLabel& l = *form->Label2;
    // Pixels are stored row by row, so the index is the row times the width plus the column.
    const std::uint32_t corner = store.Pixels[l.Top * store.Width + l.Left];
    const std::uint32_t next = store.Pixels[l.Top * store.Width + l.Left + 1];
    // Neighbouring pixels of the frame differ, and the next check allows only black and white, so
    // the frame has to alternate between the two.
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
    // The first Left goes from 3 to 1, since door 2 is open and skipped; the second goes round to
    // 24.
    form->KeyDown(TKey::Left);
    EXPECT_EQ(form->Focused(), form->Label24);
    form->KeyDown(TKey::Right);
    EXPECT_EQ(form->Focused(), form->Label1);
}

TEST_F(CalendarTest, NumbersShowAPointingHandAndAreButtonsForAccessibilityTools) {
    // No door can open in November, yet the numbers show the hand all the same, so the cursor does
    // not depend on the date.
    TScriptedDateSource clock({2026, 11, 20});
    Start(nullptr);
    EXPECT_EQ(form->CursorAt(CentreOf(17)), TCursor::HandPoint);
    EXPECT_EQ(form->CursorAt({5, 495}), TCursor::Default);
    EXPECT_EQ(form->Label17->AccessibleName, "Türchen 17");
    EXPECT_EQ(form->Label17->AccessibleDescription, "geschlossen");
}

TEST_F(CalendarTest, WithRememberingOffNothingIsStored) {
    TScriptedDateSource clock({2026, 12, 24});
    Start(&memory);
    form->MouseDown(TMouseButton::Left, CentreOf(5));
    EXPECT_EQ(OpenDoors(), (std::vector<int>{5}));
    EXPECT_EQ(memory.Stores, 0);
    EXPECT_FALSE(form->RememberDoorsItem1->Checked);
}

TEST_F(CalendarTest, RememberedDoorsOpenSilentlyAtTheNextStartAsFarAsTheDateAllows) {
    {
        TScriptedDateSource clock({2026, 12, 24});
        Start(&memory);
        form->MouseDown(TMouseButton::Left, CentreOf(20));
        ChooseMenuItem(1);  // on: what is open now is stored at once
        EXPECT_TRUE(form->RememberDoorsItem1->Checked);
        EXPECT_EQ(memory.Years[2026], (std::vector<int>{20}));
        form->MouseDown(TMouseButton::Left, CentreOf(3));
        form->MouseDown(TMouseButton::Left, CentreOf(7));
        EXPECT_TRUE(memory.Enabled);
        EXPECT_EQ(memory.Years[2026], (std::vector<int>{3, 7, 20}));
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
        EXPECT_EQ(memory.Years[2026], (std::vector<int>{1, 3, 7, 20}));
    }
    {
        // A new year starts afresh, and keeps its doors apart: a look at next December
        // leaves this one's as they were.
        TScriptedDateSource clock({2027, 12, 24});
        Start(&memory);
        EXPECT_TRUE(OpenDoors().empty());
        form->MouseDown(TMouseButton::Left, CentreOf(2));
        EXPECT_EQ(memory.Years[2027], (std::vector<int>{2}));
        EXPECT_EQ(memory.Years[2026], (std::vector<int>{1, 3, 7, 20}));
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
        EXPECT_FALSE(memory.Enabled);
        EXPECT_TRUE(Messages().empty());
    }
}

// A settings file that cannot be written: one box naming the file and the reason, the
// menu as the file really stands, quiet retries at the next doors until one works.
TEST_F(CalendarTest, AFailedStoreIsShownOnceAndRetriedAtTheNextDoor) {
    TScriptedDateSource clock({2026, 12, 24});
    memory.FailWith = EROFS;
    Start(&memory);
    ChooseMenuItem(1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Die geöffneten Türchen konnten nicht in /home/a/.config/wintrelor/wintrelor.conf "
                              "gespeichert werden: das Dateisystem ist schreibgeschützt."}));
    EXPECT_FALSE(form->RememberDoorsItem1->Checked) << "nothing is remembered";
    form->MouseDown(TMouseButton::Left, CentreOf(5));
    form->MouseDown(TMouseButton::Left, CentreOf(6));
    EXPECT_EQ(memory.Stores, 3) << "each door tries again";
    EXPECT_EQ(Messages().size(), 1u) << "but says nothing new";
    EXPECT_EQ(OpenDoors(), (std::vector<int>{5, 6}));

    memory.FailWith = 0;
    form->MouseDown(TMouseButton::Left, CentreOf(7));
    EXPECT_TRUE(form->RememberDoorsItem1->Checked);
    EXPECT_EQ(memory.Years[2026], (std::vector<int>{5, 6, 7}));
    // After a success a new failure is news again.
    memory.FailWith = EACCES;
    form->MouseDown(TMouseButton::Left, CentreOf(8));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages()[1].find("keine Berechtigung"), std::string::npos);
    EXPECT_FALSE(form->RememberDoorsItem1->Checked);
    // Choosing the entry again is the user asking: the answer comes even so.
    ChooseMenuItem(1);
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_FALSE(form->RememberDoorsItem1->Checked);
}

TEST_F(CalendarTest, AFailedRemovalKeepsTheMenuTickedAndIsRetriedAtTheNextDoor) {
    TScriptedDateSource clock({2026, 12, 24});
    memory.Enabled = true;
    memory.Years[2026] = {4};
    Start(&memory);
    memory.FailWith = EACCES;
    ChooseMenuItem(1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Die gemerkten Türchen konnten nicht aus "
                                                    "/home/a/.config/wintrelor/wintrelor.conf gelöscht werden: "
                                                    "keine Berechtigung."}));
    EXPECT_TRUE(form->RememberDoorsItem1->Checked) << "the file still says on";
    form->MouseDown(TMouseButton::Left, CentreOf(9));
    EXPECT_EQ(memory.Clears, 2);
    EXPECT_EQ(memory.Stores, 0) << "remembering stays off for this run";
    EXPECT_EQ(Messages().size(), 1u);
    memory.FailWith = 0;
    form->MouseDown(TMouseButton::Left, CentreOf(10));
    EXPECT_FALSE(form->RememberDoorsItem1->Checked);
    EXPECT_FALSE(memory.Enabled);
    form->MouseDown(TMouseButton::Left, CentreOf(11));
    EXPECT_EQ(memory.Clears, 3) << "once removed, nothing more to do";
}

TEST_F(CalendarTest, AnUnreadableFileIsToldOnceTheWindowIsUp) {
    SetLanguage(TLanguage::English);
    TScriptedDateSource clock({2026, 12, 24});
    memory.LoadFailsWith = EACCES;
    form = CreateForm1(&memory);
    EXPECT_TRUE(desktop.CallsOf(TDesktopCallKind::Message).empty()) << "not before the window shows";
    form->ReopenRememberedDoors();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The remembered doors could not be read from "
                                                    "/home/a/.config/wintrelor/wintrelor.conf: permission denied."}));
    EXPECT_FALSE(form->RememberDoorsItem1->Checked);
}

// A folder that would only let the file be rewritten in place: the box says the doors
// cannot be saved safely there, in either language.
TEST_F(CalendarTest, AFileThatCannotBeReplacedSafelyIsTold) {
    TScriptedDateSource clock({2026, 12, 24});
    memory.FailWith = kNoSafeReplace;
    Start(&memory);
    ChooseMenuItem(1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Die geöffneten Türchen konnten nicht in /home/a/.config/wintrelor/wintrelor.conf "
                              "gespeichert werden: der Ordner erlaubt keine neue Datei, und die alte an Ort und "
                              "Stelle zu überschreiben ist nicht sicher."}));
    SetLanguage(TLanguage::English);
    EXPECT_EQ(StorageErrorText(kNoSafeReplace),
              "the folder allows no new file, and overwriting the old one in place is not safe");
}

TEST_F(CalendarTest, TheLoginEntryIsTurnedOnAndOffFromTheMenu) {
    TScriptedDateSource clock({2026, 12, 24});
    TAutostartForTests autostart;
    // Runs without any door memory: the login entry does not depend on it.
    Start(nullptr, &autostart);
    ASSERT_EQ(form->PopupMenu1->Items.size(), 3u);
    EXPECT_EQ(form->PopupMenu1->Items[2].get(), form->AutostartItem1);
    EXPECT_EQ(form->AutostartItem1->Caption, "Im Advent beim Anmelden öffnen");
    EXPECT_TRUE(form->AutostartItem1->Checkable);
    EXPECT_FALSE(form->AutostartItem1->Checked);
    ChooseMenuItem(2);
    EXPECT_TRUE(autostart.On);
    EXPECT_TRUE(form->AutostartItem1->Checked);
    // A second start with the same entry; the new form has to take its tick from IsOn.
    Start(nullptr, &autostart);
    EXPECT_TRUE(form->AutostartItem1->Checked) << "the menu shows the entry that is there";
    autostart.FailWith = EROFS;
    // The entry is on, so this choice asks for its removal. That fails, the tick stays, and the
    // message speaks of deleting.
    ChooseMenuItem(2);
    EXPECT_TRUE(form->AutostartItem1->Checked);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Der Autostart-Eintrag /home/a/.config/autostart/wintrelor.desktop "
                                                    "konnte nicht gelöscht werden: das Dateisystem ist "
                                                    "schreibgeschützt."}));
    autostart.FailWith = 0;
    ChooseMenuItem(2);
    EXPECT_FALSE(autostart.On);
    EXPECT_FALSE(form->AutostartItem1->Checked);
    // Looks the text up directly; the form above was built with German captions.
    SetLanguage(TLanguage::English);
    EXPECT_EQ(Tr("Im Advent beim Anmelden öffnen"), "Open at login during Advent");
}

TEST_F(CalendarTest, EnglishTextsInCaptionMenuMessagesAndErrors) {
    SetLanguage(TLanguage::English);
    TScriptedDateSource clock({2026, 11, 20});
    Start(nullptr);
    // Finding the text at position 0 makes this a test of how the caption begins; the maker's name
    // that follows is left open.
    EXPECT_EQ(form->Caption.rfind("        Wintrelor by ", 0), 0u);
    EXPECT_EQ(form->RememberDoorsItem1->Caption, "Remember opened doors");
    EXPECT_EQ(form->Label4->AccessibleName, "Door 4");
    form->MouseDown(TMouseButton::Left, CentreOf(1));
    // Door 12 stands for the common wording, which has the day filled in; door 1 has a sentence of
    // its own.
    form->MouseDown(TMouseButton::Left, CentreOf(12));
    const auto messages = desktop.CallsOf(TDesktopCallKind::Message);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Title, "Wintrelor");
    EXPECT_EQ(messages[0].Text, "It is too early! Wintrelor only begins on 1 December.");
    EXPECT_EQ(messages[1].Text, "This door only opens on 12 December!");
    // The resource name is kept while the words around it are translated.
    EXPECT_EQ(TrMessage("Ressource Bild2 wurde nicht gefunden"), "Resource Bild2 not found");
    // A message without a translation comes back unchanged.
    EXPECT_EQ(TrMessage("Invalid GIF signature"), "Invalid GIF signature");
}

}  // namespace
