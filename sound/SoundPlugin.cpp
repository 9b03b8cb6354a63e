// The two entry points platform/SoundPlayer resolves by name; their types are repeated there.
#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtMath>
#include <algorithm>

namespace {

bool IsWaveFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

QObject* StartWave(const QUrl& source) {
    auto* effect = new QSoundEffect;
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    effect->setSource(source);
    effect->play();
    return effect;
}

QObject* StartMedia(const QUrl& source) {
    auto* player = new QMediaPlayer;
    player->setAudioOutput(new QAudioOutput(player));
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](auto status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            player->deleteLater();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, &QObject::deleteLater);
    player->setSource(source);
    player->play();
    return player;
}

constexpr int ToneSampleRate = 16000;
constexpr int ToneRampSamples = 80; // 5 ms in and out, so the tone starts and ends without a click

QByteArray ToneSamples(int frequency, int milliseconds) {
    const int count = ToneSampleRate * milliseconds / 1000;
    QByteArray pcm(count * int(sizeof(qint16)), Qt::Uninitialized);
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < count; ++i) {
        const double ramp =
            std::min({1.0, double(i) / ToneRampSamples, double(count - 1 - i) / ToneRampSamples});
        samples[i] = qint16(0.5 * 32767 * ramp * qSin(2 * M_PI * frequency * i / ToneSampleRate));
    }
    return pcm;
}

QAudioFormat ToneFormat() {
    QAudioFormat format;
    format.setSampleRate(ToneSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// One tone on the default output; it goes when the sink falls idle, or rings the bell and goes
// when the sink fails or the device stalls past the tone's length and a second.
class CTone final : public QObject {
public:
    CTone(const QAudioDevice& device, int frequency, int milliseconds)
        : m_pcm(ToneSamples(frequency, milliseconds)), m_buffer(&m_pcm),
          m_sink(device, ToneFormat()) {
        m_buffer.open(QIODevice::ReadOnly);
        connect(&m_sink, &QAudioSink::stateChanged, this, [this] {
            if (m_sink.state() != QAudio::ActiveState)
                Finish();
        });
        QTimer::singleShot(milliseconds + 1000, this, &CTone::Finish);
        m_sink.start(&m_buffer);
        if (m_sink.state() != QAudio::ActiveState)
            Finish();
    }

private:
    void Finish() {
        if (m_finished)
            return;
        m_finished = true;
        if (m_sink.error() != QAudio::NoError && m_sink.error() != QAudio::UnderrunError)
            QApplication::beep();
        m_sink.stop();
        deleteLater();
    }

    QByteArray m_pcm;
    QBuffer m_buffer;
    QAudioSink m_sink;
    bool m_finished = false;
};

// Stands for a tone the default output cannot play: the bell, then gone.
QObject* Bell() {
    QApplication::beep();
    auto* bell = new QObject;
    bell->deleteLater();
    return bell;
}

} // namespace

// Starts the file (an existing one); the player deletes itself when the sound is over.
extern "C" Q_DECL_EXPORT QObject* kerbo_sound_play(const QString& fileName) {
    const QUrl source = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    return IsWaveFile(fileName) ? StartWave(source) : StartMedia(source);
}

// Whether the file plays: WAV through QSoundEffect, any other type where the backend decodes
// files of its type.
extern "C" Q_DECL_EXPORT bool kerbo_sound_decodes(const QString& fileName) {
    if (IsWaveFile(fileName))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName);
    const QList<QMediaFormat::FileFormat> formats =
        QMediaFormat().supportedFileFormats(QMediaFormat::Decode);
    return std::any_of(formats.cbegin(), formats.cend(), [&](QMediaFormat::FileFormat format) {
        const QMimeType decoded = QMediaFormat(format).mimeType();
        return decoded.isValid() && type.inherits(decoded.name());
    });
}

// Starts the tone; the object returned deletes itself when the tone, or the bell in its place,
// has sounded.
extern "C" Q_DECL_EXPORT QObject* kerbo_sound_tone(int frequency, int milliseconds) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(ToneFormat()))
        return Bell();
    return new CTone(device, frequency, milliseconds);
}
