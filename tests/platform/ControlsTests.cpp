// The form's controls: sizing, hit tests, popup, error handling and painting into the
// backing store. Pictures are stand-ins of one colour that record where they were drawn.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/vcl/Controls.h"
#include "tests/support/ScriptedDesktop.h"

namespace {
constexpr COLORREF Background = clBtnFace;

// A picture of a given size that paints its whole destination in one colour and
// remembers where it was asked to draw.
class TFlatPicture : public TGraphic {
public:
    TFlatPicture(int w, int h, COLORREF colour) : w_(w), h_(h), colour_(colour) {}
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TFlatPicture>(0, 0, 0); }
    void DrawPicture(TCanvas& canvas, const TRect& rect) override {
        Draws.push_back(rect);
        LastCanvas = &canvas;
        canvas.SetBrushColor(colour_);
        canvas.FillRect(rect);
    }
    bool IsEmptyPicture() const override { return w_ == 0; }
    int PictureWidth() const override { return w_; }
    int PictureHeight() const override { return h_; }
    void SetPictureWidth(int value) override { w_ = value; }
    void SetPictureHeight(int value) override { h_ = value; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}

    std::vector<TRect> Draws;
    TCanvas* LastCanvas = nullptr;

private:
    int w_, h_;
    COLORREF colour_;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDesktop(&desktop);
        SetControlErrorHandler([this](const std::exception& e) { errors.push_back(e.what()); });
    }
    void TearDown() override {
        SetControlErrorHandler(nullptr);
        SetDesktop(nullptr);
    }

    TLabel* AddLabel(const std::string& name, int left, int top, const std::string& caption) {
        auto label = std::make_unique<TLabel>();
        label->Name = name;
        label->SetBounds(left, top, 0, 0);
        label->SetCaption(caption);
        label->OnClick = [this, name] { clicks.push_back(name); };
        return form.InsertControl(std::move(label));
    }
    TImage* AddImage(const std::string& name, int left, int top, int w, int h) {
        auto image = std::make_unique<TImage>();
        image->Name = name;
        image->SetBounds(left, top, w, h);
        return form.InsertControl(std::move(image));
    }
    COLORREF Pixel(int x, int y) { return form.BackingStore().Pixels[y * form.ClientWidth + x] & 0xFFFFFF; }
    int CountPixels(const TRect& r, COLORREF colour) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += Pixel(x, y) == colour;
        return n;
    }

    TScriptedDesktop desktop;
    TForm form{200, 100};
    std::vector<std::string> clicks;
    std::vector<std::string> errors;
};

TEST_F(ControlsTest, LabelsSizeThemselvesToTheirText) {
    TLabel* one = AddLabel("One", 10, 10, "7");
    TLabel* two = AddLabel("Two", 40, 10, "24");
    EXPECT_EQ(one->BoundsRect(), MakeRect(10, 10, 11, 18));
    EXPECT_EQ(two->BoundsRect(), MakeRect(40, 10, 22, 18));
}

TEST_F(ControlsTest, LeftClickGoesToTheTopmostVisibleControl) {
    AddImage("Slot", 0, 0, 100, 60);  // no click action of its own
    TLabel* lower = AddLabel("Lower", 10, 10, "11");
    TLabel* upper = AddLabel("Upper", 20, 10, "22");
    form.MouseDown(TMouseButton::Left, {25, 15});  // where both labels lie
    form.MouseDown(TMouseButton::Left, {12, 15});  // only the lower one
    upper->SetVisible(false);
    form.MouseDown(TMouseButton::Left, {25, 15});
    lower->SetVisible(false);
    form.MouseDown(TMouseButton::Left, {25, 15});   // only the slot now: nothing happens
    form.MouseDown(TMouseButton::Left, {150, 80});  // nothing there at all
    EXPECT_EQ(clicks, (std::vector<std::string>{"Upper", "Lower", "Lower"}));
    EXPECT_TRUE(desktop.Interactions().empty());
}

TEST_F(ControlsTest, RightClickAndMenuKeyOpenThePopupNotTheControl) {
    TPopupMenu menu;
    menu.Name = "Menu";
    AddLabel("Door", 10, 10, "5");
    form.MouseDown(TMouseButton::Right, {12, 12});  // no popup menu yet: nothing
    form.PopupMenu = &menu;
    form.MouseDown(TMouseButton::Right, {12, 12});
    form.MouseDown(TMouseButton::Right, {150, 80});
    form.ContextMenuKey();
    EXPECT_TRUE(clicks.empty());
    const auto popups = desktop.CallsOf(TDesktopCallKind::Popup);
    ASSERT_EQ(popups.size(), 3u);
    EXPECT_EQ(popups[0].At, (TPoint{12, 12}));
    EXPECT_EQ(popups[1].At, (TPoint{150, 80}));
    EXPECT_EQ(popups[2].At, (TPoint{0, 0}));
    EXPECT_EQ(popups[0].Text, "Menu");
}

TEST_F(ControlsTest, ErrorsLeavingHandlersReachTheErrorHandler) {
    TLabel* label = AddLabel("Door", 10, 10, "5");
    label->OnClick = [] { throw std::runtime_error("click failed"); };
    TPopupMenu menu;
    auto item = std::make_unique<TMenuItem>();
    item->OnClick = [] { throw std::runtime_error("item failed"); };
    menu.Items.push_back(std::move(item));
    form.PopupMenu = &menu;
    desktop.PopupChoice = 0;
    form.MouseDown(TMouseButton::Left, {12, 12});
    form.MouseDown(TMouseButton::Right, {12, 12});
    EXPECT_EQ(errors, (std::vector<std::string>{"click failed", "item failed"}));
}

TEST_F(ControlsTest, PaintingDrawsVisibleLabelsWithinTheAreaAndShowsIt) {
    TLabel* label = AddLabel("Door", 10, 10, "8");
    form.PaintAll();
    EXPECT_GT(CountPixels(label->BoundsRect(), clYellow), 20);
    EXPECT_EQ(CountPixels(form.ClientRect(), clYellow), CountPixels(label->BoundsRect(), clYellow));
    EXPECT_EQ(desktop.CallsOf(TDesktopCallKind::Invalidate).back().Rect, form.ClientRect());

    // A repaint of the left half leaves the right half as it was.
    const int rightHalf = CountPixels(TRect{16, 10, 21, 28}, clYellow);
    label->Color = RGBColor(255, 0, 0);
    form.PaintRect(TRect{0, 0, 16, 100});
    EXPECT_EQ(CountPixels(TRect{16, 10, 21, 28}, clYellow), rightHalf);
    EXPECT_EQ(CountPixels(TRect{0, 0, 16, 100}, clYellow), 0);
    EXPECT_EQ(desktop.CallsOf(TDesktopCallKind::Invalidate).back().Rect, (TRect{0, 0, 16, 100}));

    label->SetVisible(false);
    EXPECT_EQ(CountPixels(label->BoundsRect(), Background), 11 * 18);
}

TEST_F(ControlsTest, SlotDrawsItsPictureAtThePlacedRectangleThroughOneCanvas) {
    TImage* slot = AddImage("Slot", 50, 20, 40, 30);
    slot->Proportional = slot->Stretch = true;
    auto owned = std::make_unique<TFlatPicture>(20, 10, RGBColor(0, 0, 255));
    TFlatPicture* picture = owned.get();
    slot->Picture.SetGraphicOwned(std::move(owned));  // a new picture repaints its slot
    ASSERT_EQ(picture->Draws.size(), 1u);
    form.PaintRect(slot->BoundsRect());
    form.PaintRect(TRect{0, 0, 10, 10});  // elsewhere: the slot is not asked
    ASSERT_EQ(picture->Draws.size(), 2u);
    EXPECT_EQ(picture->Draws[0], (TRect{0, 0, 40, 20}));  // slot coordinates
    EXPECT_EQ(picture->LastCanvas, &slot->Canvas());      // the same canvas every time
    EXPECT_EQ(CountPixels(TRect{50, 20, 90, 40}, RGBColor(0, 0, 255)), 40 * 20);
    EXPECT_EQ(CountPixels(TRect{50, 40, 90, 50}, Background), 40 * 10);
}

TEST_F(ControlsTest, SlotRepaintChangesNothingOutsideTheRepaintedArea) {
    TImage* slot = AddImage("Slot", 0, 0, 100, 60);
    slot->Stretch = true;
    slot->Picture.SetGraphicOwned(std::make_unique<TFlatPicture>(10, 10, RGBColor(0, 0, 255)));
    TLabel* label = AddLabel("Door", 60, 10, "3");
    form.PaintAll();
    const int digits = CountPixels(label->BoundsRect(), clYellow);
    ASSERT_GT(digits, 0);
    form.PaintRect(TRect{0, 0, 30, 30});  // the slot cannot clip its picture; the label must survive
    EXPECT_EQ(CountPixels(label->BoundsRect(), clYellow), digits);
}

TEST_F(ControlsTest, ALayeredFormKeepsTheSmoothPicturesApartAndLeavesOutLabelsAndFocus) {
    TImage* photo = AddImage("Photo", 0, 0, 200, 100);
    photo->Stretch = photo->Smooth = true;
    photo->Picture.SetGraphicOwned(std::make_unique<TFlatPicture>(10, 10, RGBColor(0, 0, 255)));
    TImage* art = AddImage("Art", 20, 20, 10, 10);
    art->Picture.SetGraphicOwned(std::make_unique<TFlatPicture>(10, 10, RGBColor(255, 0, 0)));
    TLabel* label = AddLabel("Door", 60, 10, "3");
    label->TabStop = true;
    form.KeyDown(TKey::Tab);  // the focus frame shows
    form.SetLayered(true);
    ASSERT_TRUE(form.Layered());
    const TSurface under = form.Underlay();
    ASSERT_NE(under.Pixels, nullptr);
    // The underlay holds the photograph alone, the store the pixel art over it as well.
    auto underAt = [&](int x, int y) { return under.Pixels[y * under.Width + x] & 0xFFFFFF; };
    EXPECT_EQ(underAt(25, 25), RGBColor(0, 0, 255));
    EXPECT_EQ(Pixel(25, 25), RGBColor(255, 0, 0));
    // No text and no focus frame in the store: the desktop draws them at its resolution.
    EXPECT_EQ(CountPixels(label->BoundsRect(), RGBColor(0, 0, 255)), label->Width * label->Height);
    // Repainting a part keeps the two in step; turned off, the labels are back in the store.
    form.PaintRect(TRect{0, 0, 100, 50});
    EXPECT_EQ(underAt(25, 25), RGBColor(0, 0, 255));
    EXPECT_EQ(Pixel(25, 25), RGBColor(255, 0, 0));
    form.SetLayered(false);
    EXPECT_EQ(form.Underlay().Pixels, nullptr);
    EXPECT_GT(CountPixels(label->BoundsRect(), clYellow), 0);
}

TEST_F(ControlsTest, DrawingIntoTheSlotCanvasBetweenRepaintsIsShown) {
    TImage* slot = AddImage("Slot", 190, 90, 20, 20);  // reaches past the client area
    form.PaintAll();
    desktop.Calls.clear();
    slot->Canvas().Changed();
    ASSERT_EQ(desktop.Calls.size(), 1u);
    EXPECT_EQ(desktop.Calls[0].Rect, (TRect{190, 90, 200, 100}));
}
}  // namespace
