#include "platform/SystemDesktop.h"

#include "platform/Desktop.h"
#include "platform/SoundPlayer.h"
#include "platform/X11Windows.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QtMath>
#include <algorithm>
#include <chrono>

namespace {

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

// The executable the file names: a path as given (relative ones from the working
// directory), a bare name looked up in PATH. Empty when the file is not an executable.
QString ExecutableFor(const QString& file, const QString& workingDirectory) {
    if (!file.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(file);
    const QFileInfo info(QDir(workingDirectory).filePath(file));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

class CSystemDesktop final : public CDesktop {
public:
    QCoro::Task<> Beep(int frequency, int milliseconds) override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(ToneSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (device.isNull() || !device.isFormatSupported(format)) {
            QApplication::beep();
            co_return;
        }
        QByteArray pcm = ToneSamples(frequency, milliseconds);
        QBuffer buffer(&pcm);
        buffer.open(QIODevice::ReadOnly);
        QAudioSink sink(device, format);
        sink.start(&buffer);
        // The sink goes idle when the tone has played; a device that stalls is given up on.
        const QDeadlineTimer deadline(milliseconds + 1000);
        while (sink.state() == QAudio::ActiveState && !deadline.hasExpired())
            co_await qCoro(&sink, &QAudioSink::stateChanged,
                           std::chrono::milliseconds(deadline.remainingTime()));
        if (sink.error() != QAudio::NoError && sink.error() != QAudio::UnderrunError)
            QApplication::beep();
        sink.stop();
    }

    void Flash(QWidget* window, bool on) override {
        if (!window)
            return;
        if (!X11Windows::SetUrgency(WindowHandle(window->winId()), on) && on)
            QApplication::alert(window);
    }

    void PlaySound(const QString& fileName) override { m_sound.Play(fileName); }

    void Open(const QString& file, const QString& workingDirectory) override {
        if (file.isEmpty())
            return;
        const QString program = ExecutableFor(file, workingDirectory);
        if (!program.isEmpty()) {
            QProcess::startDetached(program, {}, workingDirectory);
            return;
        }
        QDesktopServices::openUrl(
            QUrl::fromUserInput(file, workingDirectory, QUrl::AssumeLocalFile));
    }

    WindowHandle FindWindow(const QString& title) override { return X11Windows::Find(title); }

    void RestoreAndRaise(WindowHandle window) override { X11Windows::RestoreAndRaise(window); }

private:
    CSoundPlayer m_sound;
};

} // namespace

CDesktop& SystemDesktop() {
    static CSystemDesktop system;
    return system;
}
