// Plays one PCM sound at a time through the default audio output. A new sound
// stops the one still playing. Without an audio device, or on any failure, it
// stays silent: a door sound is never worth an error box.
//
// The audio libraries are big and only a door's chime needs them, so the output
// lives in a module of its own (libwintrelor_sound.so, a private library) that is
// loaded when the first sound plays, not at start.
#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "platform/core/Wave.h"

// What the sound module offers; made by its one exported function.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    // Starts playing and returns at once. The samples are copied.
    virtual void Play(const std::uint8_t* samples, std::size_t size, int sampleRate, int channels,
                      int bitsPerSample) = 0;
    virtual void Stop() = 0;
};

#define WINTRELOR_SOUND_FACTORY "WintrelorCreateSoundOutput"
// The factory is the module's one exported symbol (it is built with hidden visibility).
#define WINTRELOR_SOUND_EXPORT Q_DECL_EXPORT
extern "C" {
using WintrelorSoundFactory = ISoundOutput* (*)();
}

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts playing and returns at once. The samples are copied.
    void Play(const TWaveSound& sound);
    void Stop();

private:
    ISoundOutput* Output();

    ISoundOutput* output_ = nullptr;
    bool tried_ = false;
};
