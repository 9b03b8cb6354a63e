// The start at login: Kerbo's XDG autostart entry is written and removed in a private
// XDG_CONFIG_HOME; an entry of the same name that the user wrote is never touched.
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QByteArray UsersOwn = "[Desktop Entry]\nType=Application\nName=Mine\nExec=kerbo /c Work\n";
const QByteArray OlderOfOurs = "[Desktop Entry]\nExec=kerbo --old\nX-Kerbo-Autostart=true\n";

// The key=value lines of a desktop entry's [Desktop Entry] group, or nothing when the file
// is absent or does not start with that group.
QMap<QString, QString> EntryKeys(const QString& path) {
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (lines.value(0) != "[Desktop Entry]")
        return keys;
    for (const QString& line : lines.mid(1))
        keys.insert(line.section('=', 0, 0), line.section('=', 1));
    return keys;
}
} // namespace

class TestAutostart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    QString EntryPath() const { return m_config->filePath("autostart/kerbo.desktop"); }
    void WriteEntry(const QByteArray& text) {
        QVERIFY(QDir().mkpath(m_config->filePath("autostart")));
        QFile file(EntryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
    }
    QByteArray EntryText() const {
        QFile file(EntryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init() {
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
    }

    // On writes an entry that starts what the installed desktop entry starts, and nothing
    // else the user did not ask for.
    void onWritesTheEntry() {
        QCOMPARE(SetStartAtLogin(true), QString());
        const QMap<QString, QString> keys = EntryKeys(EntryPath());
        QCOMPARE(keys.value("Type"), "Application");
        QCOMPARE(keys.value("Name"), "Kerbo");
        QCOMPARE(keys.value("Exec"), "kerbo");
        QCOMPARE(keys.value("Icon"), "kerbo");
        for (const char* unasked : {"Hidden", "NoDisplay", "OnlyShowIn", "NotShowIn", "TryExec"})
            QVERIFY2(!keys.contains(unasked), unasked);
        // Applying again gives the same file.
        const QByteArray first = EntryText();
        QCOMPARE(SetStartAtLogin(true), QString());
        QCOMPARE(EntryText(), first);
    }

    // What is there before, and what on or off leaves: Kerbo's own entry follows the choice,
    // the user's own is left as it was, and off with nothing there makes nothing.
    void entryBeforeAndAfter_data() {
        QTest::addColumn<QByteArray>("before"); // empty: no file
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("after"); // none, ours, before
        QTest::newRow("off, none there") << QByteArray() << false << "none";
        QTest::newRow("off removes ours") << OlderOfOurs << false << "none";
        QTest::newRow("on renews ours") << OlderOfOurs << true << "ours";
        QTest::newRow("on keeps the user's own") << UsersOwn << true << "before";
        QTest::newRow("off keeps the user's own") << UsersOwn << false << "before";
    }
    void entryBeforeAndAfter() {
        QFETCH(QByteArray, before);
        QFETCH(bool, on);
        QFETCH(QString, after);
        if (!before.isEmpty())
            WriteEntry(before);
        QCOMPARE(SetStartAtLogin(on), QString());
        QCOMPARE(StartsAtLogin(), after == "ours");
        if (after == "none") {
            QVERIFY(!QFile::exists(EntryPath()));
        } else if (after == "before") {
            QCOMPARE(EntryText(), before);
        } else {
            QCOMPARE(EntryKeys(EntryPath()).value("Exec"), "kerbo");
        }
        if (before.isEmpty())
            QVERIFY2(!QFile::exists(m_config->filePath("autostart")), "no folder made for off");
        QCOMPARE(QDir(m_config->filePath("autostart")).entryList(QDir::Files | QDir::Hidden),
                 after == "none" ? QStringList() : QStringList{"kerbo.desktop"});
    }

    // Where the entry cannot be written the user learns which file it is, and nothing is left.
    void unwritableFolderIsReported() {
        QFile blocker(m_config->filePath("autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        const QString failure = SetStartAtLogin(true);
        QVERIFY2(failure.contains(EntryPath()), qPrintable(failure));
        QCOMPARE(SetStartAtLogin(false), QString()); // nothing there to remove
    }
};

QTEST_APPLESS_MAIN(TestAutostart)
#include "test_autostart.moc"
