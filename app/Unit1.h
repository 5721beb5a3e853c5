// The calendar window: the background, the decorative picture and the 24 doors,
// each a number label over an empty picture slot, and the popup menu with the link
// to the maker's home page.
#pragma once

#include <array>
#include <memory>

#include "app/DoorMemory.h"
#include "app/DoorTable.h"
#include "platform/vcl/Controls.h"

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1();

    // Controls, bottom to top: Image1, Image2, then each door's slot and label.
    // The form owns them; these are its names for them.
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
    TImage* Image5 = nullptr;
    TImage* Image6 = nullptr;
    TImage* Image7 = nullptr;
    TImage* Image8 = nullptr;
    TImage* Image9 = nullptr;
    TImage* Image10 = nullptr;
    TImage* Image11 = nullptr;
    TImage* Image12 = nullptr;
    TImage* Image13 = nullptr;
    TImage* Image14 = nullptr;
    TImage* Image15 = nullptr;
    TImage* Image16 = nullptr;
    TImage* Image17 = nullptr;
    TImage* Image18 = nullptr;
    TImage* Image19 = nullptr;
    TImage* Image20 = nullptr;
    TImage* Image21 = nullptr;
    TImage* Image22 = nullptr;
    TImage* Image23 = nullptr;
    TImage* Image24 = nullptr;
    TImage* Image25 = nullptr;
    TImage* Image26 = nullptr;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* Label15 = nullptr;
    TLabel* Label16 = nullptr;
    TLabel* Label17 = nullptr;
    TLabel* Label18 = nullptr;
    TLabel* Label19 = nullptr;
    TLabel* Label20 = nullptr;
    TLabel* Label21 = nullptr;
    TLabel* Label22 = nullptr;
    TLabel* Label23 = nullptr;
    TLabel* Label24 = nullptr;

    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* WebLinkItem1 = nullptr;
    // Checked: opened doors are remembered and open again at the next start.
    TMenuItem* RememberDoorsItem1 = nullptr;
    // Checked: the calendar opens by itself at login from 1 to 24 December.
    TMenuItem* AutostartItem1 = nullptr;
    // Checked (the default): a door that opens plays the chime.
    TMenuItem* SoundItem1 = nullptr;
    // The program's name, version, maker, home page and licence.
    TMenuItem* AboutItem1 = nullptr;

    void FormCreate();
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label9Click();
    void Label10Click();
    void Label11Click();
    void Label12Click();
    void Label13Click();
    void Label14Click();
    void Label15Click();
    void Label16Click();
    void Label17Click();
    void Label18Click();
    void Label19Click();
    void Label20Click();
    void Label21Click();
    void Label22Click();
    void Label23Click();
    void Label24Click();
    void WebLinkItem1Click();
    void RememberDoorsItem1Click();
    void AutostartItem1Click();
    void SoundItem1Click();
    void AboutItem1Click();

    // Opens the remembered doors of this year, silently, as far as the date allows, and
    // tells of a settings file that could not be read. Called once the window has shown
    // itself, so that a full December does not hold up the first paint.
    void ReopenRememberedDoors();

    TImage* SlotOf(int door) const { return slots_.at(static_cast<std::size_t>(door - 1)); }
    TLabel* LabelOf(int door) const { return labels_.at(static_cast<std::size_t>(door - 1)); }

private:
    friend std::unique_ptr<TForm1> CreateForm1(IDoorMemory* memory, IAutostart* autostart);
    void LoadLayout();
    TMenuItem* AddMenuItem(const std::string& name, const std::string& caption, bool checkable,
                           void (TForm1::*handler)());
    void LoadMemory();
    void DoorClick(int door);
    void OpenDoor(const TDoorInfo& door, bool reopened = false);
    void RememberOpenedDoors();
    void MemoryOutcome(const TMemoryOutcome& outcome);
    void ReportFailure(const std::string& what, const TStorageFailure& failure);

    IDoorMemory* memory_ = nullptr;
    IAutostart* autostart_ = nullptr;
    // What the user chose; the menu shows what the settings file really says.
    bool rememberWanted_ = false;
    // Turning remembering off failed: tried again at the next door.
    bool clearPending_ = false;
    // A failure has been shown and nothing has worked since: retries stay quiet.
    bool failureShown_ = false;
    TRememberedDoors remembered_;
    TMemoryOutcome loadOutcome_;

    std::unique_ptr<TPopupMenu> popupMenu_;
    std::array<TImage*, 24> slots_{};
    std::array<TLabel*, 24> labels_{};
};

// Builds the window from its stored layout and the control tables, then runs
// FormCreate, whose errors have reached the error box before this returns. A damaged
// layout raises its error here: there is no window to show then. The memory's and the
// autostart's state set the menu; the doors themselves open in ReopenRememberedDoors.
std::unique_ptr<TForm1> CreateForm1(IDoorMemory* memory = nullptr, IAutostart* autostart = nullptr);

// "      " + the home page's host name: the popup item's caption.
std::string WebLinkCaption();
// The About box's text: name and version (from the version record), what it is, the
// maker, the home page and the licence.
std::string AboutText();
// The host name of a web address ("https://host:port/path" -> "host").
std::string HostOfURL(const std::string& url);
