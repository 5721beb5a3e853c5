// The window on Qt's offscreen platform: what it does when the window system says
// part of it was uncovered.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"
#include "tests/gui/QtTestApplication.h"
#include "tests/support/ScriptedDesktop.h"
#include "ui/qt/CalendarWindow.h"

namespace {

// Polls the event loop until at least ms milliseconds have passed. processEvents returns as soon
// as nothing is pending, so one call could end before the window system has delivered its first
// expose; the loop keeps asking.
void ProcessEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Stands for a picture slot: remembers the area of every repaint that reached it.
class TRecordingControl : public TControl {
public:
    // Holds the form's clip at each Paint, in order, and not the control's own bounds, so a
    // partial repaint can be told from a full one.
    std::vector<TRect> Repaints;
    void Paint(TForm& form) override { Repaints.push_back(form.PaintClip()); }
};

// One recording control covers the whole 200 by 100 form, so a repaint anywhere on the form
// reaches it.
class CalendarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A QWidget cannot be constructed without a QApplication, so this precedes each test's
        // window.
        EnsureApplication();
        SetDesktop(&desktop_);
        // The form takes the control over; control_ is a borrowed pointer that is valid as long as
        // form_ holds it.
        control_ = form_.InsertControl(std::make_unique<TRecordingControl>());
        control_->SetBounds(0, 0, 200, 100);
        // Drops whatever setting up the control painted, so tests count from zero.
        control_->Repaints.clear();
    }
    // The installed pointer refers to a member of this fixture, so it must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { SetDesktop(nullptr); }

    // Delivers the expose synchronously to the QWindow behind the widget. That handle exists only
    // once the native window has been created, so the window must be shown first.
    void Expose(CalendarWindow& window, const QRegion& region) {
        QExposeEvent expose(region);
        QCoreApplication::sendEvent(window.windowHandle(), &expose);
    }

    TScriptedDesktop desktop_;
    TForm form_{200, 100};
    TRecordingControl* control_ = nullptr;
};

TEST_F(CalendarWindowTest, ShowingTheWindowDoesNotRepaintTheForm) {
    // The form painted everything before the window was shown; a second paint would
    // blank the running animations until their next frame.
    CalendarWindow window(form_, {});
    window.ShowCentred();
    ProcessEventsFor(200);
    ASSERT_TRUE(window.windowHandle()->isExposed());
    EXPECT_TRUE(control_->Repaints.empty());
}

TEST_F(CalendarWindowTest, AnUncoveredAreaIsRepaintedThroughTheForm) {
    CalendarWindow window(form_, {});
    window.ShowCentred();
    ProcessEventsFor(200);
    // Showing the window may have left calls behind; both records are emptied so that what follows
    // comes from the one expose.
    control_->Repaints.clear();
    desktop_.Calls.clear();

    // QRegion takes x, y, width and height while TRect holds edges: 10 + 30 gives right 40 and 20
    // + 40 gives bottom 60.
    Expose(window, QRegion(10, 20, 30, 40));
    EXPECT_EQ(control_->Repaints, (std::vector<TRect>{TRect{10, 20, 40, 60}}));
    // And what was repainted is shown.
    const auto shown = desktop_.CallsOf(TDesktopCallKind::Invalidate);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Rect, (TRect{10, 20, 40, 60}));
}

// A form with three door-like labels, as the calendar makes them.
class DoorsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        SetDesktop(&desktop_);
        for (int n = 1; n <= 3; ++n) {
            auto label = std::make_unique<TLabel>();
            label->Name = "Label" + std::to_string(n);
            // The size is left at zero because the label sizes itself to its caption; CentreOf
            // relies on that computed size.
            label->SetBounds(20 * n, 10, 0, 0);
            label->SetCaption(std::to_string(n));
            label->TabStop = true;
            label->Cursor = TCursor::HandPoint;
            label->AccessibleName = "Türchen " + std::to_string(n);
            label->AccessibleDescription = "geschlossen";
            // n is captured by value, so each label reports its own number, and clicks_ keeps the
            // order of the clicks.
            label->OnClick = [this, n] { clicks_.push_back(n); };
            labels_.push_back(form_.InsertControl(std::move(label)));
        }
    }
    void TearDown() override { SetDesktop(nullptr); }

    // Qt wants both the button that caused the event, which is none for a move, and the buttons
    // held after it, so a release reports none held.
    void Mouse(CalendarWindow& window, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
    void Key(CalendarWindow& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&window, &event);
    }
    // Doors count from 1 and labels_ from 0.
    QPoint CentreOf(int door) const {
        const TLabel& l = *labels_[static_cast<std::size_t>(door - 1)];
        return QPoint(l.Left + l.Width / 2, l.Top + l.Height / 2);
    }

    TScriptedDesktop desktop_;
    TForm form_{100, 40};
    std::vector<TLabel*> labels_;
    std::vector<int> clicks_;
};

TEST_F(DoorsWindowTest, PressAndReleaseOverTheSameDoorClicksIt) {
    CalendarWindow window(form_, {});
    Mouse(window, QEvent::MouseButtonPress, CentreOf(1));
    // The release at (95, 35) lies outside every label, so it must drop door 1's press. The next
    // press alone must not click either; only the release over door 2 does.
    Mouse(window, QEvent::MouseButtonRelease, QPoint(95, 35));  // slid off
    Mouse(window, QEvent::MouseButtonPress, CentreOf(2));
    EXPECT_TRUE(clicks_.empty());
    Mouse(window, QEvent::MouseButtonRelease, CentreOf(2));
    EXPECT_EQ(clicks_, std::vector<int>{2});
}

TEST_F(DoorsWindowTest, ThePointerIsAHandOverADoorOnly) {
    CalendarWindow window(form_, {});
    Mouse(window, QEvent::MouseMove, CentreOf(3));
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    Mouse(window, QEvent::MouseMove, QPoint(5, 35));
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

// The focus goes 1 (Tab), 2 (Right), 3 (Tab), 2 (Backtab), 1 (Up). Return clicks at 2, Space at 3
// and Enter at 1, hence 2, 3, 1. Return and the keypad's Enter are different keys in Qt, so both
// are tried.
TEST_F(DoorsWindowTest, TabAndArrowsMoveTheFocusAndEnterOrSpaceClick) {
    CalendarWindow window(form_, {});
    Key(window, Qt::Key_Tab);
    EXPECT_EQ(form_.Focused(), labels_[0]);
    Key(window, Qt::Key_Right);
    Key(window, Qt::Key_Return);
    Key(window, Qt::Key_Tab);
    Key(window, Qt::Key_Space);
    Key(window, Qt::Key_Backtab, Qt::ShiftModifier);
    Key(window, Qt::Key_Up);
    Key(window, Qt::Key_Enter);
    EXPECT_EQ(clicks_, (std::vector<int>{2, 3, 1}));
}

TEST_F(DoorsWindowTest, EachDoorIsAnAccessibleButtonThatCanBePressed) {
    CalendarWindow window(form_, {});
    QAccessibleInterface* calendar = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(calendar, nullptr);
    ASSERT_EQ(calendar->childCount(), 3);
    // Children count from 0, so index 1 is door 2. Qt keeps the interfaces in its own cache, so
    // the test does not delete them.
    QAccessibleInterface* door2 = calendar->child(1);
    EXPECT_EQ(door2->role(), QAccessible::Button);
    EXPECT_EQ(door2->text(QAccessible::Name), QStringLiteral("Türchen 2"));
    EXPECT_EQ(door2->text(QAccessible::Description), QStringLiteral("geschlossen"));
    EXPECT_EQ(door2->parent(), calendar);
    EXPECT_EQ(calendar->indexOfChild(door2), 1);
    EXPECT_FALSE(door2->state().focused);
    // The keys go to the form and bypass the window: two Tabs reach door 2, and the accessible
    // state must follow the form's focus.
    form_.KeyDown(TKey::Tab);
    form_.KeyDown(TKey::Tab);
    EXPECT_TRUE(door2->state().focused);
    EXPECT_EQ(calendar->focusChild(), door2);

    QAccessibleActionInterface* actions = door2->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The assistive client's call returns first; the door answers from the event loop.
    EXPECT_TRUE(clicks_.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks_, std::vector<int>{2});
    // The interface obtained earlier stays in use after its label is hidden; it must then report
    // itself disabled and offer no action.
    labels_[1]->SetVisible(false);  // opened: nothing left to press
    EXPECT_TRUE(door2->state().disabled);
    EXPECT_TRUE(actions->actionNames().isEmpty());
}

}  // namespace
