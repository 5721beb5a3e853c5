// The encoder's output side: a stream that turns what is written to it into GIF
// data sub-blocks (a length byte, then up to 255 bytes) on a target stream.
#pragma once

#include <cstdint>

#include "platform/core/Stream.h"

// Holds the target and the block being filled. As a stream of its own it cannot
// be read, written or positioned: each of those raises the plain platform error
// "Invalid stream operation". A writer built on it says what writing means.
class TGIFStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    // Its size would be found by seeking, which it refuses.
    std::int64_t Size() const override;

protected:
    explicit TGIFStream(TStream& target) : Target(target) {}

    TStream& Target;
    // Buffer[0] is kept for the block's length byte, so a block goes out in one write.
    std::uint8_t Buffer[256] = {};
    int BufferCount = 1;
};

// Writes its bytes as data sub-blocks; Finish ends them with the zero-length
// terminator.
class TGIFSubBlockWriter final : public TGIFStream {
public:
    explicit TGIFSubBlockWriter(TStream& target) : TGIFStream(target) {}

    std::int64_t Write(const void* buffer, std::int64_t count) override;
    void PutByte(std::uint8_t byte) {
        Buffer[BufferCount++] = byte;
        if (BufferCount == 256) FlushBlock();
    }
    // Sends the partly filled block, if any.
    void FlushBlock();
    void Finish();
};
