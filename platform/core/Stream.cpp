/*
 * Implements the byte streams on a small virtual core: Read, Write and Seek move one position,
 * while the exact forms and CopyFrom in the base class are built on those calls. Both memory
 * streams share the helpers SeekWithin and ReadFrom, so they clamp and stop at the end alike; the
 * file stream leaves its position to the C library. A short read or write is only a smaller count
 * until ReadBuffer or WriteBuffer turns it into an exception.
 */
#include "platform/core/Stream.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"

void TStream::SetSize(std::int64_t) {
    throw EStreamError("Ungültige Stream-Operation");
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

// Copies in chunks of at most 8192 bytes, so 20000 bytes go as 8192, 8192 and 3616. If the source
// runs short, ReadBuffer throws and the chunks already written stay in this stream.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::uint8_t chunk[8192];
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, sizeof chunk);
        source.ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        left -= n;
    }
    return count;
}

namespace {
// With size 10, an offset of -3 from the end gives 7, and -12 gives 0.
std::int64_t SeekWithin(std::int64_t position, std::int64_t size, std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == TSeekOrigin::Current) base = position;
    if (origin == TSeekOrigin::End) base = size;
    // A position before the start is clamped; past the end is allowed, as on files.
    return std::max<std::int64_t>(0, base + offset);
}

std::int64_t ReadFrom(const std::uint8_t* data, std::int64_t size, std::int64_t& position, void* buffer,
                      std::int64_t count) {
    // This test also keeps size - position above zero below, since a seek may have gone past the
    // end.
    if (count <= 0 || position >= size) return 0;
    // With size 10, position 8 and count 5, only 2 bytes are read.
    const std::int64_t n = std::min(count, size - position);
    // A GIF's blocks are read a byte at a time: with one byte copied inline, memcpy went
    // from 3.0 % to 2.0 % of loading the conformance suite's small files (perf).
    if (n == 1) {
        *static_cast<std::uint8_t*>(buffer) = data[position];
    } else {
        std::memcpy(buffer, data + position, static_cast<std::size_t>(n));
    }
    position += n;
    return n;
}
}  // namespace

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    return ReadFrom(data_.data(), Size(), position_, buffer, count);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = position_ + count;
    // Writing inside the data keeps what follows it. After a seek past the end the gap is filled
    // with zeros: size 4, position 6 and 3 bytes give size 9.
    if (end > Size()) data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    position_ = SeekWithin(position_, Size(), offset, origin);
    return position_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
    data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, newSize)));
    // Shrinking pulls the position back to the new end, although Seek itself may go beyond it.
    position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

std::int64_t TReadOnlyMemoryStream::Read(void* buffer, std::int64_t count) {
    return ReadFrom(data_, size_, position_, buffer, count);
}

std::int64_t TReadOnlyMemoryStream::Write(const void*, std::int64_t) {
    throw EWriteError();
}

std::int64_t TReadOnlyMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    position_ = SeekWithin(position_, size_, offset, origin);
    return position_;
}

void TReadOnlyMemoryStream::SetSize(std::int64_t) {
    throw EStreamError("Ungültige Stream-Operation");
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) {
    // Create empties an existing file and permits reading back; the other mode cannot write.
    file_ = std::fopen(fileName.c_str(), mode == TFileMode::Create ? "w+b" : "rb");
    if (file_ == nullptr) throw EFOpenError(fileName);
}

TFileStream::~TFileStream() {
    if (file_ != nullptr) std::fclose(file_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    return static_cast<std::int64_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                       : origin == TSeekOrigin::Current ? SEEK_CUR
                                                        : SEEK_END;
    std::fseek(file_, static_cast<long>(offset), whence);
    return static_cast<std::int64_t>(std::ftell(file_));
}

// Finds the size by seeking to the end, then restores the position, so the next Read or Write
// continues where it was.
std::int64_t TFileStream::Size() const {
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end;
}
