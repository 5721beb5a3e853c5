// The door sound: a short bright bell chime, RIFF WAVE, PCM mono 22050 Hz 8-bit.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> MakeDoorSound();
