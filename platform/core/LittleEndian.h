// Little-endian numbers in byte buffers (BMP, WAVE and GIF data are little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The bytes 0x34, 0x12 give 0x1234; two bytes must be readable at p.
inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    // Each byte is widened to unsigned first, because p[3] << 24 as a plain int could run into the
    // sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// The same at a byte offset into a buffer.
inline std::uint16_t LoadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Does no range check: the caller ensures that at + 2 stays within bytes.
    return LoadU16(bytes.data() + at);
}
inline std::uint32_t LoadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return LoadU32(bytes.data() + at);
}
inline void StoreU16(std::uint8_t* p, std::uint32_t v) {
    // The cast keeps the low 8 bits, so anything above bit 15 of v is dropped; StoreU32 relies on
    // this when it passes the whole value.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
    StoreU16(p, v);
    StoreU16(p + 2, v >> 16);
}
inline void AppendU16(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
    AppendU16(bytes, v & 0xFFFF);
    AppendU16(bytes, v >> 16);
}
