#include "platform/SoundPlayer.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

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

} // namespace

CSoundPlayer::~CSoundPlayer() {
    Stop();
}

void CSoundPlayer::Play(const QString& fileName) {
    Stop();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const QUrl source = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    m_current = IsWaveFile(fileName) ? StartWave(source) : StartMedia(source);
}

void CSoundPlayer::Stop() {
    delete m_current.data();
}
