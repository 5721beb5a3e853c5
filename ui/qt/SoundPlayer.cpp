#include "ui/qt/SoundPlayer.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

namespace {

// The module sits next to the program in the build tree; installed, it is a private
// library in WINTRELOR_SOUND_MODULE_DIR, given relative to the program's folder so that
// the installed tree can move as a whole.
QLibrary* OpenModule() {
    const QString programDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString name = QStringLiteral("/libwintrelor_sound.so");
    auto* library = new QLibrary(programDir + name);
    if (library->load()) return library;
#ifdef WINTRELOR_SOUND_MODULE_DIR
    library->setFileName(programDir + QStringLiteral("/" WINTRELOR_SOUND_MODULE_DIR) + name);
    if (library->load()) return library;
#endif
    return library;
}

// The module is never unloaded: the audio libraries keep threads of their own until exit.
WintrelorSoundFactory LoadFactory() {
    static QLibrary* library = nullptr;
    if (library == nullptr) library = OpenModule();
    if (!library->isLoaded()) return nullptr;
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
