// Further folders against the private Dovecot, which offers NOTIFY: their news on the one
// connection while it waits in IDLE on the selected mailbox, a folder deleted and made again, a
// name outside ASCII, and the list of folders with names in modified UTF-7 and Dovecot's "." as
// delimiter.
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/DovecotFixture.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

class TestImapFoldersDovecot : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;

    bool CreateFolder(const QString& user, const QString& name) {
        return m_dovecot->Doveadm({"mailbox", "create", "-u", user, name});
    }
    // Waits in IDLE until the server tells of a change, then checks; the folders' news.
    QList<FolderStatus> NewsAfterIdle(CImapSession& session) {
        if (QCoro::waitFor(session.Idle(10s)) != IdleOutcome::MailboxChanged)
            return {};
        if (Check(session).Disconnected)
            return {};
        return session.TakeFolderStatuses();
    }
    static const FolderStatus* Find(const QList<FolderStatus>& news, const QString& name) {
        for (const FolderStatus& status : news) {
            if (status.name == name)
                return &status;
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{"notify", "secret"}, {"list", "secret"}});
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void cleanupTestCase() { m_dovecot.reset(); }

    void notifyWhileIdle() {
        QVERIFY(CreateFolder("notify", "Lists"));
        QVERIFY(CreateFolder("notify", "Projekte.Ärger"));
        auto session = DovecotSession(*m_dovecot, "notify");
        QVERIFY(session);
        session->WatchFolders({"Lists", "Projekte.Ärger", "Gone"});
        QVERIFY(!Check(*session).Disconnected);
        QVERIFY(session->NotifiesFolders());
        const QList<FolderStatus> first = session->TakeFolderStatuses();
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[0].name, QStringLiteral("Lists"));
        QCOMPARE(first[0].uidNext, 1u);
        QCOMPARE(first[1].name, QStringLiteral("Projekte.Ärger"));
        QCOMPARE(first[1].unseen, 0u);
        QVERIFY(first[2].missing);
        const quint32 validity = first[0].uidValidity.value_or(0);
        QVERIFY(validity != 0);

        // Mail into a further folder ends the IDLE on the INBOX and is told with its count.
        QVERIFY(m_dovecot->Deliver("notify", DovecotFixture::Message("list mail"), "Lists"));
        QList<FolderStatus> news = NewsAfterIdle(*session);
        QVERIFY(Find(news, "Lists"));
        QCOMPARE(Find(news, "Lists")->uidNext, 2u);
        QCOMPARE(Find(news, "Lists")->unseen, 1u);

        // Dovecot's NOTIFY matches no name outside ASCII: STATUS asks of that folder at each
        // check.
        QVERIFY(m_dovecot->Deliver("notify", DovecotFixture::Message("ärger"), "Projekte.Ärger"));
        QVERIFY(!Check(*session).Disconnected);
        news = session->TakeFolderStatuses();
        QVERIFY(Find(news, "Projekte.Ärger"));
        QCOMPARE(Find(news, "Projekte.Ärger")->unseen, 1u);
        QVERIFY(Find(news, "Gone") && Find(news, "Gone")->missing);

        // Deleted, then made again: missing, then back with another UIDVALIDITY.
        QVERIFY(m_dovecot->Doveadm({"mailbox", "delete", "-u", "notify", "Lists"}));
        news = NewsAfterIdle(*session);
        QVERIFY(Find(news, "Lists") && Find(news, "Lists")->missing);
        QVERIFY(CreateFolder("notify", "Lists"));
        news = NewsAfterIdle(*session);
        QVERIFY(Find(news, "Lists") && !Find(news, "Lists")->missing);
        QCOMPARE(Find(news, "Lists")->uidNext, 1u);
        QVERIFY(Find(news, "Lists")->uidValidity != validity);
        QVERIFY(session->IsConnected());
    }

    void listFolders() {
        for (const char* name : {"Lists", "Projekte.Ärger", "Junk", "Mit Leerzeichen"})
            QVERIFY(CreateFolder("list", QString::fromUtf8(name)));
        QVERIFY(m_dovecot->Deliver("list", DovecotFixture::Message("m"), "Projekte.Ärger"));
        auto session = DovecotSession(*m_dovecot, "list");
        QVERIFY(session);
        const std::optional<QList<ImapFolder>> folders = QCoro::waitFor(session->ListFolders());
        QVERIFY(folders);
        QStringList names;
        for (const ImapFolder& folder : *folders) {
            QCOMPARE(folder.delimiter, QLatin1Char('.'));
            names << folder.name + (folder.selectable ? "" : " noselect") +
                         (folder.setAside ? " aside" : "");
            if (folder.name == QStringLiteral("Projekte.Ärger"))
                QCOMPARE(folder.unseen, 1u);
        }
        names.sort();
        QCOMPARE(names, (QStringList{"INBOX", "Junk aside", "Lists", "Mit Leerzeichen",
                                     "Projekte noselect", "Projekte.Ärger"}));
    }
};

QTEST_MAIN(TestImapFoldersDovecot)
#include "test_imap_folders_dovecot.moc"
