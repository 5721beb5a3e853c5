// The Win32 binding under Wine: what Windows reads from wintrelor.exe (version, icon,
// manifest) and the window composed at a denser screen's resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/VersionRecord.h"
#include "platform/vcl/Controls.h"
#include "tests/support/LayeredArtForm.h"
#include "tests/support/ScriptedDesktop.h"
#include "tests/win32/ProgramFileWin32.h"
#include "ui/win32/DenseComposition.h"

namespace {

using namespace layered_art;

// Worked out on the first call and kept, so the returned reference stays valid for all tests.
const std::string& Program() {
    static const std::string file = ProgramBesideThisOne("wintrelor.exe");
    return file;
}

// The record decides which strings are asked for, so a string found only in the program goes
// unnoticed, while one the program lacks is reported as "(missing)".
TEST(ProgramFileTest, ItsVersionResourceSaysWhatTheVersionRecordSays) {
    const TVersionRecord record = ProgramVersionRecord();
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.Strings) keys.push_back(key);
    const TNativeVersion native = ReadNativeVersion(Program(), keys);
    ASSERT_TRUE(native.Found) << Program();
    EXPECT_EQ(native.Translation, record.Translation);
    for (const auto& [key, value] : record.Strings) {
        const auto found = native.Strings.find(key);
        EXPECT_EQ(found != native.Strings.end() ? found->second : "(missing)", value) << key;
    }
    // Copied into a map for lookup by name. A name absent from the record yields an empty string,
    // which cannot equal the dotted version read from the file.
    std::map<std::string, std::string> fixed(record.Fixed.begin(), record.Fixed.end());
    EXPECT_EQ(native.FileVersion, fixed["FileVersion"]);
    EXPECT_EQ(native.ProductVersion, fixed["ProductVersion"]);
    EXPECT_EQ(native.FileType, 1u);  // VFT_APP
}

// The comparison is exact in both content and order. IconSidesOf drops images Windows cannot turn
// into icons, so a damaged one fails here just as an absent one does; 256 is the side stored as 0.
TEST(ProgramFileTest, ItsIconHoldsEverySizeOfThePackagingIconsAndWindowsReadsEach) {
    EXPECT_EQ(IconSidesOf(Program(), "MAINICON"), (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

// These are plain substring searches, not XML parsing: a manifest that means the same but differs
// in spacing or attribute order fails.
TEST(ProgramFileTest, ItsManifestAsksForEachMonitorsDensityCommonControlsSixAndUtf8) {
    const std::string manifest = ManifestOf(Program());
    for (const char* want :
         {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", ">UTF-8</activeCodePage>"}) {
        EXPECT_NE(manifest.find(want), std::string::npos) << want;
    }
}

// The form of the Qt binding's test, composed by this binding's code.
class DenseCompositionTest : public LayeredArtFormTest {
protected:
    // The surface points into pixels, row by row with no padding, so the pixel at x, y is at y *
    // width + x. The size is widened before multiplying.
    std::vector<std::uint32_t> Composed(TForm& form, int width, int height) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
        ComposeDense(form, form.ClientRect(), TSurface{pixels.data(), width, height});
        return pixels;
    }
};

TEST_F(DenseCompositionTest, AtAWholeFactorEveryPixelIsASquareOfOneColour) {
    for (int factor : {2, 3}) {
        const std::vector<std::uint32_t> image = Composed(form_, 8 * factor, 4 * factor);
        for (int y = 0; y < 4 * factor; ++y) {
            for (int x = 0; x < 8 * factor; ++x) {
                // Integer division finds the form pixel under a device pixel. At factor 3, x = 7
                // belongs to form pixel 2 and must be White, x = 10 to pixel 3 and must be Red,
                // and x = 12 to pixel 4, where the Sky begins.
                const int fx = x / factor;
                const COLORREF want = fx >= 4 ? Sky : (fx % 2 == 0 ? White : Red);
                ASSERT_EQ(image[static_cast<std::size_t>(y * 8 * factor + x)], want)
                    << "factor " << factor << " at " << x << "," << y;
            }
        }
    }
}

// The 8 x 4 form becomes 12 x 6, each device pixel covering two thirds of a form pixel. Device
// pixel 0 lies within form pixel 0 and pixel 2 within form pixel 1, while pixel 1 spans 0.67 to
// 1.33 and takes half of each. The pattern repeats every three device pixels.
TEST_F(DenseCompositionTest, AtOneAndAHalfEveryPixelHasACoreOfOneDevicePixelAndHalfASeam) {
    const std::vector<std::uint32_t> image = Composed(form_, 12, 6);
    for (int x = 0; x < 5; ++x) {
        // Row 3 covers 2.0 to 2.67 of the form's height, within a single form row, so only
        // horizontal blending shows here.
        const COLORREF got = image[static_cast<std::size_t>(3 * 12 + x)];
        if (x % 3 == 1) {  // between two form pixels: half of each
            EXPECT_NEAR(RedOf(got), (RedOf(White) + RedOf(Red)) / 2, 2) << x;
            EXPECT_NEAR(GreenOf(got), (GreenOf(White) + GreenOf(Red)) / 2, 2) << x;
        } else {
            EXPECT_EQ(got, x % 3 == 0 ? White : Red) << x;
        }
    }
    // The flat underlay stays flat, smoothed or not.
    EXPECT_EQ(image[5 * 12 + 11], Sky);
}

// A door's number over a dark sky, focused, at twice the form's density.
class DenseLabelTest : public ::testing::Test {
protected:
    // The desktop is set before the label is made and the form layered, and TearDown takes it away
    // again while desktop_ still exists. The label goes to the form by unique_ptr; label_ is only
    // a plain pointer for reading its bounds.
    void SetUp() override {
        SetDesktop(&desktop_);
        form_.Color = Sky;
        auto label = std::make_unique<TLabel>();
        label->Font = TFontSpec{"Verdana", 16, true};
        label->SetBounds(10, 6, 0, 0);
        label->SetCaption("7");
        label->TabStop = true;
        label_ = form_.InsertControl(std::move(label));
        form_.SetLayered(true);
    }
    void TearDown() override { SetDesktop(nullptr); }

    TScriptedDesktop desktop_;
    TForm form_{40, 30};
    TLabel* label_ = nullptr;
};

// The 40 x 30 form is composed at 80 x 60, so the label's bounds are doubled: its corner at 10, 6
// lands on 20, 12. Only strongly yellow pixels count as the digit, which keeps the sky out; each
// must lie inside those bounds.
TEST_F(DenseLabelTest, TheNumberIsDrawnAtTheDevicesSizeInsideItsLabelOnly) {
    std::vector<std::uint32_t> image(80 * 60, 0);
    ComposeDense(form_, form_.ClientRect(), TSurface{image.data(), 80, 60});
    const TRect inside{label_->Left * 2, label_->Top * 2, (label_->Left + label_->Width) * 2,
                       (label_->Top + label_->Height) * 2};
    int yellow = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            const COLORREF c = image[static_cast<std::size_t>(y * 80 + x)];
            if (RedOf(c) < 200 || GreenOf(c) < 200 || BlueOf(c) > 80) continue;
            ++yellow;
            EXPECT_TRUE(inside.Contains(x, y)) << x << "," << y;
        }
    }
    // A 32-pixel digit, not a 16-pixel one scaled: far more than the 16-pixel glyph's pixels.
    EXPECT_GT(yellow, 60);
}

TEST_F(DenseLabelTest, TheFocusFramesDotsAreAsWideAsAFormPixel) {
    // Tab moves the focus to the label, the form's one tab stop here; without focus there would be
    // no frame to examine.
    ASSERT_TRUE(form_.KeyDown(TKey::Tab));
    std::vector<std::uint32_t> image(80 * 60, 0);
    ComposeDense(form_, form_.ClientRect(), TSurface{image.data(), 80, 60});
    const int left = label_->Left * 2;
    const int top = label_->Top * 2;
    // The start of the label's top edge: with the corner at 20, 12 this is index 12 * 80 + 20 =
    // 980. Two light, two dark and two light pixels show dots doubled with the form; dots one
    // device pixel wide would alternate at every pixel.
    const std::uint32_t* row = image.data() + static_cast<std::ptrdiff_t>(top) * 80 + left;
    EXPECT_EQ(
        (std::vector<std::uint32_t>(row, row + 6)),
        (std::vector<std::uint32_t>{White | 0x050505u, White | 0x050505u, 0, 0, White | 0x050505u, White | 0x050505u}));
}

}  // namespace
