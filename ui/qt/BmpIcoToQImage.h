// Our own decoder of the small Windows bitmaps the calendar carries: the menu
// glyph (a BMP file) and the window icon (an ICO file). Damaged data gives a null
// image, never a crash or an exception.
#pragma once

#include <QImage>
#include <QList>
#include <cstdint>
#include <span>

// An uncompressed BMP file of 1, 4, 8, 24 or 32 bits per pixel, as an opaque ARGB32 image.
QImage DecodeBmpFile(std::span<const std::uint8_t> file);

// Every image of an ICO file (uncompressed bitmap entries, with their transparency
// mask applied; PNG entries too), in the file's order. Entries that fail are left out.
QList<QImage> DecodeIcoFile(std::span<const std::uint8_t> file);

// Menu glyphs are drawn transparently: the colour of the bottom-left pixel marks the background.
QImage WithBottomLeftColourTransparent(const QImage& image);
