// Loads arbitrary bytes, copies the picture, saves the copy and loads the result.
// Damaged data may end in a GIFException (or the platform's out-of-memory error for
// absurd frame sizes); anything else, or a crash, is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif/GIFImage.h"

extern "C" const char* __asan_default_options() {
    // Huge frame sizes must come back as an allocation failure, not abort the run.
    return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TReadOnlyMemoryStream input(data, static_cast<std::int64_t>(size));
    TGIFImage picture;
    picture.WarningHandler = [](TPersistent*, std::uint8_t, const std::string&) {};
    try {
        picture.LoadFromStream(input);
    } catch (const GIFException&) {
    } catch (const EOutOfMemory&) {
        return 0;
    }
    // Copying and encoding tens of megapixels teaches the fuzzer nothing new and
    // slows it a hundredfold; big frames are still decoded above.
    std::uint64_t pixels = 0;
    for (int i = 0; i < picture.FrameCount(); ++i) pixels += picture.FrameAt(i)->IndexBufferSize;
    if (pixels > (1u << 20)) return 0;
    TGIFImage copy;
    try {
        // A copy re-reads each frame's extensions from their written form, which
        // can read differently (a 10-byte application block comes back as 11).
        copy.CopyFrom(&picture);
    } catch (const GIFException&) {
    }
    if (copy.IsEmptyPicture()) return 0;
    TMemoryStream saved;
    try {
        copy.SaveToStream(saved);
    } catch (const GIFException&) {
        return 0;
    }
    saved.SetPosition(0);
    TGIFImage reloaded;
    try {
        reloaded.LoadFromStream(saved);
    } catch (const GIFException&) {
    } catch (const EOutOfMemory&) {
    }
    return 0;
}
