// The session against a private Dovecot: new mail found by UID while another client holds
// \Recent, the baseline from an earlier run, IDLE, and cheap polls that agree with full ones.
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/RawImapClient.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

using namespace std::chrono_literals;

// Compares what CImapSession reports with the real state of mailboxes on a Dovecot that the
// fixture starts once for the whole run. A test opens one or more sessions for its own user, takes
// a first check as the starting point, changes the mailbox by delivery, flags or expunge, and
// checks again. That first check matters: with no recorded baseline it decides which UIDs count as
// new from then on. The counts are compared as one line of text, and the members of a set as a
// string of zeros and ones.
class TestImapPushDovecot : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;

    bool Deliver(const QString& user, const QString& subject = "hello") {
        return m_dovecot->Deliver(user, DovecotFixture::Message(subject));
    }

private slots:
    // Mailboxes keep their messages between tests, so each test has a user to itself, and the test
    // with earlier runs has one for each data row. A new test needs its own name in this list, or
    // its totals and UIDs depend on what ran before it.
    void initTestCase() {
        QList<DovecotFixture::User> users;
        for (const char* name : {"recent", "trap", "earlier1", "earlier2", "earlier3", "idle",
                                 "renew", "expunge", "paths", "woken"})
            users.append(DovecotFixture::User{name, "secret"});
        m_dovecot = std::make_unique<DovecotFixture>(users);
        // A failure in initTestCase makes Qt Test leave out the test functions, so a Dovecot that
        // does not start gives one message with its error text instead of a failure in each test.
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void cleanupTestCase() { m_dovecot.reset(); }

    // The user's own mail client has the mailbox open and takes \Recent for every arrival.
    void newMailFoundThoughAnotherClientTookRecent() {
        auto session = DovecotSession(*m_dovecot, "recent");
        QVERIFY(session);
        // Checked while the mailbox is empty, so the baseline is set before the delivery below and
        // that message counts as new.
        QCOMPARE(Check(*session).TotalCount, 0);
        RawImapClient other;
        QVERIFY(other.Open(m_dovecot->ImapPort()));
        QVERIFY(other.Login("recent", "secret"));
        // SELECT rather than EXAMINE, since EXAMINE would leave \Recent for the next client.
        QVERIFY(RawImapClient::IsOk(other.Command("SELECT INBOX")));

        QVERIFY(Deliver("recent"));
        // This reply proves that the other client took \Recent before the session looks. Without
        // it the test could pass with the flag still free.
        QVERIFY(other.Command("NOOP").contains("* 1 RECENT"));
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 1, new 1, unseen 1"));
        // The total is -1 because no new message count arrived since the last check, not because
        // the mailbox is empty. The message stays in the new set, but it was announced already.
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total -1, new 1, unseen 1"));

        // Read and marked unread again in the other client: no second announcement.
        QVERIFY(RawImapClient::IsOk(other.Command("STORE 1 +FLAGS (\\Seen)")));
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total -1, new 0, unseen 0"));
        // The UID is above the baseline, so the message returns to the new set and the count goes
        // from 0 to 1. A rising count alone must not set the new mail field.
        QVERIFY(RawImapClient::IsOk(other.Command("STORE 1 -FLAGS (\\Seen)")));
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total -1, new 1, unseen 1"));
    }

    // "SEARCH UNSEEN UID 3:*" answers 2 here: the last message, UID 2, below the baseline.
    void unseenLastMessageBelowTheBaselineIsNotNew() {
        // Both messages arrive before the session exists and get UIDs 1 and 2, so the first check
        // finds UIDNEXT 3 and makes that the baseline. In IMAP a range may run either way and * is
        // the highest UID in use, which turns 3:* into 2:3.
        QVERIFY(Deliver("trap", "one"));
        QVERIFY(Deliver("trap", "two"));
        auto session = DovecotSession(*m_dovecot, "trap");
        QVERIFY(session);
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total 2, new 0, unseen 2"));
        QCOMPARE(session->UidBaseline(), 3u);
        QVERIFY(Deliver("trap", "three"));
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 3, new 1, unseen 3"));
        // The string starts at element 0, which no message uses, so the 1 in fourth place is
        // message 3.
        QCOMPARE(Elements(session->GetNewMessages()), QStringLiteral("0 0 0 1"));
        QCOMPARE(session->UidNext(), 4u);
    }

    void mailFromBetweenRunsAtTheFirstCheck_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("recorded"); // 0 nothing, 1 as recorded, 2 another UIDVALIDITY
        QTest::addColumn<QString>("result");
        // The baseline is 2, recorded when one message was there. UIDs 2 and 3 arrived afterwards,
        // hence two new of three.
        QTest::newRow("recorded") << "earlier1" << 1
                                  << "new mail 1, deleted 0, total 3, new 2, unseen 3";
        // With nothing recorded the first check takes UIDNEXT, here 4, as the baseline, and all
        // three messages count as old.
        QTest::newRow("nothing recorded")
            << "earlier2" << 0 << "new mail 0, deleted 0, total 3, new 0, unseen 3";
        // UIDs mean nothing under another UIDVALIDITY, so the recorded baseline has to be dropped
        // and the result equals that of the row above.
        QTest::newRow("UIDVALIDITY changed")
            << "earlier3" << 2 << "new mail 0, deleted 0, total 3, new 0, unseen 3";
    }
    void mailFromBetweenRunsAtTheFirstCheck() {
        QFETCH(QString, user);
        QFETCH(int, recorded);
        QFETCH(QString, result);
        QVERIFY(Deliver(user, "before"));
        quint32 uidValidity = 0;
        quint32 uidNext = 0;
        {
            // The block ends this session before the next two deliveries, so it cannot see them,
            // just as a program that has been closed would not.
            auto earlierRun = DovecotSession(*m_dovecot, user);
            QVERIFY(earlierRun);
            QCOMPARE(Check(*earlierRun).NewMail, 0);
            uidValidity = earlierRun->UidValidity();
            uidNext = earlierRun->UidNext();
        }
        QCOMPARE(uidNext, 2u);
        QVERIFY(Deliver(user, "meanwhile 1"));
        QVERIFY(Deliver(user, "meanwhile 2"));
        auto session = DovecotSession(*m_dovecot, user);
        QVERIFY(session);
        // The baseline is set before the first check, which is where it is compared with the
        // mailbox's UIDVALIDITY. Adding 1 gives a value that cannot match.
        if (recorded != 0)
            session->SetUidBaseline(uidValidity + (recorded == 2 ? 1 : 0), uidNext);
        QCOMPARE(Describe(Check(*session)), result);
        QCOMPARE(session->UidNext(), 4u);
    }

    void deliveryEndsIdle() {
        auto session = DovecotSession(*m_dovecot, "idle");
        QVERIFY(session);
        QVERIFY(session->SupportsIdle());
        // IDLE reports on the selected mailbox, and it is the check that selects it.
        QCOMPARE(Check(*session).TotalCount, 0);
        // The spy is made before Idle is called so that the signal cannot be missed. Delivering
        // after the signal means the message arrives while the server is in IDLE, which is the
        // case under test.
        QSignalSpy started(session.get(), &CImapSession::idleStarted);
        QCoro::Task<IdleOutcome> idle = session->Idle(30s);
        QVERIFY(started.wait(5000));
        QVERIFY(Deliver("idle"));
        QCOMPARE(QCoro::waitFor(idle), IdleOutcome::MailboxChanged);
        // The end of IDLE tells that something changed but counts nothing; the numbers come from
        // the check that follows.
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 1, new 1, unseen 1"));
    }

    void idleRenewedAndStopped() {
        auto session = DovecotSession(*m_dovecot, "renew");
        QVERIFY(session);
        QVERIFY(Deliver("renew"));
        QCOMPARE(Check(*session).TotalCount, 1);
        // Nothing happens within 100 ms, so the time runs out and the caller is told to start IDLE
        // again. The connection is kept.
        QCOMPARE(QCoro::waitFor(session->Idle(100ms)), IdleOutcome::Renew);

        QSignalSpy started(session.get(), &CImapSession::idleStarted);
        QCoro::Task<IdleOutcome> stopped = session->Idle(30s);
        QVERIFY(started.wait(5000));
        session->StopIdle();
        QCOMPARE(QCoro::waitFor(stopped), IdleOutcome::Stopped);

        QCoro::Task<IdleOutcome> beforeCheck = session->Idle(30s);
        // The spy still holds the signal of the IDLE before, but wait returns true for a further
        // one, so this is the start of the new IDLE.
        QVERIFY(started.wait(5000));
        QVERIFY(Deliver("renew"));
        // The check ends the IDLE itself; whether the IDLE saw the delivery first does not matter.
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 2, new 1, unseen 2"));
        // The check has ended the IDLE, yet the task still has to be waited for to get its outcome
        // and to finish before the session goes away.
        const IdleOutcome outcome = QCoro::waitFor(beforeCheck);
        QVERIFY(outcome == IdleOutcome::Stopped || outcome == IdleOutcome::MailboxChanged);
        QVERIFY(session->IsConnected());
    }

    void expungeDuringIdleRenumbersTheSets() {
        auto session = DovecotSession(*m_dovecot, "expunge");
        QVERIFY(session);
        QCOMPARE(Check(*session).TotalCount, 0);
        for (const char* subject : {"one", "two", "three"})
            QVERIFY(Deliver("expunge", subject));
        QCOMPARE(Check(*session).NewCount, 3);
        // All three messages are now in both the new and the acknowledged set, so the expunge has
        // to renumber both.
        session->AcknowledgeMessages(session->GetNewMessages());

        QSignalSpy started(session.get(), &CImapSession::idleStarted);
        QCoro::Task<IdleOutcome> idle = session->Idle(30s);
        QVERIFY(started.wait(5000));
        QVERIFY(m_dovecot->Expunge("expunge", "INBOX", "2"));
        QCOMPARE(QCoro::waitFor(idle), IdleOutcome::MailboxChanged);
        // Message 3 has become message 2. A session that did not renumber its sets would keep a
        // number 3 that no longer exists, or take the moved message for new mail.
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total 2, new 2, unseen 2"));
        QCOMPARE(Elements(session->GetNewMessages()), QStringLiteral("0 1 1"));
        QVERIFY(session->GetNewMessages().IsEqual(session->GetAcknowledgedMessages()));
    }

    // The checks after IDLE wakes, whose searches go out with the NOOP, with ESEARCH and
    // CONDSTORE and without them, find what a check of a session that only polls finds.
    void checksAfterWakesAgreeWithPolls() {
        auto esearch = DovecotSession(*m_dovecot, "woken");
        auto plain = DovecotSession(*m_dovecot, "woken");
        auto polled = DovecotSession(*m_dovecot, "woken");
        QVERIFY(esearch && plain && polled);
        // If the server did not offer ESEARCH, both woken sessions would take the same path and
        // their agreement would show nothing.
        QVERIFY(esearch->Capabilities().contains("ESEARCH"));
        plain->SetUseExtensions(false);
        polled->SetUseExtensions(false);
        const QList<CImapSession*> woken{esearch.get(), plain.get()};
        for (CImapSession* session : {esearch.get(), plain.get(), polled.get()})
            QCOMPARE(Check(*session).TotalCount, 0);

        // The changes build on one another, so their order matters: message 2 is marked deleted,
        // then expunged, and the last arrival takes the number 2 again.
        const QList<std::pair<const char*, std::function<bool()>>> changes{
            {"arrivals", [this] { return Deliver("woken", "1") && Deliver("woken", "2"); }},
            {"seen", [this] { return m_dovecot->AddFlags("woken", "INBOX", "\\Seen", "1"); }},
            {"deleted", [this] { return m_dovecot->AddFlags("woken", "INBOX", "\\Deleted", "2"); }},
            {"expunge", [this] { return m_dovecot->Expunge("woken", "INBOX", "2"); }},
            {"arrival", [this] { return Deliver("woken", "3"); }},
        };
        for (const auto& [change, make] : changes) {
            std::vector<QCoro::Task<IdleOutcome>> idles;
            // Both sessions must be in IDLE before the change is made, since the loop below
            // expects each to wake with MailboxChanged.
            for (CImapSession* session : woken) {
                QSignalSpy started(session, &CImapSession::idleStarted);
                idles.push_back(session->Idle(30s));
                QVERIFY(started.wait(5000));
            }
            QVERIFY2(make(), qPrintable(m_dovecot->Error()));
            const QString expected = Describe(Check(*polled));
            for (qsizetype i = 0; i < woken.size(); ++i) {
                // Waiting for the wake comes before the check, because a check started earlier
                // would end the IDLE itself and could turn the outcome into Stopped.
                QCOMPARE(QCoro::waitFor(idles[size_t(i)]), IdleOutcome::MailboxChanged);
                const QString result = Describe(Check(*woken[i]));
                QVERIFY2(result == expected,
                         qPrintable(QStringLiteral("%1: %2 / %3").arg(change, result, expected)));
                QCOMPARE(Elements(woken[i]->GetNewMessages()), Elements(polled->GetNewMessages()));
            }
        }
    }

    // A session with ESEARCH and CONDSTORE and one without them see the same mailbox alike
    // after every kind of change; with nothing changed, the first receives a NOOP's reply only.
    void cheapAndFullChecksAgree() {
        auto cheap = DovecotSession(*m_dovecot, "paths");
        auto full = DovecotSession(*m_dovecot, "paths");
        QVERIFY(cheap && full);
        QVERIFY(cheap->Capabilities().contains("CONDSTORE"));
        QVERIFY(cheap->Capabilities().contains("ESEARCH"));
        full->SetUseExtensions(false);

        // The name is more than a label, since the byte counts are tested just for the changes
        // called "nothing". The first check has another name although it changes nothing, because
        // it has to open the mailbox and costs more.
        const QList<std::pair<const char*, std::function<bool()>>> changes{
            {"first check", [] { return true; }},
            {"nothing", [] { return true; }},
            {"arrivals",
             [this] {
                 return Deliver("paths", "1") && Deliver("paths", "2") && Deliver("paths", "3");
             }},
            {"nothing", [] { return true; }},
            {"seen", [this] { return m_dovecot->AddFlags("paths", "INBOX", "\\Seen", "1"); }},
            {"deleted", [this] { return m_dovecot->AddFlags("paths", "INBOX", "\\Deleted", "2"); }},
            {"nothing", [] { return true; }},
            {"expunge", [this] { return m_dovecot->Expunge("paths", "INBOX", "2"); }},
            {"unseen again",
             [this] { return m_dovecot->RemoveFlags("paths", "INBOX", "\\Seen", "1"); }},
            {"arrival", [this] { return Deliver("paths", "4"); }},
            {"nothing", [] { return true; }},
        };
        for (const auto& [change, make] : changes) {
            QVERIFY2(make(), qPrintable(m_dovecot->Error()));
            // The counters run over the whole connection, so the cost of one check is the
            // difference between before and after.
            const quint64 cheapBefore = cheap->BytesReceived();
            const quint64 fullBefore = full->BytesReceived();
            const QString cheapResult = Describe(Check(*cheap));
            const QString fullResult = Describe(Check(*full));
            QVERIFY2(
                cheapResult == fullResult,
                qPrintable(QStringLiteral("%1: %2 / %3").arg(change, cheapResult, fullResult)));
            QCOMPARE(Elements(cheap->GetNewMessages()), Elements(full->GetNewMessages()));
            if (qstrcmp(change, "nothing") == 0) {
                const quint64 cheapBytes = cheap->BytesReceived() - cheapBefore;
                QVERIFY2(cheapBytes < 100, qPrintable(QString::number(cheapBytes)));
                // The session without extensions gets search replies even when nothing changed.
                // This also shows that SetUseExtensions made a difference and that two different
                // paths were compared.
                QVERIFY(full->BytesReceived() - fullBefore > cheapBytes);
            }
        }
    }
};

// The guiless main provides the event loop that the sockets, the coroutines and QSignalSpy::wait
// depend on, without needing a display.
QTEST_GUILESS_MAIN(TestImapPushDovecot)
#include "test_imap_push_dovecot.moc"
