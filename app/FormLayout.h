// The window's stored layout (resource TFORM1 of type RCDATA): the pictures that
// belong to the window itself. Where each control sits is in code (Unit1.cpp).
//
// Layout of the bytes, all counts 32-bit little-endian:
//   "WLF1"                           magic and format version
//   u8 n, n bytes                    class name of Image1's picture ("TJPEGImage")
//   u32 count, count bytes           Image1's picture (the JPEG file)
//   u32 count, count bytes           the window icon (an .ico file)
//   u32 count, count bytes           WebLinkItem1's glyph (a .bmp file)
// and nothing after that.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"

struct TFormLayout {
    std::string BackgroundClass;
    std::vector<std::uint8_t> Background;
    std::vector<std::uint8_t> Icon;
    std::vector<std::uint8_t> Glyph;
};

// "Das Fensterlayout ist beschädigt (%s)", naming the part that could not be read.
class EFormLayoutError : public Exception {
public:
    explicit EFormLayoutError(const std::string& part);
};

TFormLayout ReadFormLayout(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WriteFormLayout(const TFormLayout& layout);
