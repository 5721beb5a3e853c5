#include "ui/qt/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "platform/core/LittleEndian.h"

namespace {

QAudioFormat FormatOf(const TWaveFormat& wave) {
    QAudioFormat format;
    format.setSampleRate(wave.SampleRate);
    format.setChannelCount(wave.Channels);
    format.setSampleFormat(wave.BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return format;
}

// Some outputs take no 8-bit samples; the same sound widened to 16 bits plays anywhere.
QByteArray WidenToInt16(const QByteArray& unsigned8) {
    QByteArray wide(unsigned8.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < unsigned8.size(); ++i) {
        const auto sample = static_cast<std::int16_t>((static_cast<std::uint8_t>(unsigned8[i]) - 128) * 256);
        StoreU16(reinterpret_cast<std::uint8_t*>(wide.data()) + 2 * i, static_cast<std::uint16_t>(sample));
    }
    return wide;
}

}  // namespace

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    Stop();
}

void SoundPlayer::Stop() {
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
    buffer_.close();
}

void SoundPlayer::Play(const TWaveSound& sound) {
    Stop();
    if (!sound.IsValid() || sound.Samples.empty()) return;

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;

    QAudioFormat format = FormatOf(sound.Format);
    samples_ =
        QByteArray(reinterpret_cast<const char*>(sound.Samples.data()), static_cast<qsizetype>(sound.Samples.size()));
    if (!device.isFormatSupported(format) && format.sampleFormat() == QAudioFormat::UInt8) {
        format.setSampleFormat(QAudioFormat::Int16);
        samples_ = WidenToInt16(samples_);
    }
    if (!device.isFormatSupported(format)) return;

    sink_ = std::make_unique<QAudioSink>(device, format);
    buffer_.setData(samples_);
    if (!buffer_.open(QIODevice::ReadOnly)) {
        sink_.reset();
        return;
    }
    sink_->start(&buffer_);
    if (sink_->error() != QAudio::NoError) Stop();
}
