// The demo: its private server answers the main window with the demo's own settings, a
// first message is announced by the first poll, and ending the demo leaves nothing behind.
#include "app/Demo.h"
#include "imap/ImapTls.h"
#include "tests/support/window/KerboFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Whether the process runs; one that has ended but was not yet reaped does not.
bool ProcessRuns(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}
} // namespace

class TestDemo : public QObject {
    Q_OBJECT

private slots:
    // The demo needs no key of the user's: it leaves the keyring and the data folder alone.
    void announcesItsFirstMessageAndCleansUp() {
        const QString keyFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Orvane");
        QDir(keyFolder).removeRecursively();
        auto demo = std::make_unique<CDemo>();
        QVERIFY2(demo->Start(), qPrintable(demo->Error()));
        const QString directory = demo->Directory();
        QFile pidFile(directory + QStringLiteral("/server/run/master.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 serverPid = pidFile.readAll().trimmed().toLongLong();
        QVERIFY(ProcessRuns(serverPid));

        const std::optional<QStringList> names = demo->Store().EnumConfigurations();
        QCOMPARE(names, std::optional<QStringList>(QStringList{"Demo"}));
        {
            KerboFixture k;
            k.watched = &demo->Store();
            CNotifierDlg& dlg = k.Open();
            QVERIFY(k.WaitForPoll(15000));
            QVERIFY(dlg.Status(0).IsLoggedIn());
            QVERIFY(ExtraCaCertificates().isEmpty()); // its certificate is trusted as it is
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
            QCOMPARE(dlg.Status(0).GetTotal(), 1);
            QCOMPARE(dlg.TimerInterval(TimerId::Poll), 60000);
            QCOMPARE(k.desktop->Take(), (QStringList{"flash on", "flash off"}));
            dlg.OnExit();
        }
        QCOMPARE(ActiveKeyBackend(), KeyBackend::Automatic); // no key was looked up
        QVERIFY(!QFileInfo::exists(keyFolder));
        demo.reset();
        QVERIFY(!QDir(directory).exists());
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessRuns(serverPid), 5000);
    }
};

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
