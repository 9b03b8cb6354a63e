// The stored "Write a protocol log": while it is on, the window keeps the log in Kerbo's data
// folder open; a file the log cannot use is reported once; a log named on the command line
// stands for the whole run.
#include "app/ProtocolLogChoice.h"
#include "imap/ProtocolLog.h"
#include "tests/support/window/KerboFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString DataFolder() {
    return QFileInfo(ProtocolLog::DefaultFileName()).path();
}

// The permissions of the file for its owner, group and others (not those for whoever asks).
QFile::Permissions ModeOf(const QString& path) {
    constexpr QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    return QFileInfo(path).permissions() & ~user;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestProtocolLogSetting : public QObject {
    Q_OBJECT

    std::unique_ptr<KerboFixture> k;

    CNotifierDlg& Open(int protocolLog) {
        k = std::make_unique<KerboFixture>();
        if (!k->store->CreateConfigurationsKey())
            qFatal("cannot create the Configurations key");
        k->SetApp(QStringLiteral("ProtocolLog"), protocolLog);
        return k->Open();
    }
    // The setting as the options store it, and the window reading the settings again.
    void Store(int protocolLog) {
        k->SetApp(QStringLiteral("ProtocolLog"), protocolLog);
        k->dlg->LoadConfigurations();
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() { QDir(DataFolder()).removeRecursively(); }
    void cleanup() {
        k.reset();
        ProtocolLog::Close();
    }

    void followsTheStoredSetting() {
        const QString log = ProtocolLog::DefaultFileName();
        Open(1);
        QVERIFY(ProtocolLog::IsOpen());
        QCOMPARE(ProtocolLog::FileName(), log);
        QCOMPARE(ModeOf(log), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(ModeOf(DataFolder()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        Store(0);
        QVERIFY(!ProtocolLog::IsOpen());
        Store(1);
        QVERIFY(ProtocolLog::IsOpen());
        Store(0);
        const QList<QByteArray> lines = ReadAll(log).trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        for (int i : {0, 2})
            QVERIFY(lines[i].endsWith("[Kerbo] -- Kerbo " KERBO_VERSION
                                      " begins writing its protocol log"));
        for (int i : {1, 3})
            QVERIFY(lines[i].endsWith("[Kerbo] -- the protocol log ends here"));
    }

    void reportsAFileItCannotUseOnce() {
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(QFile::link(QDir::temp().filePath(QStringLiteral("elsewhere")),
                            ProtocolLog::DefaultFileName()));
        Open(1);
        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QVERIFY2(box->text().contains(ProtocolLog::DefaultFileName()), qPrintable(box->text()));
        QVERIFY(box->text().contains(QStringLiteral("symbolic link")));
        KerboFixture::Answer(box, QMessageBox::Ok);
        QVERIFY(!ProtocolLog::IsOpen());

        k->SetApp(QStringLiteral("Query Time"), 7); // any other change: no second message
        k->dlg->LoadConfigurations();
        QVERIFY(!KerboFixture::WaitForMessageBox(300));
    }

    // Last: the command line's choice holds for the rest of the process.
    void commandLineFileStands() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("named.log"));
        QCOMPARE(StartCommandLineProtocolLog(file), QString());
        Open(0);
        QVERIFY(ProtocolLog::IsOpen());
        Store(1);
        QCOMPARE(ProtocolLog::FileName(), file);
        QVERIFY(!QFileInfo::exists(ProtocolLog::DefaultFileName()));
        ProtocolLog::Close();
    }
};

QTEST_MAIN(TestProtocolLogSetting)
#include "test_protocol_log_setting.moc"
