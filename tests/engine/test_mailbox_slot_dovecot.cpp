// One mailbox slot alone against a private Dovecot over STARTTLS: a delivery while the slot
// waits in IDLE is checked without being asked, and the UID values it records let a later
// run tell the mail that came while it was away. The sender and subject of new mail reach the
// slot while the message stays unseen on the server.
#include "SlotFixture.h"
#include "imap/ImapSession.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/RawImapClient.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using Outcome = CMailboxSlot::CheckOutcome;

// Runs CMailboxSlot against a real IMAP server that the tests share, while each test gets a fresh
// SlotFixture. Each test logs in as a user of its own, so the counts and UIDs it expects start
// from an empty mailbox. Configure comes first, then ConnectAndCheck, and the slot's status,
// signals or stored values are then compared with what was delivered.
class TestMailboxSlotDovecot : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<SlotFixture> f;

    CMailboxSlot& Configure(const QString& user) {
        return f->Configure(m_dovecot->ImapPort(), user, user, QStringLiteral("secret"), 2);
    }
    // Blocks until each coroutine ends. A failed login comes back as NotChecked, so the caller's
    // comparison with Checked or NewMail fails.
    Outcome ConnectAndCheck() {
        if (!QCoro::waitFor(f->ConnectAndLogin()))
            return Outcome::NotChecked;
        return QCoro::waitFor(f->slot->Check());
    }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{QStringLiteral("idle"), QStringLiteral("secret")},
                                        {QStringLiteral("away"), QStringLiteral("secret")},
                                        {QStringLiteral("peek"), QStringLiteral("secret")}});
        // A failure here keeps Qt Test from running the test functions and logs the server's error
        // text.
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void init() { f = std::make_unique<SlotFixture>(); }
    void cleanup() { f.reset(); }
    void cleanupTestCase() { m_dovecot.reset(); }

    void deliveryInIdleIsChecked() {
        CMailboxSlot& slot = Configure(QStringLiteral("idle"));
        QSignalSpy idling(&slot, &CMailboxSlot::idling);
        QCOMPARE(ConnectAndCheck(), Outcome::Checked);
        // wait() returns true only for a signal emitted while it runs, so idling has to come after
        // ConnectAndCheck() has returned.
        QVERIFY(idling.wait());
        // Created after the first check, so that one is not recorded here.
        QSignalSpy checked(&slot, &CMailboxSlot::checked);

        QVERIFY(m_dovecot->Deliver(QStringLiteral("idle"), DovecotFixture::Message("pushed")));
        QVERIFY(checked.wait(10000));
        QCOMPARE(slot.Status().GetTotal(), 1);
        QCOMPARE(slot.Status().GetUnread(), 1);
        QVERIFY(slot.Status().HasNewMail());
        // One signal followed the first check, the second shows the slot back in IDLE after the
        // delivery was checked.
        QTRY_COMPARE(idling.size(), 2);
    }

    void senderAndSubjectOfNewMail() {
        CMailboxSlot& slot = Configure(QStringLiteral("peek"));
        slot.SetShowMailHeaders(true);
        QSignalSpy idling(&slot, &CMailboxSlot::idling);
        QCOMPARE(ConnectAndCheck(), Outcome::Checked);
        QVERIFY(idling.wait());
        QSignalSpy checked(&slot, &CMailboxSlot::checked);

        // The name is a Q encoded word, where _ stands for a space. The subject is a B encoded
        // word continued on a folded line: the line break drops out and one space stays before
        // "aus".
        QVERIFY(m_dovecot->Deliver(QStringLiteral("peek"),
                                   "From: =?UTF-8?Q?J=C3=B6rg_M=C3=BCller?= <j@example.org>\r\n"
                                   "To: peek@example.org\r\n"
                                   "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"
                                   " aus Bern\r\n"
                                   "\r\n"
                                   "Body text that is never fetched.\r\n"));
        QVERIFY(checked.wait(10000));
        QVERIFY(slot.Status().HasNewMail());
        QCOMPARE(slot.NewestMessages(),
                 (QList<MessageSummary>{
                     {QStringLiteral("Jörg Müller"), QStringLiteral("Grüße aus Bern")}}));
        QCOMPARE(slot.MoreNewMessages(), 0);

        RawImapClient own;
        QVERIFY(own.Open(m_dovecot->ImapPort()));
        QVERIFY(own.Login(QStringLiteral("peek"), QStringLiteral("secret")));
        // EXAMINE opens the mailbox read-only, so this look cannot change the flags.
        QVERIFY(RawImapClient::IsOk(own.Command("EXAMINE INBOX")));
        const QList<QByteArray> flags = own.Command("FETCH 1 (FLAGS)");
        QVERIFY(RawImapClient::IsOk(flags));
        // Without the test for "FLAGS (", a reply that carries no flags would pass as an unseen
        // message.
        QVERIFY2(flags.first().contains("FLAGS (") && !flags.first().contains("\\Seen"),
                 flags.first().constData());
    }

    void mailWhileAwayIsNew() {
        QVERIFY(m_dovecot->Deliver(QStringLiteral("away"), DovecotFixture::Message("old")));
        CMailboxSlot& first = Configure(QStringLiteral("away"));
        QCOMPARE(ConnectAndCheck(), Outcome::Checked); // the first run: nothing is new
        first.RecordUidValues();
        // toUInt() gives 0 for a missing or malformed value too, so this also proves that
        // something was stored.
        QVERIFY(f->Stored(QStringLiteral("UidValidity"), QStringLiteral("away")).toUInt() != 0);
        // The one message has UID 1, so the next to be given out is 2.
        QCOMPARE(f->Stored(QStringLiteral("UidNext"), QStringLiteral("away")), QStringLiteral("2"));
        f->CloseSlot();

        QVERIFY(m_dovecot->Deliver(QStringLiteral("away"), DovecotFixture::Message("while away")));
        // The fixture stays and only the slot is replaced, so the values recorded above are still
        // in its store for the second run.
        f->slot = f->NewSlot();
        Configure(QStringLiteral("away"));
        // The second message gets UID 2, which is not below the stored UidNext of 2, so it is new;
        // UID 1 only adds to the total.
        QCOMPARE(ConnectAndCheck(), Outcome::NewMail);
        QCOMPARE(f->slot->Status().GetTotal(), 2);
    }
};

QTEST_MAIN(TestMailboxSlotDovecot)
#include "test_mailbox_slot_dovecot.moc"
