// Push mail in the main window against a private Dovecot over STARTTLS: a delivery while the
// session waits in IDLE is announced without a poll, and another client that takes \Recent
// does not hide the message.
#include "imap/ImapSession.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/window/KerboFixture.h"

#include <QTcpSocket>

namespace {
// Another mail client on the same mailbox, independent of Kerbo's code: plain IMAP over TCP
// (Dovecot lets 127.0.0.1 log in without TLS).
class OtherClient {
public:
    bool Open(quint16 port, const QString& user, const QString& password) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForConnected(5000) && ReadUntil("* OK") &&
               Command("LOGIN " + user.toUtf8() + ' ' + password.toUtf8()) &&
               Command("SELECT INBOX");
    }
    // Sends the command and reads its reply; false unless it ends in OK.
    bool Command(const QByteArray& command) {
        const QByteArray tag = 'c' + QByteArray::number(++m_tags);
        m_socket.write(tag + ' ' + command + "\r\n");
        return ReadUntil(tag + " OK");
    }
    const QByteArray& Reply() const { return m_reply; }

private:
    bool ReadUntil(const QByteArray& start) {
        m_reply.clear();
        for (;;) {
            while (m_socket.canReadLine()) {
                const QByteArray line = m_socket.readLine();
                m_reply += line;
                if (line.startsWith(start))
                    return true;
                if (!line.startsWith('*'))
                    return false;
            }
            if (!m_socket.waitForReadyRead(5000))
                return false;
        }
    }

    QTcpSocket m_socket;
    QByteArray m_reply;
    int m_tags = 0;
};
} // namespace

class TestDovecotPush : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<KerboFixture> k;

    TestConfig Account(const QString& user, int useIdle) {
        TestConfig c(user, m_dovecot->ImapPort());
        c.username = user;
        c.password = QStringLiteral("secret");
        c.encryption = 2; // STARTTLS
        c.beep = 1;
        c.useIdle = useIdle;
        return c;
    }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{QStringLiteral("idle"), QStringLiteral("secret")},
                                        {QStringLiteral("recent"), QStringLiteral("secret")},
                                        {QStringLiteral("record"), QStringLiteral("secret")}});
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void init() { k = std::make_unique<KerboFixture>(); }
    void cleanup() { k.reset(); }
    void cleanupTestCase() { m_dovecot.reset(); }

    // Delivered while the session waits in IDLE: announced once, without a poll and without
    // the provisional no-mail title, and the session goes back to IDLE. The title comes
    // before the beep.
    void deliveryInIdleIsAnnounced() {
        k->AddConfig(Account(QStringLiteral("idle"), 1));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy idling(&dlg.Table(), &CMailboxTable::idling);
        QVERIFY(idling.wait());
        QSignalSpy polls(&dlg.Table(), &CMailboxTable::pollFinished);
        k->titles.clear();
        k->desktop->Take();
        QStringList announcedAtTitle{"none yet"};
        connect(&dlg, &QWidget::windowTitleChanged, this,
                [&] { announcedAtTitle = k->desktop->Events; });

        QVERIFY(m_dovecot->Deliver(QStringLiteral("idle"), DovecotFixture::Message("pushed")));
        QTRY_COMPARE_WITH_TIMEOUT(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"), 10000);
        QCOMPARE(k->titles, QStringList{"Kerbo - NEW Mail"});
        QCOMPARE(announcedAtTitle, QStringList());
        QCOMPARE(k->desktop->Take(), QStringList{"beep 400 400"});
        QCOMPARE(dlg.Status(0).GetTotal(), 1);
        QCOMPARE(polls.size(), 0);
        QTRY_COMPARE(idling.size(), 2);
    }

    // The UID values of an announcement go to the store in a later pass of the event loop
    // than the check, so that the title it set reaches the display first.
    void uidValuesStoredAfterTheCheck() {
        k->AddConfig(Account(QStringLiteral("record"), 1));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy idling(&dlg.Table(), &CMailboxTable::idling);
        QVERIFY(idling.wait());
        const QString section = CSettingsStore::ConfigurationsPrefix + QStringLiteral("record");
        const auto uidNext = [&] {
            return k->store->GetProfileString(section, QStringLiteral("UidNext"));
        };
        QTRY_COMPARE(uidNext(), QStringLiteral("1"));
        QString storedAtCheckEnd;
        connect(&dlg.Table(), &CMailboxTable::checkIdle, this,
                [&] { storedAtCheckEnd = uidNext(); });

        QVERIFY(m_dovecot->Deliver(QStringLiteral("record"), DovecotFixture::Message("kept")));
        QTRY_COMPARE_WITH_TIMEOUT(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"), 10000);
        QTRY_COMPARE(uidNext(), QStringLiteral("2"));
        QCOMPARE(storedAtCheckEnd, QStringLiteral("1"));
    }

    // The other client sees the message first and takes \Recent; Kerbo announces it once all
    // the same.
    void otherClientTakingRecent() {
        k->AddConfig(Account(QStringLiteral("recent"), 0));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        OtherClient other;
        QVERIFY(
            other.Open(m_dovecot->ImapPort(), QStringLiteral("recent"), QStringLiteral("secret")));
        k->desktop->Take();

        QVERIFY(m_dovecot->Deliver(QStringLiteral("recent"), DovecotFixture::Message("taken")));
        QVERIFY(other.Command("NOOP"));
        QVERIFY2(other.Reply().contains("* 1 RECENT"), other.Reply().constData());
        QVERIFY(k->Poll());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QCOMPARE(k->desktop->Take(), QStringList{"beep 400 400"});
        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList());
    }
};

QTEST_MAIN(TestDovecotPush)
#include "test_dovecot_push.moc"
