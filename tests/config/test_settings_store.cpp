/*
 * Drives the settings store against real INI files and checks both what it returns and what it
 * leaves on disk. Input comes from the store's own calls, from bytes put down by hand and from
 * QSettings in the part of another program; results are often read back through a second store on
 * the same path, so that they must have passed through the file. The store names sections with a
 * backslash, as in Configurations\Laptop, where QSettings uses a slash, and an empty section means
 * the application's own values. Failing writes are staged by FailingDirectory, which needs root
 * for some of its faults.
 */
#include "config/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes go to the file as given, past the store, so that damaged or oddly spelt content can be
// set up; the old content is cut off first. The file is closed on return, and a store can read it
// at once.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The mask drops the file type and keeps the permission bits: a regular file with st_mode 0100600
// gives 0600. A failed stat gives -1, which no mode can equal.
int ModeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// A program that cannot be started, takes longer than ten seconds, crashes or exits with another
// code than 0 counts as failed, so that FailingDirectory can tell from one bool whether its mount
// took place.
bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// In the file and through QSettings the values of this section appear under
// Configurations/Laptop/.
const QString Laptop = QStringLiteral("Configurations\\Laptop");

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and again before each row of a data-driven one.
    // A slot whose name ends in _data is no test of its own: it fills the table from which the
    // slot of the same name fetches by column name.
    void init();
    void defaultStoreLivesInTheUserConfigDirectory();
    void configurationsKeyExistsOnlyWhenCreated();
    void configurationWithoutValuesReadsDefaults();
    void stringsSurviveTheFile_data();
    void stringsSurviveTheFile();
    void integersSurviveTheFile();
    void namesIgnoreCase();
    void writesGoToTheEntryOfAnotherCase();
    void listsEveryValidNameInOrder();
    void refusesSectionsTheFileCannotHold();
    void deleteRemovesExactlyThatConfiguration();
    void readsWhatOtherProgramsWrote();
    void snapshotReadsOneVersionAndWritesLookAfresh();
    void versionChangesWithTheFile();
    void fileIsPrivateToTheUser();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void damagedFileIsKeptAndReadsEmpty_data();
    void damagedFileIsKeptAndReadsEmpty();
    void damagedConfigurationCostsOnlyItself_data();
    void damagedConfigurationCostsOnlyItself();
    void damagedConfigurationIsReplacedOrDeletedOnly_data();
    void damagedConfigurationIsReplacedOrDeletedOnly();
    void handEditedFilesReadFaithfully_data();
    void handEditedFilesReadFaithfully();
    void batchIsStoredWholeOrNotAtAll();
    void writeChangesOnlyWhatItWasAsked();
    void leftoversOfKilledProcessesAreRemoved();
    void userStoreIsTheFileQSettingsUses();

private:
    QString StorePath() const { return m_dir->filePath(QStringLiteral("Kerbo.conf")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SettingsStoreTest::init() {
    // The assignment destroys the directory of the previous test and removes its files, so each
    // test begins without a settings file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SettingsStoreTest::defaultStoreLivesInTheUserConfigDirectory() {
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        QSKIP("Runs under CTest, which gives the test a private XDG_CONFIG_HOME.");
    const QString path = configHome + QStringLiteral("/Orvane/Kerbo.conf");
    // This path lies outside m_dir, so nothing clears it between runs: a file left by an earlier
    // run is removed here, and the test takes its own away at the end.
    QFile::remove(path);
    CSettingsStore store;
    QCOMPARE(store.FileName(), path);
    QVERIFY(store.WriteProfileInt(QString(), QStringLiteral("Query Time"), 5));
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Query Time")).toInt(), 5);
    QVERIFY(QFile::remove(path));
}

void SettingsStoreTest::configurationsKeyExistsOnlyWhenCreated() {
    CSettingsStore store(StorePath());
    // EnumConfigurations tells three states apart: no value when the Configurations key is absent,
    // an empty list when it exists without children, and otherwise the names. A value in the
    // application section does not bring the key into being.
    QVERIFY(!store.EnumConfigurations().has_value());
    QVERIFY(store.WriteProfileInt(QString(), QStringLiteral("Query Time"), 5));
    QVERIFY(!store.EnumConfigurations().has_value());

    QVERIFY(store.CreateConfigurationsKey());
    QCOMPARE(store.EnumConfigurations(), QStringList());
    QCOMPARE(CSettingsStore(StorePath()).EnumConfigurations(), QStringList());

    const QByteArray created = ReadBytes(StorePath());
    QVERIFY(store.CreateConfigurationsKey());
    QCOMPARE(ReadBytes(StorePath()), created);
}

void SettingsStoreTest::configurationWithoutValuesReadsDefaults() {
    CSettingsStore store(StorePath());
    QVERIFY(store.CreateKey(QStringLiteral("Configurations\\Empty")));
    QCOMPARE(store.EnumConfigurations(), QStringList{QStringLiteral("Empty")});
    for (const QString& section :
         {QStringLiteral("Configurations\\Empty"), QStringLiteral("Configurations\\Nowhere")}) {
        QCOMPARE(store.GetProfileInt(section, QStringLiteral("Port"), 143), 143);
        QCOMPARE(
            store.GetProfileString(section, QStringLiteral("MailBoxName"), QStringLiteral("INBOX")),
            QStringLiteral("INBOX"));
        QCOMPARE(store.GetProfileString(section, QStringLiteral("Server")), QString());
    }
}

void SettingsStoreTest::stringsSurviveTheFile_data() {
    // The rows hold characters that mean something in an INI file or to QSettings: a comma
    // separates list elements, a semicolon starts a comment, a leading @ marks a typed value, a
    // backslash starts an escape, and spaces at the ends are trimmed unless quoted.
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("comma") << QStringLiteral("a, b");
    QTest::newRow("outer spaces") << QStringLiteral("  padded  ");
    QTest::newRow("semicolon and hash") << QStringLiteral("a;b #c");
    QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" C:\\mail\\");
    QTest::newRow("QSettings type syntax") << QStringLiteral("@Variant(QRect)");
    QTest::newRow("8-bit") << QStringLiteral("pässwörd€");
    QTest::newRow("line break") << QStringLiteral("one\ntwo");
    QTest::newRow("protected password") << QStringLiteral("kerbo1:AbC+/9==");
}

void SettingsStoreTest::stringsSurviveTheFile() {
    QFETCH(QString, text);
    // Writing and reading use separate stores, so the text has to pass through the file. The
    // default "absent" matters for the empty row: a stored empty string must come back as empty
    // and not as a missing value.
    QVERIFY(CSettingsStore(StorePath()).WriteProfileString(Laptop, QStringLiteral("Value"), text));
    QCOMPARE(CSettingsStore(StorePath())
                 .GetProfileString(Laptop, QStringLiteral("Value"), QStringLiteral("absent")),
             text);
}

void SettingsStoreTest::integersSurviveTheFile() {
    CSettingsStore store(StorePath());
    for (const int number : {0, -1, 143, INT_MAX, INT_MIN}) {
        QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Port"), number));
        // The default 7 is none of the numbers tried, so a value that was not stored cannot pass
        // for one that was.
        QCOMPARE(CSettingsStore(StorePath()).GetProfileInt(Laptop, QStringLiteral("Port"), 7),
                 number);
    }
    // Text that is no number falls back to the caller's default instead of reading as 0.
    QVERIFY(store.WriteProfileString(Laptop, QStringLiteral("Port"), QStringLiteral("many")));
    QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 143), 143);
}

void SettingsStoreTest::namesIgnoreCase() {
    // The file spells its names in other cases than the calls below, and holds home and Home as
    // two sections, so both the loose match and its limit are tried.
    WriteBytes(StorePath(), "[general]\n"
                            "query%20time=7\n"
                            "[configurations]\n"
                            "work\\server=imap.example.org\n"
                            "work\\PORT=993\n"
                            "[configurations/home]\n"
                            "server=home.example.org\n"
                            "[configurations/Home]\n"
                            "server=other.example.org\n");
    CSettingsStore store(StorePath());
    QVERIFY(!store.IsDamaged());
    QCOMPARE(store.GetProfileInt(QString(), QStringLiteral("Query Time"), 5), 7);
    QCOMPARE(
        store.GetProfileString(QStringLiteral("Configurations\\Work"), QStringLiteral("Server")),
        QStringLiteral("imap.example.org"));
    QCOMPARE(
        store.GetProfileInt(QStringLiteral("CONFIGURATIONS\\WORK"), QStringLiteral("port"), 143),
        993);
    // Where the file holds both spellings, each name finds its own.
    QCOMPARE(
        store.GetProfileString(QStringLiteral("Configurations\\home"), QStringLiteral("Server")),
        QStringLiteral("home.example.org"));
    QCOMPARE(
        store.GetProfileString(QStringLiteral("Configurations\\Home"), QStringLiteral("Server")),
        QStringLiteral("other.example.org"));
    QCOMPARE(store.EnumConfigurations(),
             (QStringList{QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("work")}));
}

void SettingsStoreTest::writesGoToTheEntryOfAnotherCase() {
    WriteBytes(StorePath(), "[general]\n"
                            "query%20time=7\n"
                            "[configurations]\n"
                            "work\\server=imap.example.org\n");
    CSettingsStore store(StorePath());
    QVERIFY(store.WriteProfileString(QStringLiteral("Configurations\\Work"),
                                     QStringLiteral("Server"), QStringLiteral("new.example.org")));
    QVERIFY(store.WriteProfileInt(QString(), QStringLiteral("Query Time"), 9));
    QVERIFY(
        store.WriteProfileInt(QStringLiteral("Configurations\\WORK"), QStringLiteral("Port"), 993));

    const QString text = QString::fromUtf8(ReadBytes(StorePath()));
    // A value added under the caller's spelling would leave two lines for one setting; a single
    // hit in any case shows that the existing line was replaced.
    QCOMPARE(text.count(QStringLiteral("server="), Qt::CaseInsensitive), 1);
    QCOMPARE(text.count(QStringLiteral("query%20time="), Qt::CaseInsensitive), 1);
    // This search minds case: the new port was asked for under WORK, yet it has to join the
    // existing work, so neither of the callers' spellings may appear.
    QVERIFY2(!text.contains(QStringLiteral("Work")) && !text.contains(QStringLiteral("WORK")),
             qPrintable(text));
    CSettingsStore reread(StorePath());
    QCOMPARE(reread.EnumConfigurations(), QStringList{QStringLiteral("work")});
    QCOMPARE(
        reread.GetProfileString(QStringLiteral("Configurations\\work"), QStringLiteral("server")),
        QStringLiteral("new.example.org"));
    QCOMPARE(
        reread.GetProfileInt(QStringLiteral("Configurations\\work"), QStringLiteral("port"), 143),
        993);
    QCOMPARE(reread.GetProfileInt(QString(), QStringLiteral("query time"), 5), 9);
}

void SettingsStoreTest::listsEveryValidNameInOrder() {
    CSettingsStore store(StorePath());
    QStringList expected{QStringLiteral("alpha"), QStringLiteral("Beta")};
    // Two digits with a leading zero, Mailbox 00 to Mailbox 29, make the order of the text the
    // order of the numbers. The expected list is sorted without regard to case, since alpha stands
    // before Beta.
    for (int i = 0; i < 30; ++i)
        expected << QStringLiteral("Mailbox %1").arg(i, 2, 10, QLatin1Char('0'));
    expected << QString(CSettingsStore::MaxNameLength, QLatin1Char('x'));
    // 2 names, 30 mailboxes and one name of the greatest length make 33, so MaxConfigurations is
    // 32 and the list must not stop there.
    QCOMPARE(expected.size(), CSettingsStore::MaxConfigurations + 1);
    for (const QString& name : expected)
        QVERIFY(store.WriteProfileInt(CSettingsStore::ConfigurationsPrefix + name,
                                      QStringLiteral("Config"), 1));
    // One character beyond MaxNameLength: the write succeeds, but the name is left out of the
    // list.
    QVERIFY(store.WriteProfileInt(CSettingsStore::ConfigurationsPrefix +
                                      QString(CSettingsStore::MaxNameLength + 1, QLatin1Char('y')),
                                  QStringLiteral("Config"), 1));
    // A "\" can reach a name only through an escape written by hand.
    QByteArray bytes = ReadBytes(StorePath());
    // %5C is read as a backslash, which gives a configuration whose name holds the separator of
    // section names; it must be missing from the list.
    bytes += "\n[Configurations/back%5Cslash]\nConfig=1\n";
    WriteBytes(StorePath(), bytes);

    QCOMPARE(store.EnumConfigurations(), expected);
}

void SettingsStoreTest::refusesSectionsTheFileCannotHold() {
    CSettingsStore store(StorePath());
    // Refused are a slash within a name, which QSettings would take as a further level, an empty
    // configuration name, and an empty part between two backslashes.
    const QStringList sections{QStringLiteral("Configurations\\a/b"),
                               QStringLiteral("Configurations\\"),
                               QStringLiteral("Configurations\\\\Work")};
    for (const QString& section : sections) {
        QVERIFY(!store.WriteProfileString(section, QStringLiteral("Server"), QStringLiteral("x")));
        QCOMPARE(store.GetProfileString(section, QStringLiteral("Server"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }
    QVERIFY(!store.WriteProfileInt(Laptop, QStringLiteral("Po/rt"), 1));
    QVERIFY(!store.WriteProfileInt(Laptop, QStringLiteral("Po\\rt"), 1));
    // A refused write must not even create the file.
    QVERIFY(!QFile::exists(StorePath()));
}

void SettingsStoreTest::deleteRemovesExactlyThatConfiguration() {
    CSettingsStore store(StorePath());
    QVERIFY(store.WriteProfileInt(QString(), QStringLiteral("Query Time"), 3));
    // Both other names begin with laptop when case is ignored, so a deletion that compared only
    // the beginning of a name would take them too.
    for (const QString& name :
         {QStringLiteral("Laptop"), QStringLiteral("LaptopBeep"), QStringLiteral("laptop2")})
        QVERIFY(store.WriteProfileString(CSettingsStore::ConfigurationsPrefix + name,
                                         QStringLiteral("Server"), name + QStringLiteral(".org")));

    QVERIFY(store.DeleteConfiguration(QStringLiteral("LAPTOP")));
    QCOMPARE(store.EnumConfigurations(),
             (QStringList{QStringLiteral("laptop2"), QStringLiteral("LaptopBeep")}));
    QCOMPARE(store.GetProfileString(Laptop, QStringLiteral("Server"), QStringLiteral("gone")),
             QStringLiteral("gone"));
    QCOMPARE(store.GetProfileString(QStringLiteral("Configurations\\LaptopBeep"),
                                    QStringLiteral("Server")),
             QStringLiteral("LaptopBeep.org"));
    QCOMPARE(store.GetProfileInt(QString(), QStringLiteral("Query Time"), 5), 3);
    // A direct deletion reports false when nothing is left to delete, unlike one in a batch, which
    // batchIsStoredWholeOrNotAtAll expects to succeed.
    QVERIFY(!store.DeleteConfiguration(QStringLiteral("Laptop")));

    // The Configurations key outlives its last configuration, as a registry key would.
    QVERIFY(store.DeleteConfiguration(QStringLiteral("LaptopBeep")));
    QVERIFY(store.DeleteConfiguration(QStringLiteral("laptop2")));
    QCOMPARE(CSettingsStore(StorePath()).EnumConfigurations(), QStringList());
}

void SettingsStoreTest::readsWhatOtherProgramsWrote() {
    CSettingsStore store(StorePath());
    QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Port"), 143));
    QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 143);
    {
        // The inner block ends the life of the QSettings object, which writes its changes to the
        // file; only then can the store be expected to see them.
        QSettings other(StorePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("Configurations/Laptop/Port"), 144);
        other.setValue(QStringLiteral("Configurations/Desk/Port"), 993);
    }
    QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 144);
    QCOMPARE(store.EnumConfigurations(),
             (QStringList{QStringLiteral("Desk"), QStringLiteral("Laptop")}));

    // With the file gone the store must not answer from what it read before: the key is absent
    // again and the port falls back to the default 0.
    QVERIFY(QFile::remove(StorePath()));
    QVERIFY(!store.EnumConfigurations().has_value());
    QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 0);
}

// Within a snapshot another program's change is seen only once the snapshot has ended; a write
// made meanwhile keeps that change and is read back at once.
void SettingsStoreTest::snapshotReadsOneVersionAndWritesLookAfresh() {
    CSettingsStore store(StorePath());
    QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Port"), 143));
    const auto otherProgramWrites = [this](const QString& key, int value) {
        QSettings other(StorePath(), QSettings::IniFormat);
        other.setValue(key, value);
    };
    {
        const CSettingsStore::Snapshot snapshot(store);
        QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 143);
        otherProgramWrites(QStringLiteral("Configurations/Laptop/Port"), 144);
        QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 143);
        {
            // Snapshots nest: the end of the inner one must not release the outer, so the read
            // after this block still gives 143.
            const CSettingsStore::Snapshot inner(store);
            QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 143);
        }
        QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 143);
        // The write starts from the file as it now stands, so the 144 of the other program is kept
        // and becomes visible together with the new value. The snapshot then holds this version:
        // the 145 written next stays unseen until the outer block ends.
        QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Use IDLE"), 0));
        QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Use IDLE"), 1), 0);
        QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 144);
        otherProgramWrites(QStringLiteral("Configurations/Laptop/Port"), 145);
        QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 144);
    }
    QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 145);
}

// The version stays while nobody changes the file, and moves with a write of this store, a
// change by another program and the file's removal.
void SettingsStoreTest::versionChangesWithTheFile() {
    CSettingsStore store(StorePath());
    QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Port"), 143));
    quint64 version = store.Version();
    QCOMPARE(store.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 143);
    QCOMPARE(store.Version(), version);
    // The changes build on one another and run in this order, with the removal last. The port goes
    // from 143 to 144 to 145, three digits throughout, so the length of the value gives no hint of
    // a change.
    const QList<std::function<void()>> changes = {
        [&] { QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Port"), 144)); },
        [&] {
            QSettings other(StorePath(), QSettings::IniFormat);
            other.setValue(QStringLiteral("Configurations/Laptop/Port"), 145);
        },
        [&] { QVERIFY(QFile::remove(StorePath())); },
    };
    for (const std::function<void()>& change : changes) {
        change();
        // Only a difference from the version before is asked for, not a rising number; the second
        // call shows that the version then rests again.
        QVERIFY(store.Version() != version);
        version = store.Version();
        QCOMPARE(store.Version(), version);
    }
}

void SettingsStoreTest::fileIsPrivateToTheUser() {
    const QString path = m_dir->filePath(QStringLiteral("new/dir/Kerbo.conf"));
    CSettingsStore store(path);
    QVERIFY(
        store.WriteProfileString(Laptop, QStringLiteral("Password"), QStringLiteral("kerbo1:x")));
    QCOMPARE(ModeOf(path), 0600);
    QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Port"), 993));
    QCOMPARE(ModeOf(path), 0600);

    // The mode is widened to 0644 (owner 6, group 4, others 4), and the deletion, being a write
    // like the others, must bring it back to 0600.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
    QVERIFY(store.DeleteConfiguration(QStringLiteral("Laptop")));
    QCOMPARE(ModeOf(path), 0600);
    // Hidden files are listed too, so that a temporary or lock file left beside the settings would
    // be noticed.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("new/dir"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Kerbo.conf")});
}

// A directory on which writes fail as the row asks: read-only, full, or so nearly full that
// small files fit but not the settings file, or one copy of it but not two. Root gets a small file
// system of its own; other users get a read-only mode.
class FailingDirectory {
public:
    // Being root is asked first, so no mount is tried for other users. If the mount fails,
    // m_mounted stays false and the object falls back to changing the mode of a plain directory.
    explicit FailingDirectory(const QString& path) : m_path(path) {
        QDir().mkpath(path);
        m_mounted = ::geteuid() == 0 &&
                    Run(QStringLiteral("mount"),
                        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                         QStringLiteral("size=512k,mode=0700"), QStringLiteral("tmpfs"), path});
    }
    // The directory has to be given back before the QTemporaryDir around it can be emptied: a
    // mount is detached, with -l even if a file in it is still open, and a plain directory gets
    // its write permission back.
    ~FailingDirectory() {
        if (m_mounted)
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool IsMounted() const { return m_mounted; }

    bool MakeReadOnly() {
        // Without write permission on the directory its files can still be read, but none can be
        // created, renamed or removed in it; root is not bound by this mode.
        if (!m_mounted)
            return QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        return Run(QStringLiteral("mount"),
                   {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_path});
    }
    // Fills the file system, then frees room bytes again.
    bool Fill(qint64 room) {
        QFile filler(FillerPath());
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        // flush belongs to the condition because QFile buffers: a write may be taken into the
        // buffer and fail only on its way to the file system. The loop ends at the first chunk
        // that no longer fits.
        const QByteArray chunk(4096, 'f');
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
        filler.close();
        // Shortening the filler frees the room: with room 16384 four of the 4096-byte chunks are
        // given back, and with 0 the file system stays full. The lower limit of 0 covers a filler
        // smaller than the room.
        return filler.resize(qMax<qint64>(0, filler.size() - room));
    }
    bool Repair() {
        // In the read-only case there is no filler, so the result of the removal does not count.
        QFile::remove(FillerPath());
        if (!m_mounted)
            return QFile::setPermissions(m_path,
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return Run(QStringLiteral("mount"),
                   {QStringLiteral("-o"), QStringLiteral("remount,rw"), m_path});
    }

private:
    QString FillerPath() const { return m_path + QStringLiteral("/filler"); }
    QString m_path;
    bool m_mounted = false;
};

void SettingsStoreTest::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<QString>("fault");
    // Bytes left free after filling; unused for the read-only row.
    QTest::addColumn<qint64>("room");
    QTest::newRow("read-only directory") << QStringLiteral("read-only") << qint64(0);
    QTest::newRow("full file system") << QStringLiteral("full") << qint64(0);
    // 16 KB are too little for the settings file, which a 48 KB value makes larger than 49152
    // bytes, but enough for small files beside it.
    QTest::newRow("room for small files only") << QStringLiteral("full") << qint64(16 * 1024);
    // 80 KB are 81920 bytes: one copy of a little over 49152 bytes fits, while two would need more
    // than 98304. The test expects the write to fail here too.
    QTest::newRow("room for one copy only") << QStringLiteral("full") << qint64(80 * 1024);
}

void SettingsStoreTest::failedWriteKeepsTheOldFile() {
    QFETCH(QString, fault);
    QFETCH(qint64, room);
    const QString directory = m_dir->filePath(QStringLiteral("constrained"));
    FailingDirectory constrained(directory);
    if (fault == QLatin1StringView("full") && !constrained.IsMounted())
        QSKIP("Filling a file system needs a small one of its own; mounting one needs root.");
    if (fault == QLatin1StringView("read-only") && !constrained.IsMounted() && ::geteuid() == 0)
        QSKIP("Root writes into read-only directories, and no file system could be mounted.");

    const QString path = directory + QStringLiteral("/Kerbo.conf");
    CSettingsStore store(path);
    QVERIFY(store.WriteProfileString(Laptop, QStringLiteral("Server"), QStringLiteral("old.org")));
    QVERIFY(store.WriteProfileInt(Laptop, QStringLiteral("Port"), 143));
    // A large value makes the file larger than the room left for a copy.
    QVERIFY(store.WriteProfileString(Laptop, QStringLiteral("Padding"),
                                     QString(48 * 1024, QLatin1Char('p'))));
    const QByteArray before = ReadBytes(path);

    QVERIFY(fault == QLatin1StringView("read-only") ? constrained.MakeReadOnly()
                                                    : constrained.Fill(room));
    // Three kinds of write are tried, and each must report its failure. The file keeps its bytes,
    // and the store itself goes on answering old.org, not the value it failed to store.
    QVERIFY(!store.WriteProfileString(Laptop, QStringLiteral("Server"), QStringLiteral("new.org")));
    QVERIFY(!store.WriteProfileInt(Laptop, QStringLiteral("Port"), 993));
    QVERIFY(!store.CreateKey(QStringLiteral("Configurations\\Other")));
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(store.GetProfileString(Laptop, QStringLiteral("Server")), QStringLiteral("old.org"));

    // Nothing of the failed writes is kept for later: the next write stores only itself.
    QVERIFY(constrained.Repair());
    QCOMPARE(ReadBytes(path), before);
    QVERIFY(store.WriteProfileString(Laptop, QStringLiteral("Username"), QStringLiteral("me")));
    CSettingsStore reread(path);
    QCOMPARE(reread.GetProfileString(Laptop, QStringLiteral("Server")), QStringLiteral("old.org"));
    QCOMPARE(reread.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 143);
    QCOMPARE(reread.EnumConfigurations(), QStringList{QStringLiteral("Laptop")});
    QCOMPARE(QDir(directory).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Kerbo.conf")});
}

void SettingsStoreTest::damagedFileIsKeptAndReadsEmpty_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("isDirectory");
    // 37 and 256 share no factor, so i * 37 modulo 256 runs through all byte values once in 256
    // steps; the 1024 bytes hold each value four times, zero bytes and control characters among
    // them.
    QByteArray garbage;
    for (int i = 0; i < 1024; ++i)
        garbage += char((i * 37) & 0xff);
    QTest::newRow("section without bracket")
        << QByteArray("[Configurations\nWork\\Server=x\n") << false;
    // The broken line belongs to the application section, so its damage cannot be laid to one
    // configuration and the whole file counts as damaged.
    QTest::newRow("line without equals sign outside a configuration")
        << QByteArray("[General]\nMailClient\n[Configurations]\nWork\\Server=x\n") << false;
    QTest::newRow("binary garbage") << garbage << false;
    // C3 opens a two-byte sequence in UTF-8, and 28, an opening bracket, cannot continue it.
    QTest::newRow("broken UTF-8") << QByteArray("[Configurations]\nWork\\Server=\xc3\x28\n")
                                  << false;
    QTest::newRow("directory in place of the file") << QByteArray() << true;
    // The INI reader takes the value as running on to the next quote, over the lines after it.
    QTest::newRow("stray quote in an application value")
        << QByteArray("[General]\nMailClient=\"mailer\nQuery Time=5\n[Configurations]\n"
                      "Work\\Server=x\n")
        << false;
    // Here the damage sits in a section line, so the name of the configuration it belongs to is
    // itself in doubt.
    QTest::newRow("damaged section line")
        << QByteArray("[Configurations\"/Work]\nServer=x\n[Configurations]\nHome\\Server=y\n")
        << false;
    QTest::newRow("stray quote inside a value, then a section")
        << QByteArray("[General]\nMailClient=/usr/bin/mail\"er\n\n[Configurations]\n"
                      "Work\\Server=x\n")
        << false;
}

void SettingsStoreTest::damagedFileIsKeptAndReadsEmpty() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, isDirectory);
    if (isDirectory)
        QVERIFY(QDir().mkdir(StorePath()));
    else
        WriteBytes(StorePath(), contents);

    CSettingsStore store(StorePath());
    QVERIFY(store.IsDamaged());
    QCOMPARE(store.FileName(), StorePath());
    QVERIFY(!store.EnumConfigurations().has_value());
    const QString work = QStringLiteral("Configurations\\Work");
    QCOMPARE(store.GetProfileString(work, QStringLiteral("Server"), QStringLiteral("none")),
             QStringLiteral("none"));
    // Writes of values, a deletion and the creation of the key are all refused: storing anything
    // would replace content that the user can still mend.
    QVERIFY(!store.WriteProfileString(work, QStringLiteral("Server"), QStringLiteral("y")));
    QVERIFY(!store.WriteProfileInt(QString(), QStringLiteral("Query Time"), 5));
    QVERIFY(!store.DeleteConfiguration(QStringLiteral("Work")));
    QVERIFY(!store.CreateConfigurationsKey());
    QVERIFY(CSettingsStore(StorePath()).IsDamaged()); // also for a second reader of the file
    // The directory must still be one and hold no file the store made in it; there are no bytes to
    // compare, so the row ends here.
    if (isDirectory) {
        QVERIFY(QFileInfo(StorePath()).isDir());
        QVERIFY(QDir(StorePath()).isEmpty());
        return;
    }
    QCOMPARE(ReadBytes(StorePath()), contents);

    // Once the user mends the file, the same store reads it.
    WriteBytes(StorePath(), "[Configurations]\nWork\\Server=mended.org\n");
    // The store was opened on the damaged file, so it has to look at the file again and drop its
    // verdict without being rebuilt.
    QVERIFY(!store.IsDamaged());
    QCOMPARE(store.GetProfileString(work, QStringLiteral("Server")), QStringLiteral("mended.org"));
}

// One damaged line in a configuration costs that configuration alone: the others are listed
// and read, it is not listed, its whole lines still read (for the user to mend it), and while
// other values are written its lines stay in the file as they stand.
void SettingsStoreTest::damagedConfigurationCostsOnlyItself_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("username"); // of the damaged one, from a whole line
    const QByteArray home = "[Configurations]\nHome\\Server=home.example\nHome\\Port=993\n";
    QTest::newRow("stray quote at the start of a value")
        << home + "Work\\Server=\"imap.example\nWork\\Username=ann\nWork\\Port=143\n"
        << 4 << "Work\\Server=\"imap.example"
        << "ann";
    // mid(17) cuts off the 16 characters of [Configurations] and the line break, so Home's two
    // lines follow in the section already open, and the stray quote must not swallow them.
    QTest::newRow("stray quote inside a value, before the other configuration")
        << QByteArray("[Configurations]\nWork\\Username=ann\nWork\\Server=imap\"x\n") + home.mid(17)
        << 3 << "Work\\Server=imap\"x"
        << "ann";
    QTest::newRow("line without equals sign") << home + "Work\\Username=ann\nWork\\Port\n"
                                              << 5 << "Work\\Port"
                                              << "ann";
    // A backslash at the end of a line joins the next one to it in an INI file, yet Username on
    // that next line must still read as ann.
    QTest::newRow("line continued by a backslash")
        << home + "Work\\Server=imap\\\nWork\\Username=ann\n"
        << 4 << "Work\\Server=imap\\"
        << "ann";
    QTest::newRow("section of its own")
        << QByteArray("[Configurations/Work]\nUsername=ann\nServer=\"imap.example\n\n") + home << 3
        << "Server=\"imap.example"
        << "ann";
    // Home is missing here, which the test detects by searching the contents; the configurations
    // then list as empty, not as an absent key.
    QTest::newRow("the only configuration")
        << QByteArray("[Configurations]\nWork\\Username=ann\nWork\\Server=\"x\n") << 3
        << "Work\\Server=\"x"
        << "ann";
}

void SettingsStoreTest::damagedConfigurationCostsOnlyItself() {
    QFETCH(QByteArray, contents);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, username);
    WriteBytes(StorePath(), contents);
    const QString work = QStringLiteral("Configurations\\Work");
    const QString home = QStringLiteral("Configurations\\Home");
    const bool withHome = contents.contains("Home");
    CSettingsStore store(StorePath());
    QVERIFY(!store.IsDamaged());
    QCOMPARE(store.EnumConfigurations(), withHome ? QStringList{"Home"} : QStringList());
    const QList<CSettingsStore::DamagedConfiguration> damaged = store.DamagedConfigurations();
    QCOMPARE(damaged.size(), 1);
    QCOMPARE(damaged[0].name, "Work");
    QCOMPARE(damaged[0].line, line);
    QCOMPARE(damaged[0].text, text);
    QCOMPARE(store.GetProfileString(work, QStringLiteral("Username")), username);
    QCOMPARE(store.GetProfileString(home, QStringLiteral("Server")),
             withHome ? QStringLiteral("home.example") : QString());

    // Written elsewhere, the file keeps the damaged configuration's lines.
    QVERIFY(
        store.WriteProfileString(home, QStringLiteral("Server"), QStringLiteral("new.example")));
    QVERIFY(store.WriteProfileInt(QString(), QStringLiteral("Query Time"), 7));
    // The file has now been rewritten for two values elsewhere; the search includes the line
    // break, so the damaged line must have kept its end too.
    const QByteArray written = ReadBytes(StorePath());
    QVERIFY2(written.contains(text.toUtf8() + '\n'), written.constData());
    CSettingsStore reread(StorePath());
    QVERIFY(!reread.IsDamaged());
    // Home is expected in all rows now, since the write above created it where the file had none.
    QCOMPARE(reread.EnumConfigurations(), QStringList{"Home"});
    QCOMPARE(reread.DamagedConfigurations().size(), 1);
    QCOMPARE(reread.DamagedConfigurations()[0].text, text);
    QCOMPARE(reread.GetProfileString(work, QStringLiteral("Username")), username);
    QCOMPARE(reread.GetProfileString(home, QStringLiteral("Server")), "new.example");
    QCOMPARE(reread.GetProfileInt(QString(), QStringLiteral("Query Time"), 5), 7);
    // A write that changes nothing of it writes nothing.
    QVERIFY(reread.WriteProfileInt(QString(), QStringLiteral("Query Time"), 7));
    QCOMPARE(ReadBytes(StorePath()), written);
}

// Saving the damaged configuration replaces its lines, keeping what could be read of them;
// deleting it removes them. The other configurations stay as they were.
void SettingsStoreTest::damagedConfigurationIsReplacedOrDeletedOnly_data() {
    QTest::addColumn<bool>("deleted");
    QTest::newRow("saved") << false;
    QTest::newRow("deleted") << true;
}

void SettingsStoreTest::damagedConfigurationIsReplacedOrDeletedOnly() {
    QFETCH(bool, deleted);
    WriteBytes(StorePath(), "[Configurations]\nHome\\Server=home.example\n"
                            "Work\\Server=\"imap.example\nWork\\Username=ann\n");
    const QString work = QStringLiteral("Configurations\\Work");
    CSettingsStore store(StorePath());
    if (deleted) {
        QVERIFY(store.DeleteConfiguration(QStringLiteral("work")));
    } else {
        CSettingsBatch batch;
        // Only Server is written. Username has to be carried over from its readable line, which
        // the check for ann below relies on.
        batch.WriteProfileString(work, QStringLiteral("Server"), QStringLiteral("mended.example"));
        QVERIFY(store.Commit(batch));
    }
    CSettingsStore reread(StorePath());
    QVERIFY(reread.DamagedConfigurations().isEmpty());
    // The damaged line held the only quotation mark of the file, so none left means that the line
    // is gone.
    QVERIFY(!ReadBytes(StorePath()).contains('"'));
    QCOMPARE(reread.EnumConfigurations(),
             deleted ? QStringList{"Home"} : (QStringList{"Home", "Work"}));
    QCOMPARE(reread.GetProfileString(work, QStringLiteral("Server")),
             deleted ? QString() : QStringLiteral("mended.example"));
    QCOMPARE(reread.GetProfileString(work, QStringLiteral("Username")),
             deleted ? QString() : QStringLiteral("ann"));
    QCOMPARE(
        reread.GetProfileString(QStringLiteral("Configurations\\Home"), QStringLiteral("Server")),
        "home.example");
}

// Files a careful hand leaves are not taken for damaged ones.
void SettingsStoreTest::handEditedFilesReadFaithfully_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("expectedServer");
    QTest::newRow("comments and blank lines")
        << QByteArray("; Kerbo\n;settings\n\n[Configurations]\n\nWork\\Server=a\n") << "a";
    QTest::newRow("a key beginning with #, which is no comment")
        << QByteArray("#note=1\n[Configurations]\nWork\\Server=a\n") << "a";
    QTest::newRow("CRLF line ends") << QByteArray("[Configurations]\r\nWork\\Server=a\r\n") << "a";
    QTest::newRow("spaces around the equals sign")
        << QByteArray("[Configurations]\nWork\\Server = a\n") << "a";
    QTest::newRow("equals sign in the value")
        << QByteArray("[Configurations]\nWork\\Server=a=b\n") << "a=b";
    // The outer quotes keep the comma from splitting the value in two, and the escaped inner
    // quotes become part of it.
    QTest::newRow("quoted value with escaped quotes")
        << QByteArray("[Configurations]\nWork\\Server=\"a \\\"b\\\", c\"\nWork\\Port=1\n")
        << "a \"b\", c";
    // Unquoted, the comma makes QSettings read a list of two elements; the store has to hand it
    // back as the one string the line shows.
    QTest::newRow("a list with an element beginning with @")
        << QByteArray("[Configurations]\nWork\\Server=@=a, b\n") << "@=a, b";
    QTest::newRow("keys before the first section")
        << QByteArray("MailClient=x\n[Configurations]\nWork\\Server=a\n") << "a";
    // Both parts form one section: the later one, with only a port, must not hide the Server of
    // the first.
    QTest::newRow("a section given twice")
        << QByteArray("[Configurations]\nWork\\Server=a\n[General]\nMailClient=x\n"
                      "[Configurations]\nWork\\Port=1\n")
        << "a";
}

void SettingsStoreTest::handEditedFilesReadFaithfully() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, expectedServer);
    WriteBytes(StorePath(), contents);
    CSettingsStore store(StorePath());
    QVERIFY(!store.IsDamaged());
    QCOMPARE(
        store.GetProfileString(QStringLiteral("Configurations\\Work"), QStringLiteral("Server")),
        expectedServer);
}

void SettingsStoreTest::batchIsStoredWholeOrNotAtAll() {
    CSettingsStore store(StorePath());
    QVERIFY(store.WriteProfileString(Laptop, QStringLiteral("Server"), QStringLiteral("old.org")));
    const QByteArray before = ReadBytes(StorePath());

    CSettingsBatch refused;
    // The first write is good in itself and the second is refused for the slash in its name, so
    // the unchanged bytes show that nothing is stored ahead of the check of the whole batch.
    refused.WriteProfileString(Laptop, QStringLiteral("Server"), QStringLiteral("new.org"));
    refused.WriteProfileInt(QStringLiteral("Configurations\\Bad/Name"), QStringLiteral("Port"), 1);
    QVERIFY(!store.Commit(refused));
    QCOMPARE(ReadBytes(StorePath()), before);

    CSettingsBatch batch;
    batch.WriteProfileString(Laptop, QStringLiteral("Server"), QStringLiteral("new.org"));
    batch.WriteProfileInt(Laptop, QStringLiteral("Port"), 993);
    batch.WriteProfileInt(QString(), QStringLiteral("Query Time"), 7);
    batch.WriteProfileInt(QStringLiteral("Configurations\\Desk"), QStringLiteral("Config"), 1);
    QVERIFY(store.Commit(batch));
    QVERIFY(store.Commit(CSettingsBatch())); // nothing to store is no failure
    CSettingsStore reread(StorePath());
    QCOMPARE(reread.GetProfileString(Laptop, QStringLiteral("Server")), QStringLiteral("new.org"));
    QCOMPARE(reread.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 993);
    QCOMPARE(reread.GetProfileInt(QString(), QStringLiteral("Query Time"), 0), 7);
    QCOMPARE(reread.EnumConfigurations(),
             (QStringList{QStringLiteral("Desk"), QStringLiteral("Laptop")}));

    // A deletion goes with the writes; deleting a configuration that is not there is no fault.
    CSettingsBatch deletion;
    deletion.DeleteConfiguration(QStringLiteral("Desk"));
    deletion.DeleteConfiguration(QStringLiteral("Missing"));
    // The write shares the commit with both deletions, so the missing configuration must not stop
    // it.
    deletion.WriteProfileInt(QString(), QStringLiteral("NumConfigs"), -1);
    QVERIFY(store.Commit(deletion));
    CSettingsStore afterDeletion(StorePath());
    QCOMPARE(afterDeletion.EnumConfigurations(), QStringList{QStringLiteral("Laptop")});
    QCOMPARE(afterDeletion.GetProfileInt(QString(), QStringLiteral("NumConfigs"), 0), -1);
    QCOMPARE(afterDeletion.GetProfileInt(Laptop, QStringLiteral("Port"), 0), 993);
}

// Every value of a hand-written file that a write did not name comes back as it was.
void SettingsStoreTest::writeChangesOnlyWhatItWasAsked() {
    // SoundFilename is a quoted string with a comma and Folders an unquoted list; written back
    // without care the two could take each other's form, which the comparison of QVariants below
    // would show.
    WriteBytes(StorePath(), "; written by hand\n"
                            "[General]\nMailClient=/usr/bin/mail client\nQuery%20Time=3\n"
                            "[Configurations]\nWork\\Server=imap.work.example\n"
                            "Work\\SoundFilename=\"a, b.wav\"\nWork\\Folders=a, b\n"
                            "Home\\Server=imap.home.example\nHome\\Port=993\n");
    // Reads the file through a new QSettings object at each call and keeps the values as QVariant,
    // so a list stays distinct from a string with commas.
    const auto valuesOf = [this] {
        QSettings settings(StorePath(), QSettings::IniFormat);
        QMap<QString, QVariant> values;
        for (const QString& key : settings.allKeys())
            values[key] = settings.value(key);
        return values;
    };
    QMap<QString, QVariant> expected = valuesOf();
    {
        CSettingsStore store(StorePath());
        QVERIFY(!store.IsDamaged());
        CSettingsBatch batch;
        batch.WriteProfileInt(QStringLiteral("Configurations\\Home"), QStringLiteral("Port"), 143);
        batch.WriteProfileString(QString(), QStringLiteral("DefaultConfiguration"),
                                 QStringLiteral("Home"));
        QVERIFY(store.Commit(batch));
    }
    // Numbers come back from an INI file as text, hence the string 143.
    expected[QStringLiteral("Configurations/Home/Port")] = QStringLiteral("143");
    expected[QStringLiteral("DefaultConfiguration")] = QStringLiteral("Home");
    expected[QStringLiteral("Configurations/.exists")] = QStringLiteral("1"); // the key outlives
                                                                              // its children
    QCOMPARE(valuesOf(), expected);
}

void SettingsStoreTest::leftoversOfKilledProcessesAreRemoved() {
    // A process that has ended supplies an id that no longer belongs to a running one. The id is
    // read before the wait for its end, because QProcess gives 0 once the process has finished.
    QProcess finished;
    finished.start(QStringLiteral("true"), {});
    QVERIFY(finished.waitForStarted(10000));
    const QByteArray gonePid = QByteArray::number(finished.processId());
    QVERIFY(finished.waitForFinished(10000));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath());
    const QString goneCopy = runtime + "/kerbo-settings-" + gonePid + "-AbC123";
    const QString liveCopy = runtime + "/kerbo-settings-" + QString::number(::getpid()) + "-AbC123";
    // These copies lie outside m_dir, so the one that the store leaves must be removed here, also
    // when a failed check returns early.
    const auto removeCopies = qScopeGuard([&] { QFile::remove(liveCopy); });
    for (const QString& copy : {goneCopy, goneCopy + ".lock", liveCopy})
        WriteBytes(copy, "Server=x\n");
    WriteBytes(StorePath(), "[Configurations]\nWork\\Server=x\n");
    for (const char* leftover : {".Ab12Cd", ".Ab12Cd.lock", ".Ab12Cd.Ef34Gh"})
        WriteBytes(StorePath() + leftover, "Server=x\n");
    // A lock as this process would leave it, held by the finished process instead.
    QByteArray lockContents;
    {
        // The real lock supplies the lines that follow the process id. It is read inside the
        // block, because the end of the block releases the lock and removes its file.
        QLockFile lock(StorePath() + ".lock");
        QVERIFY(lock.tryLock(0));
        lockContents = ReadBytes(StorePath() + ".lock");
    }
    // The first line of a lock file is the process id. Everything from the first line break on is
    // kept and the finished process's id put in front: with ids 100 and 200, 100 followed by the
    // rest becomes 200 followed by the same rest.
    WriteBytes(StorePath() + ".lock", gonePid + lockContents.mid(lockContents.indexOf('\n')));
    WriteBytes(StorePath() + ".bak", "kept\n"); // the user's own copy

    CSettingsStore store(StorePath());
    QCOMPARE(
        store.GetProfileString(QStringLiteral("Configurations\\Work"), QStringLiteral("Server")),
        QStringLiteral("x"));
    // Only the settings file and the user's .bak may remain, so a name that merely begins like the
    // settings file is not enough for removal.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("Kerbo.conf"), QStringLiteral("Kerbo.conf.bak")}));
    QVERIFY(!QFile::exists(goneCopy));
    QVERIFY(!QFile::exists(goneCopy + ".lock"));
    QVERIFY(QFile::exists(liveCopy)); // may be in use by this process
}

// Other programs that use QSettings for Kerbo's values find the same file.
void SettingsStoreTest::userStoreIsTheFileQSettingsUses() {
    // The object is asked for its path only; no value is read or written through it.
    const QSettings native(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvane"),
                           QStringLiteral("Kerbo"));
    QCOMPARE(CSettingsStore().FileName(), native.fileName());
}

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "test_settings_store.moc"
