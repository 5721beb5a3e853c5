/*
 * Refuses plain stream calls and packs written bytes into length-prefixed sub-blocks. Write feeds
 * PutByte, which flushes at 255 data bytes. Finish has to come last, as it sends the remainder and
 * the terminator.
 */
#include "codec/GIFStream.h"

#include "platform/core/Exceptions.h"

namespace {
[[noreturn]] void RaiseInvalidStreamOperation() {
    throw Exception("Invalid stream operation");
}
}  // namespace

std::int64_t TGIFStream::Read(void*, std::int64_t) {
    RaiseInvalidStreamOperation();
}

std::int64_t TGIFStream::Write(const void*, std::int64_t) {
    RaiseInvalidStreamOperation();
}

std::int64_t TGIFStream::Seek(std::int64_t, TSeekOrigin) {
    RaiseInvalidStreamOperation();
}

std::int64_t TGIFStream::Size() const {
    RaiseInvalidStreamOperation();
}

std::int64_t TGIFSubBlockWriter::Write(const void* buffer, std::int64_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::int64_t i = 0; i < count; ++i) PutByte(bytes[i]);
    return count;
}

void TGIFSubBlockWriter::FlushBlock() {
    // BufferCount includes the length slot, so 1 means empty; sending that would write a 0 length,
    // ending the data early.
    if (BufferCount <= 1) return;
    Buffer[0] = static_cast<std::uint8_t>(BufferCount - 1);
    Target.Write(Buffer, BufferCount);
    BufferCount = 1;
}

void TGIFSubBlockWriter::Finish() {
    FlushBlock();
    const std::uint8_t terminator = 0;
    Target.Write(&terminator, 1);
}
