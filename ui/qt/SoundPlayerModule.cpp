// The sound module: the door chime through Qt Multimedia's QAudioSink. Loaded by
// SoundPlayer on the first sound, so that the program starts without the audio
// libraries.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>
#include <cstdio>
#include <memory>

#include "platform/core/LittleEndian.h"
#include "ui/qt/SoundPlayer.h"

namespace {

QAudioFormat FormatOf(int sampleRate, int channels, int bitsPerSample) {
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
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

// The default output, asked for quietly: without a sound server Qt's audio backend
// reports its failed connection in words of its own on every first use. The program says
// once, in one line, that the doors open silently.
QtMessageHandler otherMessages = nullptr;
bool serverRefused = false;

void QuietAboutTheServer(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("PulseAudioService:"))) {
        serverRefused = true;
    } else if (otherMessages != nullptr) {
        otherMessages(type, context, message);
    }
}

QAudioDevice DefaultOutputQuietly() {
    static bool told = false;
    serverRefused = false;
    otherMessages = qInstallMessageHandler(QuietAboutTheServer);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(otherMessages);
    if (device.isNull() && !told) {
        told = true;
        std::fputs(serverRefused ? "wintrelor: no sound server; the doors open silently\n"
                                 : "wintrelor: no sound output; the doors open silently\n",
                   stderr);
    }
    return device;
}

class QtSoundOutput final : public ISoundOutput {
public:
    ~QtSoundOutput() override { Stop(); }

    void Stop() override {
        if (sink_) {
            sink_->stop();
            sink_.reset();
        }
        buffer_.close();
    }

    void Play(const std::uint8_t* samples, std::size_t size, int sampleRate, int channels, int bitsPerSample) override {
        Stop();
        const QAudioDevice device = DefaultOutputQuietly();
        if (device.isNull()) return;

        QAudioFormat format = FormatOf(sampleRate, channels, bitsPerSample);
        samples_ = QByteArray(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(size));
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

private:
    std::unique_ptr<QAudioSink> sink_;
    QByteArray samples_;
    QBuffer buffer_;
};

}  // namespace

extern "C" WINTRELOR_SOUND_EXPORT ISoundOutput* WintrelorCreateSoundOutput() {
    return new QtSoundOutput;
}
