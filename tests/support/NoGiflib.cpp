// Stands in for the comparisons with giflib where the target has no giflib (cross builds).
#include <gtest/gtest.h>

TEST(GiflibComparison, NotOnThisTarget) {
    GTEST_SKIP() << "giflib is not built for this target: the comparisons with it (the GIF "
                    "conformance suite included) run in the Linux build";
}
