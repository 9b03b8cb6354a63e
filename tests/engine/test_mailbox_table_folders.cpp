// A configuration of three folders against a scripted server without NOTIFY: the first
// selected, the others asked by STATUS at each poll, all on one connection; arrivals announced
// once each with their folder, a folder deleted and made again, names outside ASCII and with
// the delimiter of other servers.
#include "TableFixture.h"
#include "engine/FolderListing.h"
#include "tests/support/ScriptedImapServer.h"

#include <QElapsedTimer>

using namespace std::chrono_literals;

namespace {
const QByteArray Lists = "Lists";
const QByteArray Projects = "Projekte/&AMQ-rger"; // "Projekte/Ärger" on the wire
const QString ProjectsName = QStringLiteral("Projekte/Ärger");
const QString Dotted = QStringLiteral("Archiv.2026"); // Dovecot's delimiter, here a character

int Count(const ScriptedImapServer& server, const QByteArray& word) {
    int count = 0;
    for (const QByteArray& command : server.Received())
        count += command.split(' ').value(1) == word;
    return count;
}
} // namespace

class TestMailboxTableFolders : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedImapServer> m_server;
    std::unique_ptr<TableFixture> f;

    void AddConfig() {
        f->AddConfig(QStringLiteral("Work"), m_server->Port());
        QVERIFY(f->store.WriteProfileString(
            CSettingsStore::ConfigurationsPrefix + "Work", QStringLiteral("MoreMailBoxNames"),
            QStringList{"Lists", ProjectsName, Dotted}.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() {
        m_server = std::make_unique<ScriptedImapServer>();
        m_server->ServeChaos({});
        for (const QByteArray& folder : {Lists, Projects, Dotted.toUtf8()})
            m_server->AddFolder(folder);
        f = std::make_unique<TableFixture>();
    }
    void cleanup() {
        f.reset();
        m_server.reset();
    }

    void arrivalsInThreeFoldersOnOneConnection() {
        m_server->Deliver();
        m_server->DeliverTo(Lists);
        AddConfig();
        f->Start();
        QVERIFY(f->Poll());
        QVERIFY(f->user.announcements.isEmpty()); // what is there at first is not new
        QCOMPARE(f->table.Status(0).GetTotal(), 2);

        m_server->Deliver();
        m_server->DeliverTo(Lists);
        m_server->DeliverTo(Projects);
        m_server->DeliverTo(Projects);
        m_server->DeliverTo(Dotted.toUtf8(), true); // read already: no arrival
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces(), QStringList{"INBOX+; Lists 1; Projekte/Ärger 2"});
        const CMailboxStatus& status = f->table.Status(0);
        QCOMPARE(status.GetTotal(), 7);
        QCOMPARE(status.GetUnread(), 6);
        QVERIFY(status.HasNewMail());

        // Nothing new: nothing announced, the mail stays pending until it is acknowledged.
        QVERIFY(f->Poll());
        QCOMPARE(f->user.announcements.size(), 1);
        QVERIFY(f->table.ResetCounter(QStringLiteral("Work")));
        QVERIFY(!f->table.AnyNewMail());
        m_server->DeliverTo(Lists);
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces().last(), QStringLiteral("Lists 1"));
        QCOMPARE(f->table.NewestPendingMail()->folder, QStringLiteral("Lists"));

        QCOMPARE(m_server->Connections(), 1);
        QCOMPARE(Count(*m_server, "SELECT"), 1);
        QCOMPARE(Count(*m_server, "STATUS"), 4 * 3);
        QVERIFY(m_server->Received().contains(
            "a3 STATUS \"Projekte/&AMQ-rger\" (MESSAGES UIDNEXT UIDVALIDITY UNSEEN)"));
        QVERIFY(f->user.asked.isEmpty());
    }

    // A folder deleted is told once while the others go on; made again, mail delivered into
    // it is announced, what it held before is not.
    void folderDeletedAndMadeAgain() {
        AddConfig();
        f->Start();
        QVERIFY(f->Poll());
        m_server->DeleteFolder(Lists);
        m_server->DeliverTo(Projects);
        QVERIFY(f->Poll());
        QCOMPARE(f->user.asked, QStringList{"missing 0 Lists"});
        QCOMPARE(f->user.ArrivalPlaces(), QStringList{"Projekte/Ärger 1"});
        QVERIFY(f->Poll());
        QCOMPARE(f->user.asked.size(), 1);

        m_server->AddFolder(Lists);
        m_server->DeliverTo(Lists);
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces().last(), QStringLiteral("Lists 1"));
        QVERIFY(f->Poll());
        QCOMPARE(f->user.announcements.size(), 2);
        QCOMPARE(f->user.asked.size(), 1);
        QCOMPARE(m_server->Connections(), 1);
    }

    // Without NOTIFY the connection waits in IDLE on the first folder: mail there is announced
    // at once, and the check it brings asks the further folders too; mail in those waits for
    // the next poll.
    void idleOnTheFirstFolderStatusOfTheOthers() {
        ChaosOptions options;
        options.idle = true;
        m_server = std::make_unique<ScriptedImapServer>();
        m_server->ServeChaos(options);
        for (const QByteArray& folder : {Lists, Projects, Dotted.toUtf8()})
            m_server->AddFolder(folder);
        f->AddConfig(QStringLiteral("Work"), m_server->Port(), "kerbo", "secret", 3, 1);
        QVERIFY(f->store.WriteProfileString(CSettingsStore::ConfigurationsPrefix + "Work",
                                            QStringLiteral("MoreMailBoxNames"), "Lists"));
        f->Start();
        QVERIFY(f->Poll());
        QTRY_VERIFY(f->table.Slot(0).IsIdling());
        m_server->DeliverTo(Lists);
        m_server->Deliver();
        QTRY_COMPARE(f->user.ArrivalPlaces(), QStringList{"INBOX+; Lists 1"});
        QTRY_VERIFY(f->table.Slot(0).IsIdling());
        m_server->DeliverTo(Lists);
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces().last(), QStringLiteral("Lists 1"));
        QCOMPARE(m_server->Connections(), 1);
    }

    // What each folder held at the last check is recorded: mail that arrives while Kerbo is
    // away is announced at the next start, per folder, and nothing else.
    void arrivalsWhileAwayAnnouncedAtTheNextStart() {
        AddConfig();
        f->Start();
        QVERIFY(f->Poll());
        const QString section = CSettingsStore::ConfigurationsPrefix + "Work";
        QTRY_VERIFY(f->store.GetProfileString(section, "MoreMailBoxUids").contains("Lists"));
        QFile file(f->store.FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray settings = file.readAll();
        f.reset();

        m_server->DeliverTo(Projects);
        m_server->DeliverTo(Lists, true);
        f = std::make_unique<TableFixture>();
        QFile again(f->store.FileName());
        QVERIFY(again.open(QIODevice::WriteOnly) && again.write(settings) == settings.size());
        again.close();
        f->Start();
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces(), QStringList{"Projekte/Ärger 1"});
        QCOMPARE(m_server->Connections(), 2);
    }

    // The folder picker's listing: on a connection of its own, names decoded with the
    // server's delimiter; a server that says nothing ends it at its time limit.
    void listingOnAConnectionOfItsOwn() {
        f->AddConfig(QStringLiteral("Work"), m_server->Port());
        CMailConfig config;
        config.Section = CSettingsStore::ConfigurationsPrefix + "Work";
        ReadMailConfig(f->store, config);
        const CFolderListing listing = QCoro::waitFor(ListAccountFolders(f->store, config, 10s));
        QVERIFY(listing.folders);
        QStringList names;
        for (const ImapFolder& folder : *listing.folders)
            names << folder.name + QLatin1Char(' ') + folder.delimiter;
        QCOMPARE(names, (QStringList{"INBOX /", "Archiv.2026 /", "Lists /", "Projekte/Ärger /"}));
        QCOMPARE(m_server->Connections(), 1);
        QVERIFY(m_server->Received().last().endsWith(" LOGOUT"));

        ScriptedImapServer silent; // accepts, and never greets
        config.Port = silent.Port();
        QElapsedTimer elapsed;
        elapsed.start();
        const CFolderListing late = QCoro::waitFor(ListAccountFolders(f->store, config, 300ms));
        QVERIFY(elapsed.elapsed() < 5000);
        QVERIFY(!late.folders);
        QCOMPARE(late.error, SessionError::Timeout);
        QCOMPARE(late.errorText, QStringLiteral("The server did not answer in time"));
    }
};

QTEST_GUILESS_MAIN(TestMailboxTableFolders)
#include "test_mailbox_table_folders.moc"
