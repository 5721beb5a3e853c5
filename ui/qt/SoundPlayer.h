// Plays one PCM sound at a time through the default audio output. A new sound
// stops the one still playing. Without an audio device, or on any failure, it
// stays silent: a door sound is never worth an error box.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <memory>

#include "platform/core/Wave.h"

class QAudioSink;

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
    std::unique_ptr<QAudioSink> sink_;
    QByteArray samples_;
    QBuffer buffer_;
};
