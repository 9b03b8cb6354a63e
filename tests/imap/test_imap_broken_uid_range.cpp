// New mail from a server that finds nothing in "UID n:*" (GNU Mailutils' imap4d, whose other
// ways the scripted server plays too: an IDLE that reports nothing, a new UIDVALIDITY at each
// SELECT of an empty mailbox, no UIDPLUS). Every arrival is announced once, whether it came
// while connected, while idle, or while no connection was open.
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

ChaosOptions Mailutils() {
    ChaosOptions options;
    options.brokenUidStar = true;
    options.freshEmptyUidValidity = true;
    options.idleWithoutReports = true;
    return options;
}

QString Arrival(const CheckResult& result) {
    return QStringLiteral("new mail %1, new %2, unseen %3")
        .arg(result.NewMail)
        .arg(result.NewCount)
        .arg(result.UnseenCount);
}

} // namespace

class TestImapBrokenUidRange : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedImapServer> m_serverObject;
    std::unique_ptr<CImapSession> m_sessionObject;
    ScriptedImapServer& Server() { return *m_serverObject; }
    CImapSession& Session() { return *m_sessionObject; }

    void Open() {
        QCOMPARE(Connect(Session(), Server()), 0);
        LogIn(Session());
    }
    void Reconnect(quint32 uidValidity, quint32 uidNext) {
        // As the caller records them.
        Session().Disconnect();
        Session().SetUidBaseline(uidValidity, uidNext);
        Open();
    }
    // The searches for new mail sent so far, less "SEARCH UNSEEN UID ".
    QList<QByteArray> NewMailSearches() const {
        QList<QByteArray> searches;
        for (const QByteArray& command : m_serverObject->Received()) {
            const qsizetype at = command.indexOf("SEARCH UNSEEN UID ");
            if (at >= 0)
                searches.append(command.mid(at + 18));
        }
        return searches;
    }

private slots:
    void init() {
        m_serverObject = std::make_unique<ScriptedImapServer>();
        m_serverObject->ServeChaos(Mailutils());
        m_sessionObject = std::make_unique<CImapSession>();
    }
    void cleanup() {
        m_sessionObject.reset();
        m_serverObject.reset();
    }

    // One or two messages arrive while connected: announced at the next check, and not again.
    void arrivalsWhileConnected_data() {
        QTest::addColumn<int>("messages");
        QTest::newRow("one") << 1;
        QTest::newRow("two at once") << 2;
    }
    void arrivalsWhileConnected() {
        QFETCH(int, messages);
        Server().Deliver();
        Server().SetSeen(0);
        Open();
        QCOMPARE(Arrival(Check(Session())), "new mail 0, new 0, unseen 0");
        for (int i = 0; i < messages; ++i)
            Server().Deliver();
        const QString arrived = QStringLiteral("new mail 1, new %1, unseen %1").arg(messages);
        QCOMPARE(Arrival(Check(Session())), arrived);
        QCOMPARE(Arrival(Check(Session())), QString(arrived).replace("new mail 1", "new mail 0"));
        // The search asked "2:*" and found nothing; asked again with an explicit upper bound, as
        // from then on, it told the messages.
        QCOMPARE(NewMailSearches(),
                 (QList<QByteArray>{"2:*", "2:*", "2:4294967295", "2:4294967295"}));
        Server().Deliver();
        QCOMPARE(Arrival(Check(Session())).left(10), "new mail 1");
    }

    // The IDLE reports nothing of a delivery; the check that ends it still finds the mail.
    void idleReportsNothing() {
        Open();
        QCOMPARE(Arrival(Check(Session())), "new mail 0, new 0, unseen 0");
        QVERIFY(Session().SupportsIdle());
        QCoro::Task<IdleOutcome> idle = Session().Idle(2s);
        QTest::qWait(100);
        Server().Deliver();
        QCOMPARE(QCoro::waitFor(idle), IdleOutcome::Renew);
        QCOMPARE(Arrival(Check(Session())), "new mail 1, new 1, unseen 1");
    }

    // Mail that came while no connection was open, to a mailbox that held mail, or that was
    // empty and so had another UIDVALIDITY at every SELECT until mail came. The values the
    // caller records are those a check gives where it gives them; a session that connects
    // again goes on from its own. Where the mailbox was empty when selected and mail came
    // since, the UIDVALIDITY seen is not recorded, as the server replaces it: after a restart,
    // that mail is announced again with what came meanwhile, rather than nothing at all.
    void arrivalsWhileDisconnected_data() {
        QTest::addColumn<bool>("emptyBefore");
        QTest::addColumn<bool>("mailWhileConnected");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<QString>("arrival");
        QTest::newRow("mailbox with mail")
            << false << false << true << "new mail 1, new 1, unseen 1";
        QTest::newRow("empty mailbox") << true << false << true << "new mail 1, new 1, unseen 1";
        QTest::newRow("empty, then mail; connection down")
            << true << true << false << "new mail 1, new 1, unseen 2";
        QTest::newRow("empty, then mail; restarted")
            << true << true << true << "new mail 1, new 2, unseen 2";
    }
    void arrivalsWhileDisconnected() {
        QFETCH(bool, emptyBefore);
        QFETCH(bool, mailWhileConnected);
        QFETCH(bool, restarted);
        QFETCH(QString, arrival);
        if (!emptyBefore) {
            Server().Deliver();
            Server().SetSeen(0);
        }
        Open();
        QCOMPARE(Arrival(Check(Session())), "new mail 0, new 0, unseen 0");
        quint32 validity = Session().UidValidity();
        quint32 next = Session().UidNext();
        if (mailWhileConnected) {
            Server().Deliver();
            QCOMPARE(Arrival(Check(Session())), "new mail 1, new 1, unseen 1");
            if (Session().UidValidity() != 0) {
                validity = Session().UidValidity();
                next = Session().UidNext();
            }
        }
        Session().Disconnect();
        Server().Deliver();
        if (restarted) {
            m_sessionObject = std::make_unique<CImapSession>();
            Session().SetUidBaseline(validity, next);
        }
        Open();
        QCOMPARE(Arrival(Check(Session())), arrival);
        QCOMPARE(Arrival(Check(Session())), QString(arrival).replace("new mail 1", "new mail 0"));
    }

    // An unseen message from before the recorded values is no new mail, though mail came
    // since (read already): its UID, asked, shows it old, and the search is taken for sound.
    void oldUnseenMailIsNoArrival() {
        Server().Deliver();
        Open();
        QCOMPARE(Arrival(Check(Session())), "new mail 0, new 0, unseen 1");
        const quint32 validity = Session().UidValidity();
        const quint32 next = Session().UidNext();
        Server().Deliver();
        Server().SetSeen(1);
        Reconnect(validity, next);
        QCOMPARE(Arrival(Check(Session())), "new mail 0, new 0, unseen 1");
        QCOMPARE(NewMailSearches(), (QList<QByteArray>{"2:*", "2:*"}));
        const QList<QByteArray>& received = Server().Received();
        QCOMPARE(std::count_if(received.begin(), received.end(),
                               [](const QByteArray& command) { return command.contains("FETCH"); }),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestImapBrokenUidRange)
#include "test_imap_broken_uid_range.moc"
