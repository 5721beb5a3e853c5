/*
 * Throws the GIF exception and sizes colour tables, 5 colours giving 3 bits.
 */
#include "codec/GIFError.h"

void RaiseGIFError(const std::string& message) {
    throw GIFException(message);
}

int BitsForColors(int count) {
    if (count <= 0) return 0;
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}
