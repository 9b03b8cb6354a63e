// A process saving configurations through the options sheet (kill_saver) is killed with
// SIGKILL at random moments, again and again over the same settings file. After each kill the
// file must read completely, every configuration must hold the values of one save (the last
// one finished for it, or the one under way), a configuration being created must be there
// with all its values or not at all, and once the next process has opened the file, nothing
// but the file may be left of the killed one.

#include "KillSaveGenerations.h"
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <optional>
#include <set>

namespace {

constexpr int Kills = 300;
constexpr int GenerationsPerRun = 100000;

// The generation a record was written by, when all of its values are of that generation.
std::optional<int> GenerationOf(const CMailConfig& config) {
    const CMailConfig expected = KillSave::ConfigOf(config.Port);
    for (const CStoredValue<CMailConfig>& value : MailConfigValues()) {
        if (value.kind == CStoredValue<CMailConfig>::Kind::Recorded)
            continue;
        const bool same = std::visit(
            [&](auto member) { return config.*member == expected.*member; }, value.member);
        if (!same)
            return std::nullopt;
    }
    return config.Port;
}

std::optional<int> GenerationOf(const CAppSettings& settings) {
    CAppSettings expected = KillSave::AppOf(settings.QueryTime);
    // Not on the pages the saver fills: the configuration page's default box gives it.
    expected.DefaultConfiguration = settings.DefaultConfiguration;
    for (const CStoredValue<CAppSettings>& value : AppSettingsValues()) {
        const bool same = std::visit(
            [&](auto member) { return settings.*member == expected.*member; }, value.member);
        if (!same)
            return std::nullopt;
    }
    return settings.QueryTime;
}

// What one run of the saver printed: the saves it finished and the one it was making.
struct Progress {
    QList<int> finished;
    std::optional<int> underWay;
};

Progress ReadProgress(const QByteArray& output) {
    Progress progress;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2)
            continue;
        const int generation = words[1].toInt();
        if (words[0] == "saving") {
            progress.underWay = generation;
        } else if (words[0] == "saved") {
            progress.finished << generation;
            progress.underWay.reset();
        }
    }
    return progress;
}

} // namespace

class TestKillSave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Per configuration (and "" for the program-wide values), the generation the file holds;
    // absent when it holds none.
    QMap<QString, int> m_stored;
    int m_nSavesCut = 0;

    QString StorePath() const { return m_dir.filePath("Kerbo.conf"); }

    // The generations that may be in the file for a name after a run with this progress.
    std::set<int> Allowed(const QString& name, const Progress& progress) const {
        std::set<int> allowed;
        std::optional<int> last;
        if (m_stored.contains(name))
            last = m_stored[name];
        for (int generation : progress.finished) {
            if (name.isEmpty() || KillSave::NameOf(generation) == name)
                last = generation;
        }
        if (last)
            allowed.insert(*last);
        if (progress.underWay && (name.isEmpty() || KillSave::NameOf(*progress.underWay) == name))
            allowed.insert(*progress.underWay);
        return allowed;
    }

    void Check(const QString& name, std::optional<int> found, const Progress& progress) {
        const std::set<int> allowed = Allowed(name, progress);
        const bool mayBeAbsent =
            !m_stored.contains(name) &&
            std::none_of(progress.finished.begin(), progress.finished.end(), [&](int generation) {
                return name.isEmpty() || KillSave::NameOf(generation) == name;
            });
        if (!found) {
            QVERIFY2(mayBeAbsent, qPrintable("missing or mixed values: " + name));
            m_stored.remove(name);
            return;
        }
        QVERIFY2(allowed.count(*found),
                 qPrintable(QString("%1 holds generation %2").arg(name).arg(*found)));
        m_stored[name] = *found;
    }

    void CheckFile(const Progress& progress) {
        CSettingsStore store(StorePath()); // the next start: clears what the killed one left
        QVERIFY2(!store.IsDamaged(), "the file does not read completely");
        const QStringList names = store.EnumConfigurations().value_or(QStringList());
        for (const QString& name : KillSave::Names) {
            std::optional<int> found;
            if (names.contains(name)) {
                CMailConfig config;
                config.Section = CSettingsStore::ConfigurationsPrefix + name;
                ReadMailConfig(store, config);
                found = GenerationOf(config);
                if (name == KillSave::NewName)
                    QCOMPARE(store.GetProfileInt(config.Section, ConfigMarkerValue, 0), 1);
            }
            Check(name, found, progress);
            if (QTest::currentTestFailed())
                return;
        }
        if (store.EnumConfigurations())
            Check(QString(), GenerationOf(ReadAppSettings(store)), progress);

        const QStringList onlyTheFile =
            QFile::exists(StorePath()) ? QStringList{"Kerbo.conf"} : QStringList();
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(files == onlyTheFile, qPrintable(files.join(' ')));
        const QStringList copies = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                                       .entryList({"kerbo-settings-*"}, QDir::Files);
        QVERIFY2(copies.isEmpty(), qPrintable(copies.join(' ')));

        // The next run creates the new configuration afresh.
        if (names.contains(KillSave::NewName)) {
            QVERIFY(store.DeleteConfiguration(KillSave::NewName));
            m_stored.remove(KillSave::NewName);
        }
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }

    void everyKillLeavesOldOrNewValues() {
        QRandomGenerator random(QRandomGenerator::global()->generate());
        int saves = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            QProcess saver;
            saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            saver.start(KERBO_KILL_SAVER,
                        {StorePath(), QString::number((kill + 1) * GenerationsPerRun)});
            QVERIFY(saver.waitForStarted(10000));
            // One kill in four anywhere in its start-up (which clears what the last one left),
            // the others a few saves in, however long the start-up takes on a loaded machine.
            if (kill % 4 != 0) {
                QVERIFY(saver.waitForReadyRead(10000));
                QVERIFY(saver.peek(6) == "ready\n");
                QThread::usleep(random.bounded(30000));
            } else {
                QThread::usleep(random.bounded(60000));
            }
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            const Progress progress = ReadProgress(saver.readAllStandardOutput());
            saves += progress.finished.size();
            m_nSavesCut += progress.underWay.has_value();
            CheckFile(progress);
            if (QTest::currentTestFailed()) {
                qWarning("after kill %d", kill + 1);
                return;
            }
        }
        qInfo("%d kills, %d saves finished, %d kills in the middle of a save", Kills, saves,
              m_nSavesCut);
        QVERIFY(saves > 0);
        QVERIFY(m_nSavesCut > 0);
    }
};

QTEST_GUILESS_MAIN(TestKillSave)
#include "test_kill_save.moc"
