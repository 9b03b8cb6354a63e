// The main window's side of push mail against scripted servers: IDLE between checks, a
// change the server reports checked at once, the poll ending the IDLE for its check, quiet
// reconnection with growing pauses, and what the network's state and a wake from suspend do.
#include "tests/support/window/KerboFixture.h"

using namespace std::chrono_literals;

namespace {
bool MessageBoxShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}
} // namespace

class TestPushMail : public QObject {
    Q_OBJECT

    std::unique_ptr<KerboFixture> k;

    // Opens the window on the one configuration and waits until its session is in IDLE.
    CNotifierDlg& OpenIdling(quint16 port) {
        k->AddConfig(TestConfig(QStringLiteral("Home"), port));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy idling(&dlg.Table(), &CMailboxTable::idling);
        [&] { QVERIFY(idling.wait()); }();
        return dlg;
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() { k = std::make_unique<KerboFixture>(); }
    void cleanup() { k.reset(); }

    // A message the server reports in IDLE is checked and announced at once, without the
    // poll and without the cycle's provisional no-mail title; the session then waits in IDLE
    // again. Closing the window while it waits ends the connection cleanly.
    void reportedChangeIsCheckedAtOnce() {
        ScriptedImapServer server;
        Dialogue::IdleSession(server, {3, "", "", "1 2 3"});
        Dialogue::Idle(server, "* 4 EXISTS\r\n", 50ms);
        Dialogue::Check(server, false, {4, "4", "", "1 2 3 4"});
        Dialogue::Idle(server);
        CNotifierDlg& dlg = OpenIdling(server.Port());
        QSignalSpy idling(&dlg.Table(), &CMailboxTable::idling);
        k->titles.clear();
        k->desktop->Take();

        QVERIFY(idling.wait());
        VERIFY_SCRIPT(server);
        QCOMPARE(k->titles, QStringList{"Kerbo - NEW Mail"});
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral(" Kerbo - NEW Mail"));
        QCOMPARE(dlg.Status(0).GetTotal(), 4);
        QCOMPARE(dlg.Status(0).GetUnread(), 4);
        QVERIFY(dlg.Table().Slot(0).IsIdling());
        // The poll timer was left alone.
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), 5 * 60000);
    }

    // The poll ends the IDLE (DONE before its NOOP), its check runs and IDLE follows it.
    void pollEndsIdle() {
        ScriptedImapServer server;
        Dialogue::IdleSession(server, {3, "", "", "1 2 3"});
        Dialogue::Idle(server);
        server.Expect(QStringLiteral("^DONE$")).Send("{tag} OK Idle completed.\r\n");
        Dialogue::Check(server, false, {3, "", "1", "2 3"});
        Dialogue::Idle(server);
        CNotifierDlg& dlg = OpenIdling(server.Port());
        QSignalSpy idling(&dlg.Table(), &CMailboxTable::idling);
        QVERIFY(k->Poll());
        QVERIFY(idling.size() > 0 || idling.wait());
        VERIFY_SCRIPT(server);
        QCOMPARE(dlg.Status(0).GetDeleted(), 1);
        QCOMPARE(dlg.Status(0).GetUnread(), 2);
        QVERIFY(dlg.Table().Slot(0).IsIdling());
    }

    // Without IDLE, from the configuration or from the server, the session only polls.
    void pollsOnlyWithoutIdle_data() {
        QTest::addColumn<int>("useIdle");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::newRow("UseIdle 0") << 0 << QByteArray("IMAP4rev1 IDLE");
        QTest::newRow("server without IDLE") << 1 << QByteArray("IMAP4rev1");
    }
    void pollsOnlyWithoutIdle() {
        QFETCH(int, useIdle);
        QFETCH(QByteArray, capabilities);
        ScriptedImapServer server;
        Dialogue::Greet(server, capabilities);
        Dialogue::Login(server);
        Dialogue::Check(server, true, {1, "", "", "1"});
        Dialogue::Check(server, false, {2, "2", "", "1 2"});
        TestConfig config(QStringLiteral("Home"), server.Port());
        config.useIdle = useIdle;
        k->AddConfig(config);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QVERIFY(!dlg.Table().Slot(0).IsIdling());
        QVERIFY(k->Poll());
        VERIFY_SCRIPT(server);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QVERIFY(!dlg.Table().Slot(0).IsIdling());
    }

    // A lost connection is tried again at once, then after 30 s, 1 min, 2 min, without a
    // box; when the server is back the slot logs in and is checked, and no attempt is armed.
    void lostConnectionReconnectsQuietly() {
        ScriptedImapServer lost, back;
        Dialogue::Session(lost, {3, "", "", "3"});
        lost.Close();
        Dialogue::Session(back, {4, "4", "", "3 4"});
        k->AddConfig(TestConfig(QStringLiteral("Home"), lost.Port()));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QTRY_COMPARE(dlg.Table().Slot(0).ReconnectInterval(), 0);
        QVERIFY(!dlg.Table().Slot(0).IsConnected());

        k->SetPort(QStringLiteral("Home"), RefusingPort());
        for (int pause : {30000, 60000, 120000}) {
            QSignalSpy attempts(&dlg.Table(), &CMailboxTable::attemptEnded);
            dlg.Table().Slot(0).OnReconnectTimer();
            QVERIFY(attempts.wait());
            QVERIFY(!MessageBoxShown());
            QCOMPARE(dlg.Table().Slot(0).ReconnectInterval(), pause);
        }

        k->SetPort(QStringLiteral("Home"), back.Port());
        QSignalSpy checked(&dlg.Table(), &CMailboxTable::mailboxChecked);
        dlg.Table().Slot(0).OnReconnectTimer();
        QVERIFY(checked.wait());
        VERIFY_SCRIPT(back);
        QVERIFY(dlg.Table().Slot(0).IsConnected());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QCOMPARE(dlg.Table().Slot(0).ReconnectInterval(), -1);
    }

    // Offline, neither the quiet attempts nor the poll connect, and no box appears; when the
    // network returns the configuration connects and is checked at once.
    void offlineWaitsForTheNetwork() {
        ScriptedImapServer lost, back;
        Dialogue::Session(lost, {1, "", "", "1"});
        lost.Close();
        Dialogue::Session(back, {2, "2", "", "1 2"});
        k->AddConfig(TestConfig(QStringLiteral("Home"), lost.Port()));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QTRY_VERIFY(!dlg.Table().Slot(0).IsConnected());
        QCOMPARE(dlg.Table().Slot(0).ReconnectInterval(), 0);

        k->system->SetOnline(false);
        k->SetPort(QStringLiteral("Home"), back.Port());
        dlg.Table().Slot(0).OnReconnectTimer();
        QVERIFY(k->Poll());
        QVERIFY(!MessageBoxShown());
        QVERIFY(!back.ClientConnected());
        QCOMPARE(dlg.Table().Slot(0).ReconnectInterval(), -1);

        QSignalSpy checked(&dlg.Table(), &CMailboxTable::mailboxChecked);
        k->system->SetOnline(true);
        QVERIFY(checked.wait());
        VERIFY_SCRIPT(back);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
    }

    // After a wake from suspend the connections there were are dropped, every configuration
    // connects anew and is checked at once; a slot in IDLE leaves it for the new connection.
    void wakeReconnectsAndChecks() {
        ScriptedImapServer before, after, plainBefore, plainAfter;
        Dialogue::IdleSession(before, {1, "", "", "1"});
        Dialogue::Idle(before);
        Dialogue::IdleSession(after, {2, "2", "", "1 2"});
        Dialogue::Idle(after);
        Dialogue::Session(plainBefore, {1, "", "", "1"});
        Dialogue::Session(plainAfter, {1, "", "", "1"});
        k->AddConfig(TestConfig(QStringLiteral("A"), before.Port()));
        k->AddConfig(TestConfig(QStringLiteral("B"), plainBefore.Port()));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy idling(&dlg.Table(), &CMailboxTable::idling);
        QSignalSpy polled(&dlg.Table(), &CMailboxTable::pollFinished);
        // The poll may end before or after the server accepts IDLE.
        QVERIFY(idling.wait());
        QVERIFY(!polled.isEmpty() || polled.wait());

        k->SetPort(QStringLiteral("A"), after.Port());
        k->SetPort(QStringLiteral("B"), plainAfter.Port());
        QSignalSpy checked(&dlg.Table(), &CMailboxTable::mailboxChecked);
        k->system->Resume();
        QTRY_COMPARE(checked.size(), 2);
        VERIFY_SCRIPT(plainAfter);
        QTRY_VERIFY(dlg.Table().Slot(0).IsIdling());
        VERIFY_SCRIPT(after);
        QVERIFY(dlg.Table().Slot(0).IsConnected() && dlg.Table().Slot(1).IsConnected());
        QCOMPARE(dlg.Status(0).GetTotal(), 2);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
    }
};

QTEST_MAIN(TestPushMail)
#include "test_push_mail.moc"
