// libFuzzer entry: the viewer's whole path over arbitrary bytes (FuzzHarness.cpp).
#include <cstddef>
#include <cstdint>

#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RunGifHarness(data, size);
    return 0;
}
