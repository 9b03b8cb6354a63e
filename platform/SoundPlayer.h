#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Plays one sound file at a time in the background: WAV through QSoundEffect, other
// formats through QMediaPlayer where the multimedia backend can decode them. The player
// objects exist only while a sound plays, so an idle program carries no media pipeline.
class CSoundPlayer {
public:
    CSoundPlayer() = default;
    ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Stops the sound playing and starts the file; an empty or missing file plays nothing.
    void Play(const QString& fileName);
    // Whether a player exists (a sound is loading or playing).
    bool IsPlaying() const { return !m_current.isNull(); }

private:
    void Stop();

    QPointer<QObject> m_current;
};
