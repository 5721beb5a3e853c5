// Writing a PNG file of 8-bit RGB or RGBA rows, for the contact sheet and the icons.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class TPngPacking {
    Default,         // libpng's own filters and compression
    UnfilteredBest,  // no row filters, zlib level 9: the same bytes for the same zlib
};

// fillRow(y, row) writes row y's width x channels bytes. Raises std::runtime_error when the
// file cannot be made or written.
void WritePngFile(const std::string& file, int width, int height, int channels, TPngPacking packing,
                  const std::function<void(int y, std::uint8_t* row)>& fillRow);
