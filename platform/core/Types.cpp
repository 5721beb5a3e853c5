/*
 * Scales an integer by a ratio, rounding the magnitude first and restoring the sign last.
 */
#include "platform/core/Types.h"

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long product = static_cast<long long>(a) * b;
    long long magnitude = (product < 0 ? -product : product);
    const long long divisor = (c < 0 ? -static_cast<long long>(c) : c);
    // For -7 * 1 / 2: (7 + 1) / 2 = 4, result -4.
    magnitude = (magnitude + divisor / 2) / divisor;  // halves away from zero
    const bool negative = (product < 0) != (c < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}
