// Where the calendar meets the GIF engine: switching the engine to direct painting,
// and putting one embedded GIF picture into one picture slot.
#pragma once

#include <string>

class TImage;

// Adds gpDirectPaint to the engine's default paint flags; repeating it changes nothing.
void PrepareSlotPictures();

// Decodes the "GIF" resource `name` and puts a copy of it into the slot. On failure
// the error passes on and the slot keeps what it held.
void LoadSlotPicture(const std::string& name, TImage& slot);
