/*
 * Builds the calendar window and runs its doors, its popup menu and the remembering of opened
 * doors. CreateForm1 sets the order: the controls come first, then the opening picture, then the
 * stored settings, which need the menu items to exist. A click goes through DoorClick and the date
 * gate to OpenDoor, which swaps in the picture and hides the label; that hidden label is the
 * window's record of an open door, and RememberOpenedDoors reads it. Storing and clearing report
 * back through MemoryOutcome, where rememberWanted_, clearPending_ and failureShown_ keep late
 * results in step with the user's last choice.
 */
#include "app/Unit1.h"

#include <algorithm>
#include <cstdio>

#include "app/Application.h"
#include "app/BuildInfo.h"
#include "app/FormLayout.h"
#include "app/SlotPictures.h"
#include "app/Texts.h"
#include "app/VersionRecord.h"
#include "platform/core/DateSource.h"
#include "platform/core/Resources.h"
#include "platform/vcl/JPEGImage.h"

namespace {
// Each door's slot and label, in door order. Slots marked scaled show their picture
// proportionally stretched to fit; labels take the size of their number.
struct TDoorControls {
    int SlotLeft, SlotTop, SlotWidth, SlotHeight;
    bool Scaled;
    int LabelLeft, LabelTop;
};
// Indexed by door number minus one, like the three arrays after it; their orders must stay the
// same. Positions are in the coordinates of the 800 by 500 window.
constexpr TDoorControls DoorControls[24] = {
    {88, 120, 33, 41, false, 96, 128},      // door 1
    {264, 275, 105, 121, false, 320, 312},  // door 2
    {64, 0, 57, 57, false, 80, 16},         // door 3
    {328, 192, 49, 49, false, 344, 200},    // door 4
    {680, 416, 73, 81, false, 704, 440},    // door 5
    {144, 368, 41, 57, false, 160, 384},    // door 6
    {608, 256, 49, 57, false, 624, 272},    // door 7
    {200, 392, 81, 97, false, 249, 432},    // door 8
    {0, 384, 105, 113, false, 40, 432},     // door 9
    {736, 272, 49, 65, false, 744, 296},    // door 10
    {0, 248, 81, 113, false, 16, 296},      // door 11
    {136, 128, 81, 81, false, 160, 152},    // door 12
    {144, 304, 33, 41, false, 144, 312},    // door 13
    {672, 48, 57, 57, false, 680, 56},      // door 14
    {240, 152, 33, 33, false, 240, 160},    // door 15
    {752, 360, 49, 57, false, 760, 384},    // door 16
    {280, 216, 33, 49, false, 280, 224},    // door 17
    {608, 212, 38, 38, true, 617, 222},     // door 18
    {368, 392, 57, 81, false, 384, 424},    // door 19
    {496, 288, 73, 73, false, 520, 312},    // door 20
    {280, 16, 97, 81, false, 320, 56},      // door 21
    {496, 432, 89, 65, false, 528, 456},    // door 22
    {544, 96, 65, 82, true, 577, 127},      // door 23
    {364, 176, 137, 217, true, 424, 272},   // door 24
};

// Door n has its picture in Image n+2, because Image1 is the background and Image2 holds a picture
// that belongs to no door.
constexpr TImage* TForm1::*SlotMembers[24] = {
    &TForm1::Image3,  &TForm1::Image4,  &TForm1::Image5,  &TForm1::Image6,  &TForm1::Image7,  &TForm1::Image8,
    &TForm1::Image9,  &TForm1::Image10, &TForm1::Image11, &TForm1::Image12, &TForm1::Image13, &TForm1::Image14,
    &TForm1::Image15, &TForm1::Image16, &TForm1::Image17, &TForm1::Image18, &TForm1::Image19, &TForm1::Image20,
    &TForm1::Image21, &TForm1::Image22, &TForm1::Image23, &TForm1::Image24, &TForm1::Image25, &TForm1::Image26};
constexpr TLabel* TForm1::*LabelMembers[24] = {
    &TForm1::Label1,  &TForm1::Label2,  &TForm1::Label3,  &TForm1::Label4,  &TForm1::Label5,  &TForm1::Label6,
    &TForm1::Label7,  &TForm1::Label8,  &TForm1::Label9,  &TForm1::Label10, &TForm1::Label11, &TForm1::Label12,
    &TForm1::Label13, &TForm1::Label14, &TForm1::Label15, &TForm1::Label16, &TForm1::Label17, &TForm1::Label18,
    &TForm1::Label19, &TForm1::Label20, &TForm1::Label21, &TForm1::Label22, &TForm1::Label23, &TForm1::Label24};
constexpr void (TForm1::*ClickHandlers[24])() = {
    &TForm1::Label1Click,  &TForm1::Label2Click,  &TForm1::Label3Click,  &TForm1::Label4Click,  &TForm1::Label5Click,
    &TForm1::Label6Click,  &TForm1::Label7Click,  &TForm1::Label8Click,  &TForm1::Label9Click,  &TForm1::Label10Click,
    &TForm1::Label11Click, &TForm1::Label12Click, &TForm1::Label13Click, &TForm1::Label14Click, &TForm1::Label15Click,
    &TForm1::Label16Click, &TForm1::Label17Click, &TForm1::Label18Click, &TForm1::Label19Click, &TForm1::Label20Click,
    &TForm1::Label21Click, &TForm1::Label22Click, &TForm1::Label23Click, &TForm1::Label24Click};

constexpr int FormWidth = 800;
constexpr int FormHeight = 500;

// Ownership moves into the form; the pointer handed back is for access only and must not be
// deleted.
TImage* AddImage(TForm& form, const std::string& name, int left, int top, int width, int height) {
    auto image = std::make_unique<TImage>();
    image->Name = name;
    image->SetBounds(left, top, width, height);
    return form.InsertControl(std::move(image));
}

// The texts are translated here once, so the language has to be set before the window is built.
// The description starts as closed, and OpenDoor changes it.
TLabel* AddDoorLabel(TForm& form, int door, int left, int top) {
    auto label = std::make_unique<TLabel>();
    label->Name = "Label" + std::to_string(door);
    label->Font = TFontSpec{"Verdana", 16, true};
    label->Color = clYellow;
    label->Transparent = true;
    label->SetBounds(left, top, 0, 0);
    label->SetCaption(std::to_string(door));
    label->TabStop = true;
    label->Cursor = TCursor::HandPoint;
    label->AccessibleName = TrFormat("Türchen %d", {std::to_string(door)});
    label->AccessibleDescription = Tr("geschlossen");
    return form.InsertControl(std::move(label));
}

std::unique_ptr<TGraphic> MakeBackground(const TFormLayout& layout) {
    // The class name is checked before any decoding: a layout with another kind of picture is
    // reported as damaged, not fed to the JPEG reader.
    if (layout.BackgroundClass != "TJPEGImage") throw EFormLayoutError("Bildklasse " + layout.BackgroundClass);
    auto picture = std::make_unique<TJPEGImage>();
    picture->LoadFromBytes(layout.Background.data(), layout.Background.size());
    return picture;
}
}  // namespace

// Strips the scheme, then everything from the first '/', '?' or '#', then a user part up to the
// last '@', then the port: "user@host:80/x" gives "host". A text without "://" is read from its
// start.
std::string HostOfURL(const std::string& url) {
    std::string::size_type start = url.find("://");
    start = (start == std::string::npos) ? 0 : start + 3;
    std::string::size_type end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    // The last colon starts a port only if no ']' follows it. In a bracketed IPv6 host such as
    // "[a:b]" the colon belongs to the host and stays.
    if (const auto colon = authority.rfind(':');
        colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        authority.erase(colon);
    }
    return authority;
}

std::string AboutText() {
    const TVersionRecord record = ProgramVersionRecord();
    const std::string license = License;
    // The package's own words for a licence that has no SPDX name.
    const std::string words =
        license == "LicenseRef-proprietary" ? license + " (" + Tr("alle Rechte vorbehalten") + ")" : license;
    return TrFormat("Wintrelor %s\nDer Adventskalender mit bewegten Bildern.\n\nVon %s (%s)\n%s\nLizenz: %s",
                    {record.StringValue("ProductVersion"), record.StringValue("LegalCopyright"),
                     record.StringValue("CompanyName"), HomepageURL, words});
}

std::string WebLinkCaption() {
    return "      " + HostOfURL(HomepageURL);
}

// Sets only the window's own properties. The controls do not exist until LoadLayout has run, so
// nothing that touches a label or menu item may be called before it.
TForm1::TForm1() : TForm(FormWidth, FormHeight) {
    Name = "Form1";
    Caption = TrFormat("        Wintrelor von %s", {MakerDomain});
    Color = clBtnFace;
}

TForm1::~TForm1() {
    // The memory outlives the window; its late outcomes must not reach a form that is gone.
    if (memory_ != nullptr) memory_->OnOutcome = nullptr;
}

// Creates every control and menu item from the stored layout and the door arrays. An unreadable
// layout or background throws out of here, and CreateForm1 does not catch it, so no half-built
// window is handed to the caller.
void TForm1::LoadLayout() {
    const TFormLayout layout = ReadFormLayout(FindResource("TFORM1", "RCDATA"));
    IconIco = layout.Icon;

    Image1 = AddImage(*this, "Image1", 0, 0, FormWidth, FormHeight);
    Image1->Center = Image1->Proportional = Image1->Stretch = true;
    Image1->Smooth = true;  // a photograph
    Image1->Picture.SetGraphicOwned(MakeBackground(layout));
    Image2 = AddImage(*this, "Image2", 528, 24, 49, 49);

    for (int door = 1; door <= 24; ++door) {
        const TDoorControls& c = DoorControls[door - 1];
        const std::size_t i = static_cast<std::size_t>(door - 1);
        TImage* slot = AddImage(*this, DoorByNumber(door).Slot, c.SlotLeft, c.SlotTop, c.SlotWidth, c.SlotHeight);
        slot->Proportional = slot->Stretch = c.Scaled;
        TLabel* label = AddDoorLabel(*this, door, c.LabelLeft, c.LabelTop);
        const auto handler = ClickHandlers[i];
        // The handler captures this, so the form must stay at its address for as long as its
        // controls can be clicked.
        label->OnClick = [this, handler] { (this->*handler)(); };
        // Each control is kept twice, under its named member and by door index. Both must point to
        // the same control.
        this->*SlotMembers[i] = slot;
        this->*LabelMembers[i] = label;
        slots_[i] = slot;
        labels_[i] = label;
    }

    // Must exist before the first AddMenuItem, which appends to it. popupMenu_ owns the menu;
    // PopupMenu1 only points to it.
    popupMenu_ = std::make_unique<TPopupMenu>();
    popupMenu_->Name = "PopupMenu1";
    WebLinkItem1 = AddMenuItem("WebLinkItem1", WebLinkCaption(), false, &TForm1::WebLinkItem1Click);
    WebLinkItem1->GlyphBmp = layout.Glyph;
    RememberDoorsItem1 =
        AddMenuItem("RememberDoorsItem1", "Geöffnete Türchen merken", true, &TForm1::RememberDoorsItem1Click);
    AutostartItem1 =
        AddMenuItem("AutostartItem1", "Im Advent beim Anmelden öffnen", true, &TForm1::AutostartItem1Click);
    SoundItem1 = AddMenuItem("SoundItem1", "Ton", true, &TForm1::SoundItem1Click);
    // The chime is on unless LoadMemory finds remembered settings that say otherwise.
    SoundItem1->Checked = true;
    AboutItem1 = AddMenuItem("AboutItem1", "Über Wintrelor", false, &TForm1::AboutItem1Click);
    PopupMenu1 = popupMenu_.get();
    PopupMenu = PopupMenu1;
}

TMenuItem* TForm1::AddMenuItem(const std::string& name, const std::string& caption, bool checkable,
                               void (TForm1::*handler)()) {
    auto item = std::make_unique<TMenuItem>();
    item->Name = name;
    item->Caption = Tr(caption);  // the home page's caption is no text of the table: kept as it is
    item->Checkable = checkable;
    item->OnClick = [this, handler] { (this->*handler)(); };
    popupMenu_->Items.push_back(std::move(item));
    // The list holds owning pointers, so the item stays where it is when the list grows and the
    // returned pointer remains good.
    return popupMenu_->Items.back().get();
}

// CreateForm1 runs this under Application.Guard: if the picture cannot be loaded, the error box
// appears and the window opens without it.
void TForm1::FormCreate() {
    PrepareSlotPictures();
    LoadSlotPicture("Bild1", *Image2);
}

// The 24 handlers differ only in the door number they pass on. Each must stand in ClickHandlers at
// that number minus one, or a label would open another door.
void TForm1::Label1Click() {
    DoorClick(1);
}
void TForm1::Label2Click() {
    DoorClick(2);
}
void TForm1::Label3Click() {
    DoorClick(3);
}
void TForm1::Label4Click() {
    DoorClick(4);
}
void TForm1::Label5Click() {
    DoorClick(5);
}
void TForm1::Label6Click() {
    DoorClick(6);
}
void TForm1::Label7Click() {
    DoorClick(7);
}
void TForm1::Label8Click() {
    DoorClick(8);
}
void TForm1::Label9Click() {
    DoorClick(9);
}
void TForm1::Label10Click() {
    DoorClick(10);
}
void TForm1::Label11Click() {
    DoorClick(11);
}
void TForm1::Label12Click() {
    DoorClick(12);
}
void TForm1::Label13Click() {
    DoorClick(13);
}
void TForm1::Label14Click() {
    DoorClick(14);
}
void TForm1::Label15Click() {
    DoorClick(15);
}
void TForm1::Label16Click() {
    DoorClick(16);
}
void TForm1::Label17Click() {
    DoorClick(17);
}
void TForm1::Label18Click() {
    DoorClick(18);
}
void TForm1::Label19Click() {
    DoorClick(19);
}
void TForm1::Label20Click() {
    DoorClick(20);
}
void TForm1::Label21Click() {
    DoorClick(21);
}
void TForm1::Label22Click() {
    DoorClick(22);
}
void TForm1::Label23Click() {
    DoorClick(23);
}
void TForm1::Label24Click() {
    DoorClick(24);
}

// Nothing about the door changes until the date gate answers dgOpen. A door that is too early gets
// its message; dgNoAction ends the click without one.
void TForm1::DoorClick(int door) {
    PrepareSlotPictures();
    const TDoorInfo& info = DoorByNumber(door);
    switch (CheckDoorGate(door)) {
        case dgTooEarly:
            Desktop().ShowMessage(Application.Title, TooEarlyMessage(info));
            return;
        case dgNoAction:
            return;
        case dgOpen:
            OpenDoor(info);
            return;
    }
}

// The order matters: the picture is loaded first, then the label is hidden, and only then are the
// open doors stored, because RememberOpenedDoors finds them by their hidden labels.
void TForm1::OpenDoor(const TDoorInfo& door, bool reopened) {
    // A failed load leaves the label up and plays nothing: the door can be tried again.
    LoadSlotPicture(door.PictureResource, *SlotOf(door.Number));
    TLabel* label = LabelOf(door.Number);
    label->SetVisible(false);
    label->AccessibleDescription = Tr("geöffnet");
    // A door reopened from memory is already remembered, and opens in silence.
    if (reopened) return;
    if (SoundItem1->Checked) Desktop().PlaySoundResource("Sound1");
    RememberOpenedDoors();
}

void TForm1::RememberDoorsItem1Click() {
    if (memory_ == nullptr) return;
    // The user asked: whatever happens gets its answer, even after an earlier failure.
    failureShown_ = false;
    // The check mark already shows the user's new choice here. clearPending_ stays set until a
    // removal reports success, so that a failed one is tried again at a later opportunity.
    rememberWanted_ = RememberDoorsItem1->Checked;
    clearPending_ = !rememberWanted_;
    if (rememberWanted_) {
        RememberOpenedDoors();
    } else {
        memory_->Clear();
    }
}

void TForm1::AutostartItem1Click() {
    if (autostart_ == nullptr) return;
    const bool wanted = AutostartItem1->Checked;
    TStorageFailure failure;
    if (autostart_->SetOn(wanted, failure)) return;
    // The switch failed, so the check mark goes back to what is really set up instead of showing
    // the wish.
    AutostartItem1->Checked = autostart_->IsOn();
    ReportFailure(wanted ? "Der Autostart-Eintrag %s konnte nicht angelegt werden: %s."
                         : "Der Autostart-Eintrag %s konnte nicht gelöscht werden: %s.",
                  failure);
}

// Kept with the doors when they are remembered; otherwise for this run only.
void TForm1::SoundItem1Click() {
    // While remembering is on, this stores the whole record with the new sound setting. While it
    // is off, it writes no setting and at most repeats a removal that is still pending.
    RememberOpenedDoors();
}

void TForm1::AboutItem1Click() {
    Desktop().ShowMessage(Application.Title, AboutText());
}

// Adds the doors now open to the remembered ones and hands the whole record to the memory. With
// remembering off nothing is stored. Doors are only ever added within a year, never taken out.
void TForm1::RememberOpenedDoors() {
    if (memory_ == nullptr) return;
    if (!rememberWanted_) {
        // An earlier attempt to turn remembering off failed; the file still says on.
        if (clearPending_) memory_->Clear();
        return;
    }
    // Doors remembered from this year that the date kept closed (a preview of a later
    // day) stay remembered beside those open now; the memory adds what another
    // calendar running beside this one stored.
    const int year = DateSource().CurrentYear();
    // A record belongs to one year, so a change of year starts an empty one. The sound setting is
    // not lost by that, since it is taken from the menu item below.
    if (remembered_.Year != year) remembered_ = TRememberedDoors{true, year, {}};
    for (int n = 1; n <= 24; ++n) {
        auto& doors = remembered_.Doors;
        if (!LabelOf(n)->Visible && std::find(doors.begin(), doors.end(), n) == doors.end()) {
            // Keeps the list ascending and free of duplicates: with 3 and 7 remembered, door 5
            // goes in before 7 and gives 3, 5, 7.
            doors.insert(std::upper_bound(doors.begin(), doors.end(), n), n);
        }
    }
    remembered_.Enabled = true;
    remembered_.Sound = SoundItem1->Checked;
    memory_->Store(remembered_);
}

// Outcomes arrive after the fact: one that no longer matches what the user wants (a
// store overtaken by turning remembering off) changes nothing.
void TForm1::MemoryOutcome(const TMemoryOutcome& outcome) {
    // Comes before the test for outdated outcomes, so a file moved aside is reported whichever
    // task found it, on stderr and without a box.
    if (!outcome.SetAsideTo.empty()) {
        const std::string line =
            TrFormat("wintrelor: %s ist keine Einstellungsdatei des Kalenders (%s) und liegt jetzt unter %s",
                     {outcome.SetAsideFrom, Tr(outcome.SetAsideTooLarge ? "größer als 64 KiB" : "kein lesbarer Inhalt"),
                      outcome.SetAsideTo});
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    const bool storing = outcome.Task == TMemoryTask::Store;
    // A load changes nothing here; LoadMemory handles its result. Otherwise the task must fit the
    // current wish: if the user turns remembering off while a store is under way, the store's
    // outcome finds rememberWanted_ false and is dropped.
    if (outcome.Task == TMemoryTask::Load || storing != rememberWanted_) return;
    if (outcome.Ok) {
        // A success ends the silence after a failure, so that the next failure is shown again.
        failureShown_ = false;
        if (!storing) clearPending_ = false;
        RememberDoorsItem1->Checked = storing;
        return;
    }
    // A failed store leaves remembering off in the file; a failed removal leaves it on.
    RememberDoorsItem1->Checked = !storing;
    ReportFailure(storing ? "Die geöffneten Türchen konnten nicht in %s gespeichert werden: %s."
                          : "Die gemerkten Türchen konnten nicht aus %s gelöscht werden: %s.",
                  outcome.Failure);
}

// Takes the German pattern, not a translated text, with two placeholders: the file, then the
// reason. Opening door after door on a full disk would otherwise bring a box each time; only the
// first failure is shown until a success or a new choice in the menu resets the flag.
void TForm1::ReportFailure(const std::string& what, const TStorageFailure& failure) {
    if (failureShown_) return;
    // Set before the box opens, so a further failure that arrives while it is up stays silent.
    failureShown_ = true;
    const std::string text = TrFormat(what, {failure.File, StorageErrorText(failure.Error)});
    std::fprintf(stderr, "wintrelor: %s\n", text.c_str());
    Desktop().ShowMessage(Application.Title, text);
}

void TForm1::LoadMemory() {
    if (autostart_ != nullptr) AutostartItem1->Checked = autostart_->IsOn();
    if (memory_ == nullptr) return;
    // Connected before anything is loaded or stored, so no outcome is missed. The callback holds
    // this; the destructor disconnects it.
    memory_->OnOutcome = [this](const TMemoryOutcome& outcome) { MemoryOutcome(outcome); };
    const int year = DateSource().CurrentYear();
    loadOutcome_ = OutcomeOf(TMemoryTask::Load);
    remembered_ = memory_->Load(year, loadOutcome_);
    // For a load this does no more than report a file that was moved aside. A failed load stays in
    // loadOutcome_ until ReopenRememberedDoors shows it.
    MemoryOutcome(loadOutcome_);
    // Set after loading, so the record carries the current year even when nothing could be read.
    remembered_.Year = year;
    rememberWanted_ = remembered_.Enabled;
    RememberDoorsItem1->Checked = remembered_.Enabled;
    // With remembering off there is no stored choice to follow, and the chime stays as LoadLayout
    // set it.
    if (remembered_.Enabled) SoundItem1->Checked = remembered_.Sound;
}

// Doors of another year stay closed: a new December starts afresh. Doors the date
// does not allow stay closed and stay remembered.
void TForm1::ReopenRememberedDoors() {
    if (memory_ == nullptr) return;
    if (!loadOutcome_.Ok) {
        // Marked as dealt with before reporting, so a second call does not bring the message
        // again. Failure itself is left untouched and still names the file and the reason.
        loadOutcome_.Ok = true;
        ReportFailure("Die gemerkten Türchen konnten nicht aus %s gelesen werden: %s.", loadOutcome_.Failure);
    }
    if (!remembered_.Enabled) return;
    // OpenDoor with reopened set returns before RememberOpenedDoors, so this list does not change
    // while it is being walked.
    for (int n : remembered_.Doors) {
        // The numbers come from storage, so anything outside 1..24 is skipped, as are doors that
        // are already open.
        if (n < 1 || n > 24 || !LabelOf(n)->Visible) continue;
        // Guarded door by door: a picture that fails to load brings the error box, and the
        // remaining doors still open. Unlike a click, a door that is too early is passed over
        // without a message.
        Application.Guard([&] {
            if (CheckDoorGate(n) == dgOpen) OpenDoor(DoorByNumber(n), true);
        });
    }
}

void TForm1::WebLinkItem1Click() {
    // Without a browser the click would otherwise do nothing at all.
    if (!Desktop().OpenURL(HomepageURL)) {
        Desktop().ShowMessage(Application.Title, TrFormat("Die Startseite %s kann nicht geöffnet werden: "
                                                          "Es ist kein Webbrowser eingerichtet.",
                                                          {HomepageURL}));
    }
}

// Either pointer may be null, and the features behind it then do nothing. The form does not own
// them; memory must outlive the form, whose destructor still writes to it.
std::unique_ptr<TForm1> CreateForm1(IDoorMemory* memory, IAutostart* autostart) {
    auto form = std::make_unique<TForm1>();
    form->memory_ = memory;
    form->autostart_ = autostart;
    // Has to come before the two calls below: FormCreate fills Image2, and LoadMemory sets check
    // marks on the menu items.
    form->LoadLayout();
    Application.Guard([&] { form->FormCreate(); });
    form->LoadMemory();
    form->PaintAll();
    return form;
}
