/*
 * Composes an 8 by 4 form into larger images and checks single device pixels. The left four
 * columns alternate white and red, and the rest is sky. Whole factors must give hard-edged
 * squares, while a factor of 1.5 must blend only where a device pixel straddles two form pixels.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/vcl/Controls.h"
#include "tests/support/LayeredArtForm.h"
#include "tests/support/ScriptedDesktop.h"
#include "ui/qt/DenseFrame.h"

namespace {

using namespace layered_art;

class DenseFrameTest : public LayeredArtFormTest {
protected:
    QImage Composed(int width, int height) {
        QImage target(width, height, QImage::Format_RGB32);
        target.fill(Qt::black);
        // The rectangle is in form pixels and covers the whole form; the target's size sets the
        // factor.
        DenseFrame(form_, target).Compose(QRect(0, 0, 8, 4));
        return target;
    }
};

QRgb QtOf(COLORREF c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

TEST_F(DenseFrameTest, AtAWholeFactorEveryPixelIsASquareOfOneColour) {
    for (int factor : {2, 3}) {
        const QImage image = Composed(8 * factor, 4 * factor);
        for (int y = 0; y < 4 * factor; ++y) {
            for (int x = 0; x < 8 * factor; ++x) {
                const int fx = x / factor;
                const QRgb want = fx >= 4 ? QtOf(Sky) : QtOf(fx % 2 == 0 ? White : Red);
                ASSERT_EQ(image.pixel(x, y), want) << "factor " << factor << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(DenseFrameTest, AtOneAndAHalfEveryPixelHasACoreOfOneDevicePixelAndHalfASeam) {
    const QImage image = Composed(12, 6);
    const int y = 3;
    for (int x = 0; x < 5; ++x) {
        const QRgb got = image.pixel(x, y);
        // Device pixel 1 spans form 0.67 to 1.33, half white and half red; pixels 0 and 2 lie
        // wholly inside one form pixel.
        if (x % 3 == 1) {  // between two form pixels: half of each
            EXPECT_NEAR(qRed(got), (RedOf(White) + RedOf(Red)) / 2, 2) << x;
            EXPECT_NEAR(qGreen(got), (GreenOf(White) + GreenOf(Red)) / 2, 2) << x;
        } else {
            EXPECT_EQ(got, QtOf(x % 3 == 0 ? White : Red)) << x;
        }
    }
    // The flat underlay stays flat, smoothed or not.
    EXPECT_EQ(image.pixel(11, 5), QtOf(Sky));
}

}  // namespace
