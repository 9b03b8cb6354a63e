#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

// Plays one sound file at a time in the background, and tones, through the sound plugin
// (sound/, kerbo_sound.so): WAV through QSoundEffect, other formats through QMediaPlayer where
// the multimedia backend can decode them. The plugin, and with it Qt Multimedia and the audio
// server's client, is loaded with the first sound or tone; the player objects exist only while
// a sound plays. Without the plugin nothing plays and one line on stderr says why.
class CSoundPlayer {
public:
    // Loads the first of the plugin files that exists, when it is first needed.
    explicit CSoundPlayer(QStringList pluginFiles = PluginFiles());
    ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Stops the sound playing and starts the file; an empty or missing file plays nothing.
    void Play(const QString& fileName);
    // Whether the file is WAV or of a type the multimedia backend decodes; true without the
    // plugin, which is reported once by itself.
    bool Decodes(const QString& fileName);
    // Whether a player exists (a sound is loading or playing).
    bool IsPlaying() const { return !m_current.isNull(); }
    // Starts a tone beside any sound; the object returned goes when the tone, or the bell in
    // its place, has sounded. Null without the plugin.
    QObject* StartTone(int frequency, int milliseconds);
    bool IsPluginLoaded() const { return m_play != nullptr; }

    // The plugin installed beside the program, then the one of the build tree.
    static QStringList PluginFiles();

private:
    using PlayFunction = QObject* (*)(const QString& fileName);
    using ToneFunction = QObject* (*)(int frequency, int milliseconds);
    using DecodesFunction = bool (*)(const QString& fileName);

    bool LoadPlugin();
    void Stop();

    QStringList m_pluginFiles;
    bool m_pluginTried = false;
    PlayFunction m_play = nullptr;
    ToneFunction m_tone = nullptr;
    DecodesFunction m_decodes = nullptr;
    QPointer<QObject> m_current;
};
