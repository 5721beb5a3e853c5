// The window on Qt's offscreen platform: what it does when the window system says
// part of it was uncovered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QRegion>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"
#include "tests/support/ScriptedDesktop.h"
#include "ui/qt/CalendarWindow.h"

namespace {

void EnsureApplication() {
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qt_tests";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }();
}

void ProcessEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Stands for a picture slot: remembers the area of every repaint that reached it.
class TRecordingControl : public TControl {
public:
    std::vector<TRect> Repaints;
    void Paint(TForm& form) override { Repaints.push_back(form.PaintClip()); }
};

class CalendarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        SetDesktop(&desktop_);
        control_ = form_.InsertControl(std::make_unique<TRecordingControl>());
        control_->SetBounds(0, 0, 200, 100);
        control_->Repaints.clear();
    }
    void TearDown() override { SetDesktop(nullptr); }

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
    control_->Repaints.clear();
    desktop_.Calls.clear();

    Expose(window, QRegion(10, 20, 30, 40));
    EXPECT_EQ(control_->Repaints, (std::vector<TRect>{TRect{10, 20, 40, 60}}));
    // And what was repainted is shown.
    const auto shown = desktop_.CallsOf(TDesktopCallKind::Invalidate);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Rect, (TRect{10, 20, 40, 60}));
}

}  // namespace
