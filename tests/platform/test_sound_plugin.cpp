// The sound plugin: loaded with the first sound, not before, and without it (missing, damaged,
// another library) nothing plays, nothing crashes and one line on stderr says why.
#include "platform/SoundPlayer.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

bool ProcessMaps(const QByteArray& library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// What is written to stderr from its construction to Text().
class CapturedStderr {
public:
    CapturedStderr() {
        if (!m_file.open())
            qFatal("cannot make a file for stderr");
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { Restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    QByteArray Text() {
        Restore();
        QFile written(m_file.fileName());
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }

private:
    void Restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// A tenth of a second of silence: 8 kHz, mono, 16 bits.
QByteArray SilentWave() {
    const quint32 dataSize = 1600;
    QByteArray wave;
    auto put = [&wave](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave.append(char((value >> (8 * i)) & 0xff));
    };
    wave.append("RIFF");
    put(36 + dataSize, 4);
    wave.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);    // PCM
    put(1, 2);    // channels
    put(8000, 4); // sample rate
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    wave.append("data");
    put(dataSize, 4);
    return wave + QByteArray(int(dataSize), '\0');
}

} // namespace

class TestSoundPlugin : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_wave;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_wave = m_dir.filePath(QStringLiteral("silence.wav"));
        QFile file(m_wave);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(SilentWave()) > 0);
    }

    // Run before the plugin is loaded below, so that each case starts without it.
    void withoutPluginNothingPlays_data() {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("reason");
        const QString missing = m_dir.filePath(QStringLiteral("missing/kerbo_sound.so"));
        QTest::newRow("missing") << missing << QStringLiteral("no sound plugin at ") + missing;

        const QString damaged = m_dir.filePath(QStringLiteral("kerbo_sound.so"));
        QFile file(damaged);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a library\n") < 0)
            qFatal("cannot write the damaged plugin");
        QTest::newRow("damaged") << damaged << damaged;

        const QString other =
            QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
        QTest::newRow("another library")
            << other << other + QStringLiteral(" is not Kerbo's sound plugin");
    }
    void withoutPluginNothingPlays() {
        QFETCH(QString, plugin);
        QFETCH(QString, reason);
        CapturedStderr captured;
        CSoundPlayer player({plugin});
        player.Play(m_wave);
        QVERIFY(!player.IsPlaying());
        QVERIFY(!player.StartTone(400, 100));
        player.Play(m_wave);
        QVERIFY(!player.IsPluginLoaded());
        const QByteArray text = captured.Text();
        QCOMPARE(text.count('\n'), 1);
        QVERIFY2(text.startsWith("kerbo: sounds are off: ") && text.contains(reason.toUtf8()),
                 text.constData());
    }

    // Qt Multimedia is mapped only once a sound plays.
    void pluginLoadsWithFirstSound() {
        CSoundPlayer player;
        player.Play(QString());
        player.Play(m_dir.filePath(QStringLiteral("missing.wav")));
        QVERIFY(!player.IsPluginLoaded());
        QVERIFY(!ProcessMaps("libQt6Multimedia.so"));

        player.Play(m_wave);
        QVERIFY(player.IsPluginLoaded());
        QVERIFY(ProcessMaps("libQt6Multimedia.so"));
        QVERIFY(player.IsPlaying());
    }

    // WAV always plays; a MIDI file is of no type Qt Multimedia decodes here, whatever its
    // name says, so the desktop tells why it stays silent.
    void decodesWaveButNotMidi() {
        const QString midi = m_dir.filePath(QStringLiteral("tune.mid"));
        QFile file(midi);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)) == 14);
        file.close();
        const QString wave = m_dir.filePath(QStringLiteral("named.mid.wav"));
        QVERIFY(QFile::copy(m_wave, wave));
        CSoundPlayer player;
        QVERIFY(player.Decodes(m_wave));
        QVERIFY(player.Decodes(wave));
        QVERIFY(!player.Decodes(midi));
    }

    // A tone goes by itself, played or with the bell in its place.
    void toneGoesWhenSounded() {
        CSoundPlayer player;
        QPointer<QObject> tone = player.StartTone(400, 100);
        QVERIFY(tone);
        QTRY_VERIFY_WITH_TIMEOUT(tone.isNull(), 5000);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestSoundPlugin test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_sound_plugin.moc"
