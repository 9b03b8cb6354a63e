// The session against a private Dovecot: logging in, the mailbox state as mail arrives and
// changes, and the encryption a real server offers.
#include "imap/ImapSession.h"
#include "imap/ImapTls.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/DovecotFixture.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

// Lets Encryption serve as a column in encryption_data and be read back by QFETCH.
Q_DECLARE_METATYPE(Encryption)

namespace {

// The value is pa"ss\word: the double quote and the backslash are the two characters that need a
// backslash before them in an IMAP quoted string.
const QString quotingPassword = QStringLiteral("pa\"ss\\word");
const QString mailboxWithSpaceAndAccents = QStringLiteral("Boîte reçue");

} // namespace

// One Dovecot serves all tests but the last, which starts its own to stop it. Tests that count
// messages each have a user to themselves, so mail delivered in one doesn't shift the totals
// expected in another, whatever the order they run in. A new test that delivers mail needs its own
// user in initTestCase.
class TestImapDovecot : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;

    // Callers verify the pointer before they use the session.
    std::unique_ptr<CImapSession> LoggedIn(const QString& user) {
        return DovecotSession(*m_dovecot, user);
    }

private slots:
    void initTestCase() {
        m_dovecot = std::make_unique<DovecotFixture>(QList<DovecotFixture::User>{
            {"joe", "secret"},
            {"quote", quotingPassword},
            {"boxes", "secret"},
            {"arrivals", "secret"},
            {"flags", "secret"},
            {"tls", "secret"},
            {"marks", "secret"},
        });
        // When this fails, QtTest skips the test functions, so none of them runs without a server.
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        // Sessions read this once, when the first of them connects.
        qputenv("KERBO_EXTRA_CA_FILE", QFile::encodeName(m_dovecot->CaFile()));
    }
    void cleanupTestCase() { m_dovecot.reset(); }

    void login_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << "joe"
                                        << "secret" << int(StatusOk);
        // Differs from the right password only in the case of its first letter.
        QTest::newRow("wrong password") << "joe"
                                        << "Secret" << int(StatusNo);
        QTest::newRow("password with a double quote and a backslash")
            << "quote" << quotingPassword << int(StatusOk);
    }
    void login() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        CImapSession session;
        QCOMPARE(QCoro::waitFor(session.Connect("127.0.0.1", m_dovecot->ImapPort(),
                                                {Encryption::StartTls, {}})),
                 0);
        QCoro::waitFor(session.Login(user, password));
        QCOMPARE(session.GetStatus(), status);
        QCOMPARE(session.IsAuthenticated(), status == StatusOk);
        // A check needs a login: after a refused one it reports Disconnected, although the
        // connection itself was made.
        QCOMPARE(Check(session).Disconnected, status != StatusOk);
    }

    void selectMailboxes_data() {
        QTest::addColumn<QString>("mailbox");
        QTest::newRow("INBOX") << "INBOX";
        QTest::newRow("space and non-ASCII letters") << mailboxWithSpaceAndAccents;
    }
    void selectMailboxes() {
        QFETCH(QString, mailbox);
        // Both rows use the same user but different mailboxes, so each mailbox holds exactly one
        // message when it is checked.
        QVERIFY2(m_dovecot->Deliver("boxes", DovecotFixture::Message(mailbox), mailbox),
                 qPrintable(m_dovecot->Error()));
        auto session = LoggedIn("boxes");
        QVERIFY(session);
        // Mail that was there before the mailbox was first selected is not new.
        QCOMPARE(Describe(Check(*session, mailbox)),
                 QStringLiteral("new mail 0, deleted 0, total 1, new 0, unseen 1"));
        QVERIFY(session->UidValidity() != 0);
        // The only message in a fresh mailbox has UID 1, so the next one is 2.
        QCOMPARE(session->UidNext(), 2u);
    }

    void newMailSeenOnTheNextCheck() {
        auto session = LoggedIn("arrivals");
        QVERIFY(session);
        // The first check sets the base line; whatever arrives afterwards counts as new.
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total 0, new 0, unseen 0"));
        QVERIFY(m_dovecot->Deliver("arrivals", DovecotFixture::Message("first")));
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 1, new 1, unseen 1"));
        // With nothing delivered since, new mail falls back to 0 and the total is -1 rather than
        // 1, while the new and unseen counts stay. An arrival is thus announced once, but remains
        // counted.
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total -1, new 1, unseen 1"));
        QVERIFY(m_dovecot->Deliver("arrivals", DovecotFixture::Message("second")));
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 2, new 2, unseen 2"));
    }

    void flagChangesAndExpunges() {
        auto session = LoggedIn("flags");
        QVERIFY(session);
        QCOMPARE(Check(*session).TotalCount, 0);
        for (const char* subject : {"one", "two", "three"})
            QVERIFY(m_dovecot->Deliver("flags", DovecotFixture::Message(subject)));
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 3, new 3, unseen 3"));
        // Takes messages 1 to 3 into the acknowledged set, so that the expunge below has two sets
        // to renumber.
        session->AcknowledgeMessages(session->GetNewMessages());

        // Done outside the session, as by another client. Message 1 becomes seen, which takes the
        // unseen count from 3 to 2; message 2 is marked deleted but stays unseen, so it still
        // counts there.
        QVERIFY(m_dovecot->AddFlags("flags", "INBOX", "\\Seen", "1"));
        QVERIFY(m_dovecot->AddFlags("flags", "INBOX", "\\Deleted", "2"));
        // The set of new messages shrinks only by expunges.
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 1, total -1, new 3, unseen 2"));

        // Message 2 goes; the former message 3 is now number 2 in both sets.
        QVERIFY(m_dovecot->Expunge("flags", "INBOX", "2"));
        // The expunged message 2 was both deleted and unseen, so both counts drop by one: deleted
        // from 1 to 0, unseen from 2 to 1, which leaves only the former message 3.
        const CheckResult afterExpunge = Check(*session);
        QCOMPARE(afterExpunge.DeletedCount, 0);
        QCOMPARE(afterExpunge.UnseenCount, 1);
        // Positions count from 0, and no message has number 0; the two ones stand for messages 1
        // and 2.
        QCOMPARE(Elements(session->GetAcknowledgedMessages()), QStringLiteral("0 1 1"));
        QCOMPARE(Elements(session->GetNewMessages()), QStringLiteral("0 1 1"));
        QVERIFY(session->GetNewMessages().IsEqual(session->GetAcknowledgedMessages()));
    }

    // The UIDs read for the messages told of are their own; the UID STORE sets \Seen on exactly
    // those, and on no message before them, acknowledged or delivered later; the search says
    // which of them another client left unseen.
    void markSeenSetsExactlyThoseMessages() {
        // Gets UID 1 and is there before the first check, so it is never new. The three that
        // follow get UIDs 2 to 4, and "later" gets 5.
        QVERIFY(m_dovecot->Deliver("marks", DovecotFixture::Message("before")));
        auto session = LoggedIn("marks");
        QVERIFY(session);
        QCOMPARE(Check(*session).NewCount, 0);
        for (const char* subject : {"acknowledged", "two", "three"})
            QVERIFY(m_dovecot->Deliver("marks", DovecotFixture::Message(subject)));
        QCOMPARE(Check(*session).NewCount, 3);
        MessageNumberSet acknowledged;
        // This is a message number, not a UID. With nothing expunged the two agree, so
        // acknowledging 2 leaves UIDs 3 and 4 pending.
        acknowledged.Add(2);
        session->AcknowledgeMessages(acknowledged);
        const std::optional<MessageUids> told = QCoro::waitFor(session->FetchPendingUids());
        QVERIFY(told);
        QCOMPARE(told->uidValidity, session->UidValidity());
        QCOMPARE(told->uids, (QList<quint32>{3, 4}));
        QVERIFY(m_dovecot->Deliver("marks", DovecotFixture::Message("later")));

        // A search that fails gives 99, a UID no message here has, so it can't pass for the empty
        // answer expected at the end.
        const auto unseenAmongTold = [&] {
            return QCoro::waitFor(session->UnseenAmong("INBOX", *told)).value_or(QList{99u});
        };
        QCOMPARE(unseenAmongTold(), (QList<quint32>{3, 4}));
        // Dovecot tells a session of another's change when it next syncs, after a command.
        QVERIFY(m_dovecot->AddFlags("marks", "INBOX", "\\Seen", "4"));
        // Five messages, of which only UID 4 is seen: 1, 2, 3 and 5 remain. This check also lets
        // the server tell the change before the next search.
        QCOMPARE(Check(*session).UnseenCount, 4);
        QCOMPARE(unseenAmongTold(), QList<quint32>{3});
        // The request names both UIDs although 4 is already seen; storing the flag again changes
        // nothing there.
        QCOMPARE(QCoro::waitFor(session->MarkSeen("INBOX", *told)), MarkSeenOutcome::Stored);
        // Read from the server rather than from the session: UIDs 1, 2 and 5 must have stayed
        // unseen. The last count, 5 - 2 = 3, says the same.
        QCOMPARE(m_dovecot->SeenUids("marks"), (QList<quint32>{3, 4}));
        QCOMPARE(unseenAmongTold(), QList<quint32>());
        QCOMPARE(Check(*session).UnseenCount, 3);
    }

    void encryption_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // 0 STARTTLS, 1 implicit TLS, 2 the LOGINDISABLED listener
        QTest::addColumn<Encryption>("encryption");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("STARTTLS") << "127.0.0.1" << 0 << Encryption::StartTls << true;
        QTest::newRow("automatic on the STARTTLS port")
            << "localhost" << 0 << Encryption::Automatic << true;
        QTest::newRow("implicit TLS") << "localhost" << 1 << Encryption::ImplicitTls << true;
        QTest::newRow("none, where the server allows it")
            << "127.0.0.1" << 0 << Encryption::None << false;
        // This listener refuses logins on a plain connection, as loginDisabledSendsNoLogin shows;
        // here the login succeeds because TLS comes first.
        QTest::newRow("STARTTLS lifts LOGINDISABLED")
            << "127.0.0.2" << 2 << Encryption::StartTls << true;
    }
    void encryption() {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(Encryption, encryption);
        QFETCH(bool, encrypted);
        // The order must match the numbers in the port column, which index this array.
        const quint16 ports[] = {m_dovecot->ImapPort(), m_dovecot->ImapsPort(),
                                 m_dovecot->LoginDisabledPort()};
        CImapSession session;
        QCOMPARE(QCoro::waitFor(session.Connect(host, ports[port], {encryption, {}})), 0);
        QCOMPARE(session.IsEncrypted(), encrypted);
        // On an encrypted connection the capabilities must be those valid under TLS, where
        // STARTTLS is no longer offered; a list kept from before would still hold it. The row
        // without encryption passes either way.
        QVERIFY(!session.Capabilities().contains("STARTTLS") || !encrypted);
        QCoro::waitFor(session.Login("tls", "secret"));
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QVERIFY(!Check(session).Disconnected);
    }

    void certificateForAnotherHost() {
        CImapSession refused;
        QCOMPARE(QCoro::waitFor(refused.Connect("127.0.0.3", m_dovecot->OtherHostPort(),
                                                {Encryption::ImplicitTls, {}})),
                 -1);
        // The connection fails over the certificate alone, and the failure hands over what a user
        // needs to decide: the certificate, its fingerprint and the reason, which the error text
        // repeats.
        QCOMPARE(refused.LastError(), SessionError::CertificateUntrusted);
        const CertificateFailure& failure = refused.LastCertificateFailure();
        QCOMPARE(failure.certificate, m_dovecot->OtherHostCertificate());
        QCOMPARE(failure.fingerprint, CertificateFingerprint(m_dovecot->OtherHostCertificate()));
        QCOMPARE(failure.fingerprint.size(), 64);
        QVERIFY2(failure.reason.contains("host name"), qPrintable(failure.reason));
        QVERIFY(refused.LastErrorText().contains(failure.reason));

        // The user trusts exactly this certificate, written as tools show fingerprints.
        QString written;
        // Puts a colon after each pair of digits but the last: at i = 62, i + 2 is 64 and none is
        // added. The 64 digits become 32 upper-case pairs with 31 colons, 95 characters, so the
        // session has to accept a form other than the one it gave out.
        for (qsizetype i = 0; i < failure.fingerprint.size(); i += 2)
            written += failure.fingerprint.mid(i, 2).toUpper() + (i + 2 < 64 ? ":" : "");
        CImapSession trusted;
        // Same host and port as before, so the certificate still names another host; only the
        // fingerprint makes the difference between -1 and 0.
        QCOMPARE(QCoro::waitFor(trusted.Connect("127.0.0.3", m_dovecot->OtherHostPort(),
                                                {Encryption::ImplicitTls, written})),
                 0);
        QVERIFY(trusted.IsEncrypted());
        QCoro::waitFor(trusted.Login("tls", "secret"));
        QCOMPARE(trusted.GetStatus(), int(StatusOk));
    }

    void loginDisabledSendsNoLogin() {
        CImapSession session;
        // Connecting without encryption is allowed; it is the login that the session holds back.
        QCOMPARE(QCoro::waitFor(session.Connect("127.0.0.2", m_dovecot->LoginDisabledPort(),
                                                {Encryption::None, {}})),
                 0);
        QVERIFY(session.Capabilities().contains("LOGINDISABLED"));
        QCoro::waitFor(session.Login("tls", "secret"));
        QCOMPARE(session.LastError(), SessionError::LoginDisabled);
        // Had LOGIN gone out, Dovecot's NO would be the status now.
        QCOMPARE(session.GetStatus(), int(StatusOther));
        QVERIFY(!session.IsAuthenticated());
        QVERIFY(Check(session).Disconnected);
    }

    void serverStoppedUnderALiveSession() {
        // A server of its own, because it is stopped halfway; the other tests still need the
        // shared one.
        DovecotFixture dovecot(QList<DovecotFixture::User>{{"joe", "secret"}});
        QVERIFY2(dovecot.IsRunning(), qPrintable(dovecot.Error()));
        // The file named in the environment is read only once, and holds the shared server's
        // authority, so this server's must be added directly.
        CImapSession::AddTrustedCa(dovecot.CaCertificates());
        QVERIFY(dovecot.Deliver("joe", DovecotFixture::Message("before")));
        CImapSession session;
        // Set up before the connection is made, so no signal is missed.
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QCOMPARE(QCoro::waitFor(
                     session.Connect("127.0.0.1", dovecot.ImapPort(), {Encryption::StartTls, {}})),
                 0);
        QCoro::waitFor(session.Login("joe", "secret"));
        QCOMPARE(Check(session).TotalCount, 1);

        QVERIFY(dovecot.Stop());
        // The check finds the connection gone and says so in its result; -1 marks the total as
        // unknown, where the check before had 1.
        const CheckResult result = Check(session);
        QVERIFY(result.Disconnected);
        QCOMPARE(result.TotalCount, -1);
        QVERIFY(!session.IsConnected());
        // The signal may come only once the event loop runs, so this waits for it.
        QTRY_COMPARE(lost.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestImapDovecot)
#include "test_imap_dovecot.moc"
