// The calendar's 25 animated pictures, drawn in code and written through the GIF engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/make-assets/pictures/PixelArt.h"

// Bild1 to Bild25, in that order.
std::vector<art::Picture> DrawPictures();

// The GIF stream of one picture, made with the engine's model and writer.
std::vector<std::uint8_t> EncodePicture(const art::Picture& picture);

// Writes BILD1.gif .. BILD25.gif into outputDir.
void WritePictures(const std::string& outputDir);

// Every frame of every picture, composed as a viewer shows it, scaled up, as one PNG.
void WriteContactSheet(const std::string& pngFile);
