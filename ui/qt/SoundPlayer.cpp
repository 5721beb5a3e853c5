#include "ui/qt/SoundPlayer.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

namespace {

// The module is never unloaded: the audio libraries keep threads of their own until exit.
WintrelorSoundFactory LoadFactory() {
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    static QLibrary* library = nullptr;
    if (library == nullptr) library = new QLibrary(dir + QStringLiteral("/libwintrelor_sound.so"));
    if (!library->isLoaded() && !library->load()) return nullptr;
    return reinterpret_cast<WintrelorSoundFactory>(library->resolve(WINTRELOR_SOUND_FACTORY));
}

}  // namespace

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    delete output_;
}

ISoundOutput* SoundPlayer::Output() {
    if (!tried_) {
        tried_ = true;
        if (WintrelorSoundFactory factory = LoadFactory()) output_ = factory();
    }
    return output_;
}

void SoundPlayer::Stop() {
    if (output_) output_->Stop();
}

void SoundPlayer::Play(const TWaveSound& sound) {
    Stop();
    if (!sound.IsValid() || sound.Samples.empty()) return;
    // A missing module is a missing sound device: silence.
    if (ISoundOutput* output = Output()) {
        output->Play(sound.Samples.data(), sound.Samples.size(), sound.Format.SampleRate, sound.Format.Channels,
                     sound.Format.BitsPerSample);
    }
}
