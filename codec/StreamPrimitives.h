// Byte and sub-block access on a platform stream, shared by the reader, the
// extension blocks, the LZW decoder and the writer. They keep no state: each call
// works at the stream's current position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Stream.h"

// Reads exactly count bytes; short of them: GIFException "Premature end of data".
// The bytes that did arrive stay consumed.
void ReadExact(TStream& stream, void* destination, std::int64_t count);
// One byte, or 0 at the end of the stream: 0 ends every loop that reads size bytes,
// the way a terminator would, so truncated data cannot keep a reader going.
std::uint8_t ReadOneByte(TStream& stream);
void WriteOneByte(TStream& stream, std::uint8_t value);
// Hands each data sub-block up to the terminator to take(bytes, length); a stream
// that ends where a length is due ends the chain as a terminator would (leniency
// SubBlocksEndWithStream); one that ends inside a sub-block raises "Premature end
// of data".
template <class Take>
void ReadDataSubBlocks(TStream& stream, Take&& take);
// A chain of data sub-blocks as texts, one per sub-block, each cut at its first NUL.
void ReadSubBlockTexts(TStream& stream, std::vector<std::string>& texts);
// Passes over data sub-blocks up to and including their terminator; a stream that
// ends where a length is due ends them too.
void SkipDataSubBlocks(TStream& stream);
void WriteSubBlockTexts(TStream& stream, const std::vector<std::string>& texts);
// Answers false at the end of the stream instead of inventing a byte.
bool TryReadByte(TStream& stream, std::uint8_t& value);

template <class Take>
void ReadDataSubBlocks(TStream& stream, Take&& take) {
    std::uint8_t bytes[255];
    std::uint8_t length = 0;
    while (TryReadByte(stream, length) && length != 0) {
        ReadExact(stream, bytes, length);
        take(static_cast<const std::uint8_t*>(bytes), length);
    }
}
