/*
 * Plays sounds and tones through a plugin library looked for at first need, so the program also
 * runs without it. Play, Decodes and StartTone call LoadPlugin before using the function pointers,
 * which are set only when it succeeds. Play keeps its sound in m_current for Stop to delete; a
 * tone goes to the caller instead.
 */
#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

void ReportNoSound(const QString& reason) {
    std::fprintf(stderr, "kerbo: sounds are off: %s\n", qPrintable(reason));
}

} // namespace

CSoundPlayer::CSoundPlayer(QStringList pluginFiles) : m_pluginFiles(std::move(pluginFiles)) {}

CSoundPlayer::~CSoundPlayer() {
    Stop();
}

QStringList CSoundPlayer::PluginFiles() {
    return {QCoreApplication::applicationDirPath() +
                QStringLiteral("/../libexec/kerbo/kerbo_sound.so"),
            QStringLiteral(KERBO_SOUND_PLUGIN)};
}

void CSoundPlayer::Play(const QString& fileName) {
    // Comes before the checks, so an empty or missing file still silences the current sound.
    Stop();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || !LoadPlugin())
        return;
    m_current = m_play(fileName);
}

bool CSoundPlayer::Decodes(const QString& fileName) {
    // Without a plugin the answer is true, so the caller does not blame the file's type.
    return !LoadPlugin() || m_decodes(fileName);
}

QObject* CSoundPlayer::StartTone(int frequency, int milliseconds) {
    return LoadPlugin() ? m_tone(frequency, milliseconds) : nullptr;
}

// Tried once: a plugin that is missing or damaged is reported once, and sounds stay off. A
// loaded plugin stays loaded, as its players may outlive any of ours.
bool CSoundPlayer::LoadPlugin() {
    if (m_pluginTried)
        return IsPluginLoaded();
    // Set before the attempt, so a failure is not retried either.
    m_pluginTried = true;
    const auto found = std::find_if(m_pluginFiles.cbegin(), m_pluginFiles.cend(),
                                    [](const QString& file) { return QFileInfo(file).isFile(); });
    if (found == m_pluginFiles.cend()) {
        ReportNoSound(QStringLiteral("no sound plugin at %1")
                          .arg(m_pluginFiles.join(QStringLiteral(" or "))));
        return false;
    }
    // Destroying a QLibrary does not unload it, so the functions stay valid after this local is
    // gone.
    QLibrary plugin(*found);
    if (!plugin.load()) {
        ReportNoSound(plugin.errorString());
        return false;
    }
    auto* play = reinterpret_cast<PlayFunction>(plugin.resolve("kerbo_sound_play"));
    auto* tone = reinterpret_cast<ToneFunction>(plugin.resolve("kerbo_sound_tone"));
    auto* decodes = reinterpret_cast<DecodesFunction>(plugin.resolve("kerbo_sound_decodes"));
    if (!play || !tone || !decodes) {
        ReportNoSound(QStringLiteral("%1 is not Kerbo's sound plugin").arg(*found));
        plugin.unload();
        return false;
    }
    // Assigned only once all three are found, so an unsuitable plugin leaves none of them set.
    m_play = play;
    m_tone = tone;
    m_decodes = decodes;
    return true;
}

void CSoundPlayer::Stop() {
    delete m_current.data();
}
