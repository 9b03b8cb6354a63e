// The poll cycle, login step, check cycle, notifications and counter resets of the real
// main window against scripted IMAP servers, with the desktop recorded.
#include "notify/NewMailDlg.h"
#include "platform/DropDownComboBox.h"
#include "platform/TrayPicture.h"
#include "tests/support/window/KerboFixture.h"

#include <limits>

using namespace std::chrono_literals;

namespace {

QString ConnectFailureText(const QString& server) {
    return QStringLiteral("Unable to Connect to Host ") + server +
           QStringLiteral(".\nPlease check server options.");
}

const QString LoginFailureText =
    QStringLiteral("Unable to login.  Please check your user name and password.");

TestConfig Announcing(const QString& name, quint16 port) {
    TestConfig c(name, port);
    c.beep = c.flashWindow = c.playSound = c.runMailClient = c.displayMBox = 1;
    c.soundFilename = QStringLiteral("/sounds/") + name + QStringLiteral(".wav");
    return c;
}

// The text of every message box, in the order they are shown.
class BoxRecorder : public QObject {
public:
    BoxRecorder() { qApp->installEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show)
            shown << box->text();
        return false;
    }
};

// Commands of one check where mail arrived: NOOP, the three searches and the FETCH of the last
// message's UID.
constexpr int CommandsPerCheck = 5;

} // namespace

class TestCheckCycle : public QObject {
    Q_OBJECT

    std::unique_ptr<KerboFixture> k;

    void UseMailClient() {
        k->SetApp(QStringLiteral("MailClient"), QStringLiteral("/usr/bin/mailer"));
        k->SetApp(QStringLiteral("MailClientWindowName"), QStringLiteral("Mailer"));
        k->SetApp(QStringLiteral("MailClientWorkingDirectory"), QStringLiteral("/srv/mail"));
    }

    // The server's commands after its login go to the recorded desktop events, with the prefix.
    void RecordChecks(ScriptedImapServer& server, const QString& prefix) {
        connect(&server, &ScriptedImapServer::commandReceived, this, [this, &server, prefix] {
            const QByteArray command = server.Received().last();
            if (command.contains(" CAPABILITY") || command.contains(" LOGIN "))
                return;
            k->desktop->Events << prefix +
                                      QString::fromLatin1(command.mid(command.indexOf(' ') + 1));
        });
    }

    static QStringList Recorded(const QStringList& events, const QString& prefix) {
        QStringList recorded = events;
        recorded.removeIf([&prefix](const QString& e) { return !e.startsWith(prefix); });
        return recorded;
    }

    // The events that are no server's commands.
    static QStringList Announced(const QStringList& events) {
        QStringList announced = events;
        announced.removeIf([](const QString& e) { return e.contains(QLatin1String(": ")); });
        return announced;
    }

    static QStringList Announcements(const QString& name) {
        return {QStringLiteral("beep 400 400"),
                QStringLiteral("flash on"),
                QStringLiteral("flash off"),
                QStringLiteral("play /sounds/") + name + QStringLiteral(".wav"),
                QStringLiteral("find Mailer"),
                QStringLiteral("open /usr/bin/mailer in /srv/mail")};
    }

    void ResetCurrent(const QString& editText) {
        k->dlg->ConfigCombo()->setEditText(editText);
        k->dlg->OnCommand(Id::ResetCounter, false);
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() { k = std::make_unique<KerboFixture>(); }
    void cleanup() { k.reset(); }

    // The first poll connects, logs in and checks; new mail is announced in the order
    // beep, flash, sound, mail client, message window, and the state shows it.
    void firstPollAnnouncesNewMail() {
        ScriptedImapServer server;
        Dialogue::ReadsArrivedUids(server);
        Dialogue::Session(server, {3, "2 3", "1", "2 3"});
        k->AddConfig(Announcing(QStringLiteral("Home"), server.Port()));
        UseMailClient();
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        VERIFY_SCRIPT(server);

        QCOMPARE(k->titles, (QStringList{"Kerbo - Home - Connecting...", "Kerbo - Connected",
                                         "Kerbo - Connected - Home- Logging In ",
                                         "Kerbo - Connected - Logged In ", "Kerbo - No New Mail",
                                         "Kerbo - NEW Mail"}));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral(" Kerbo - NEW Mail"));
        QCOMPARE(dlg.Tray().Icon().cacheKey(), dlg.NewMailIcon().cacheKey());
        const CMailboxStatus& status = dlg.Status(0);
        QCOMPARE(status.GetName(), QStringLiteral("Home"));
        QCOMPARE(status.GetUnread(), 2);
        QCOMPARE(status.GetTotal(), 3);
        QCOMPARE(status.GetDeleted(), 1);
        QVERIFY(status.HasNewMail());
        QVERIFY(status.IsLoggedIn());

        QCOMPARE(k->desktop->Take(), Announcements(QStringLiteral("Home")));
        QVERIFY(k->Button(Id::ResetCounter)->isEnabled());
        QVERIFY(k->Button(Id::ResetAll)->isEnabled());
        QCOMPARE(dlg.NewMailWindows().size(), 1);
        CNewMailDlg* window = dlg.NewMailWindows().first();
        QVERIFY(window->isVisible());
        QCOMPARE(window->ShownMessage(),
                 QStringLiteral("New Mail on \nSERVER: 127.0.0.1\nMAILBOX: INBOX"));
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), 5 * 60000);
    }

    // Later polls send NOOP; pending mail stays announced without repeating the actions;
    // resets acknowledge without touching the counts; only mail not seen before is new.
    void laterPollsAndResets() {
        ScriptedImapServer server;
        Dialogue::ReadsArrivedUids(server);
        Dialogue::Session(server, {3, "2 3", "", "2 3"});
        TestConfig config(QStringLiteral("Home"), server.Port());
        config.beep = config.displayMBox = 1;
        k->AddConfig(config);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(k->desktop->Take(), QStringList{"beep 400 400"});

        // Still pending, nothing new; a reply without EXISTS keeps the total.
        Dialogue::Check(server, false, {-1, "2 3", "3", "2"});
        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QCOMPARE(dlg.Status(0).GetTotal(), 3);
        QCOMPARE(dlg.Status(0).GetUnread(), 1);
        QCOMPARE(dlg.Status(0).GetDeleted(), 1);

        ResetCurrent(QStringLiteral("Home"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo = No New Mail"));
        QCOMPARE(dlg.Tray().Icon().cacheKey(), dlg.NoMailIcon().cacheKey());
        QCOMPARE(dlg.Status(0).GetUnread(), 1);
        QCOMPARE(dlg.Status(0).GetTotal(), 3);

        // The same new messages after the reset: no announcement, nothing pending.
        Dialogue::Check(server, false, {4, "2 3", "", "2 3 4"});
        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList());
        QVERIFY(!dlg.Status(0).HasNewMail());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));
        QCOMPARE(dlg.Status(0).GetTotal(), 4);

        // Message 4 is new: announced, but the open message window is not doubled.
        Dialogue::Check(server, false, {4, "2 3 4", "", "2 3 4"});
        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList{"beep 400 400"});
        QVERIFY(dlg.Status(0).HasNewMail());
        QCOMPARE(dlg.NewMailWindows().size(), 1);

        // Once it is closed, the next arrival opens a new one.
        dlg.NewMailWindows().first()->OnOK();
        QVERIFY(!dlg.IsMessageWindowShown());
        QVERIFY(dlg.NewMailWindows().isEmpty());
        Dialogue::Check(server, false, {5, "2 3 4 5", "", "2 3 4 5"});
        QVERIFY(k->Poll());
        QCOMPARE(dlg.NewMailWindows().size(), 1);
        QVERIFY(dlg.NewMailWindows().first()->isVisible());

        k->dlg->OnCommand(Id::TrayResetAll, true);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - No New Mail"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo - No New Mail"));
        QCOMPARE(dlg.Tray().Icon().cacheKey(), dlg.NoMailIcon().cacheKey());
        QVERIFY(!dlg.AnyNewMail());
        QCOMPARE(dlg.Status(0).GetUnread(), 4);
        VERIFY_SCRIPT(server);
    }

    // With no configuration at all every cycle ends in the no-mail state; the resets
    // then change nothing.
    void withoutConfigurations() {
        k->store->CreateConfigurationsKey();
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo = No New Mail"));
        QCOMPARE(dlg.Tray().Icon().cacheKey(), dlg.NoMailIcon().cacheKey());
        dlg.OnCommand(Id::ResetAll, false);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo = No New Mail"));
    }

    // The counters are those of the configuration chosen; one not checked yet shows none,
    // not the counts of the one shown before.
    void countersOfTheChosenConfiguration() {
        ScriptedImapServer server;
        Dialogue::Session(server, {3, "", "1", "2 3"});
        k->AddConfig(TestConfig(QStringLiteral("Home"), server.Port()));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(dlg.ShownCounters(), (QStringList{"2", "3", "1"}));

        k->AddConfig(TestConfig(QStringLiteral("New"), RefusingPort()));
        CDropDownComboBox* box = dlg.ConfigCombo();
        emit box->dropDown();
        QCOMPARE(box->SelectedText(), QStringLiteral("Home"));
        box->setCurrentIndex(box->findText(QStringLiteral("New")));
        emit box->closeUp();
        QCOMPARE(dlg.ShownCounters(), (QStringList{"", "", ""}));
        box->setCurrentIndex(box->findText(QStringLiteral("Home")));
        emit box->closeUp();
        QCOMPARE(dlg.ShownCounters(), (QStringList{"2", "3", "1"}));
    }

    // A server that cannot be reached is told once an outage, in a box named after its
    // configuration that holds back neither the other configurations nor the next poll;
    // while the outage lasts the title and tip say so; once it has connected again, a new
    // outage is told again.
    void unreachableToldOnceAnOutage() {
        ScriptedImapServer server, back;
        Dialogue::Session(server, {1, "", "", "1"});
        Dialogue::Session(back, {1, "", "", "1"});
        back.Close();
        k->AddConfig(TestConfig(QStringLiteral("A-down"), RefusingPort()));
        k->AddConfig(TestConfig(QStringLiteral("B-up"), server.Port()));
        k->SetApp(QStringLiteral("Query Time"), 1);
        CNotifierDlg& dlg = k->Open();
        QCOMPARE(dlg.Config(0).Name(), QStringLiteral("A-down"));
        QVERIFY(k->WaitForPoll());

        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kerbo - A-down"));
        QCOMPARE(box->text(), ConnectFailureText(QStringLiteral("127.0.0.1")));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        VERIFY_SCRIPT(server);
        QVERIFY(dlg.Table().Slot(1).IsConnected());
        QCOMPARE(dlg.Status(1).GetTotal(), 1);
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), 60000);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail - unreachable: A-down"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo = No New Mail - unreachable: A-down"));
        KerboFixture::Answer(box, QMessageBox::Ok);

        // Still down at the next poll: no box, the title says so.
        Dialogue::Check(server, false, {2, "", "", "1 2"});
        QVERIFY(k->Poll());
        QVERIFY(!KerboFixture::WaitForMessageBox(200));
        QCOMPARE(dlg.Status(1).GetTotal(), 2);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail - unreachable: A-down"));

        // Back, then down again: told again.
        k->SetPort(QStringLiteral("A-down"), back.Port());
        Dialogue::Check(server, false, {2, "", "", "1 2"});
        QVERIFY(k->Poll());
        VERIFY_SCRIPT(back);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));
        QTRY_VERIFY(!dlg.Table().Slot(0).IsConnected());
        k->SetPort(QStringLiteral("A-down"), RefusingPort());
        Dialogue::Check(server, false, {2, "", "", "1 2"});
        QVERIFY(k->Poll());
        QVERIFY(KerboFixture::WaitForMessageBox());
    }

    // Query Time in minutes; zero or below polls every minute; the product never
    // overflows the timer.
    void pollInterval_data() {
        QTest::addColumn<int>("queryTime");
        QTest::addColumn<int>("interval");
        QTest::newRow("one minute") << 1 << 60000;
        QTest::newRow("seven minutes") << 7 << 7 * 60000;
        QTest::newRow("zero") << 0 << 60000;
        QTest::newRow("negative") << -5 << 60000;
        QTest::newRow("beyond the timer's range") << 100000 << std::numeric_limits<int>::max();
    }
    void pollInterval() {
        QFETCH(int, queryTime);
        QFETCH(int, interval);
        k->store->CreateConfigurationsKey();
        k->SetApp(QStringLiteral("Query Time"), queryTime);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), interval);
    }

    // Slot 0's announcements are all made before slot 1's, whose check went out together with
    // slot 0's; both run the mail client; only the first opens the message window.
    void notificationsBeforeTheNextSlot() {
        ScriptedImapServer first, second;
        for (ScriptedImapServer* server : {&first, &second}) {
            Dialogue::ReadsArrivedUids(*server);
            Dialogue::Session(*server, {1, "1", "", "1"});
        }
        k->AddConfig(Announcing(QStringLiteral("A"), first.Port()));
        TestConfig work = Announcing(QStringLiteral("B"), second.Port());
        work.mailbox = QStringLiteral("Work");
        k->AddConfig(work);
        UseMailClient();
        RecordChecks(second, QStringLiteral("second server: "));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        VERIFY_SCRIPT(second);

        const QStringList events = k->desktop->Take();
        const QStringList secondCheck = {
            "second server: SELECT \"Work\"", "second server: SEARCH UNSEEN UID 1:*",
            "second server: SEARCH Deleted", "second server: SEARCH UNSEEN",
            "second server: FETCH 1 (UID)"};
        QCOMPARE(Recorded(events, QStringLiteral("second server: ")), secondCheck);
        QCOMPARE(Announced(events), Announcements("A") + Announcements("B"));
        QVERIFY(events.indexOf(secondCheck.first()) < events.indexOf(Announcements("A").first()));
        QCOMPARE(dlg.NewMailWindows().size(), 1);
        QCOMPARE(dlg.NewMailWindows().first()->ShownMessage(),
                 QStringLiteral("New Mail on \nSERVER: 127.0.0.1\nMAILBOX: INBOX"));
    }

    // Checks that end out of order are told in slot order: the first server answers its check
    // last, yet its configuration is checked first, announced first and opens the message
    // window.
    void announcementsInSlotOrderWhenChecksEndOutOfOrder() {
        ScriptedImapServer slow, fast;
        Dialogue::ReadsArrivedUids(slow);
        Dialogue::ReadsArrivedUids(fast);
        Dialogue::Greet(slow);
        Dialogue::Login(slow);
        Dialogue::Check(slow, true, {1, "1", "", "1"}, 300ms);
        Dialogue::Session(fast, {2, "1 2", "", "1 2"});
        k->AddConfig(Announcing(QStringLiteral("A"), slow.Port()));
        TestConfig work = Announcing(QStringLiteral("B"), fast.Port());
        work.mailbox = QStringLiteral("Work");
        k->AddConfig(work);
        UseMailClient();
        RecordChecks(slow, QStringLiteral("A: "));
        RecordChecks(fast, QStringLiteral("B: "));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy checked(&dlg.Table(), &CMailboxTable::mailboxChecked);
        QVERIFY(k->WaitForPoll());
        VERIFY_SCRIPT(slow);
        VERIFY_SCRIPT(fast);

        const QStringList events = k->desktop->Take();
        // The second server has answered all of its check before the first answered its own.
        QVERIFY(events.lastIndexOf(QRegularExpression(QStringLiteral("B: .*"))) <
                events.indexOf(QRegularExpression(QStringLiteral("A: SEARCH .*"))));
        QCOMPARE(Announced(events), Announcements("A") + Announcements("B"));
        QCOMPARE(checked.size(), 2);
        QCOMPARE(checked.at(0).at(0).toInt(), 0);
        QCOMPARE(checked.at(1).at(0).toInt(), 1);
        QCOMPARE(k->titles.mid(k->titles.size() - 2),
                 (QStringList{"Kerbo - No New Mail", "Kerbo - NEW Mail"}));
        QCOMPARE(dlg.Status(0).GetTotal(), 1);
        QCOMPARE(dlg.Status(1).GetTotal(), 2);
        QCOMPARE(dlg.NewMailWindows().size(), 1);
        QCOMPARE(dlg.NewMailWindows().first()->ShownMessage(),
                 QStringLiteral("New Mail on \nSERVER: 127.0.0.1\nMAILBOX: INBOX"));
    }

    // Timer 3 flashes while a configuration that asks for it has pending mail, and runs only
    // then; pending mail elsewhere does not flash; a reset in the on phase turns the flash off
    // once, and the timer stops.
    void flashingFollowsPendingMail() {
        ScriptedImapServer quiet, flashing;
        Dialogue::Session(quiet, {1, "1", "", "1"});
        Dialogue::Session(flashing, {1, "1", "", "1"});
        k->AddConfig(TestConfig(QStringLiteral("A"), quiet.Port()));
        TestConfig b(QStringLiteral("B"), flashing.Port());
        b.flashWindow = 1;
        k->AddConfig(b);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(k->desktop->Take(), (QStringList{"flash on", "flash off"}));
        QCOMPARE(dlg.TimerInterval(TimerId::Flash), 1000);

        const auto tick = [&] {
            dlg.OnTimer(TimerId::Flash);
            return k->desktop->Take();
        };
        QCOMPARE(tick(), QStringList{"flash on"});
        QCOMPARE(dlg.TimerInterval(TimerId::Flash), 1000);
        QCOMPARE(tick(), QStringList{"flash off"});
        ResetCurrent(QStringLiteral("A"));
        QCOMPARE(tick(), QStringList{"flash on"});
        ResetCurrent(QStringLiteral("B"));
        QCOMPARE(tick(), QStringList{"flash off"});
        QCOMPARE(dlg.TimerInterval(TimerId::Flash), -1);
        QCOMPARE(tick(), QStringList());
        QCOMPARE(dlg.TimerInterval(TimerId::Flash), -1);
    }

    // Reset Current Counter names its configuration by the combo box's edit text, exactly;
    // a text that names none resets nothing.
    void resetCurrentByExactName_data() {
        QTest::addColumn<QString>("editText");
        QTest::addColumn<bool>("resetsHome");
        QTest::newRow("the name") << "Home" << true;
        QTest::newRow("other case") << "home" << false;
        QTest::newRow("prefix") << "Hom" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("typed text") << "Elsewhere" << false;
    }
    void resetCurrentByExactName() {
        QFETCH(QString, editText);
        QFETCH(bool, resetsHome);
        ScriptedImapServer home, work;
        Dialogue::Session(home, {1, "1", "", "1"});
        Dialogue::Session(work, {1, "1", "", "1"});
        k->AddConfig(TestConfig(QStringLiteral("Home"), home.Port()));
        k->AddConfig(TestConfig(QStringLiteral("Work"), work.Port()));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());

        ResetCurrent(editText);
        QCOMPARE(!dlg.Status(0).HasNewMail(), resetsHome);
        QVERIFY(dlg.Status(1).HasNewMail());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral(" Kerbo - NEW Mail"));
        QCOMPARE(dlg.Status(0).GetUnread(), 1);
    }

    // The tray icon shows the unread messages of every configuration checked, as the counts
    // change; with the option off, the picture alone.
    void trayIconCountsTheUnreadMail_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("first");  // shown after the first poll
        QTest::addColumn<int>("second"); // after the second
        QTest::newRow("on") << 1 << 5 << 4;
        QTest::newRow("off") << 0 << 0 << 0;
    }
    void trayIconCountsTheUnreadMail() {
        QFETCH(int, option);
        QFETCH(int, first);
        QFETCH(int, second);
        ScriptedImapServer home, work;
        Dialogue::Session(home, {2, "", "", "1 2"});
        Dialogue::Session(work, {3, "", "", "1 2 3"});
        Dialogue::Check(home, false, {-1, "", "", "2"});
        Dialogue::Check(work, false, {-1, "", "", "1 2 3"});
        k->AddConfig(TestConfig(QStringLiteral("Home"), home.Port()));
        k->AddConfig(TestConfig(QStringLiteral("Work"), work.Port()));
        k->SetApp(QStringLiteral("UnreadCountOnIcon"), option);
        CNotifierDlg& dlg = k->Open();
        const auto shown = [&] { return dlg.Tray().ShownIcon().pixmap(24).toImage(); };
        const auto expected = [&](int count) {
            return TrayPicture::Decorated(dlg.Tray().Icon(), count, false).pixmap(24).toImage();
        };
        QCOMPARE(shown(), expected(0)); // nothing checked yet
        QVERIFY(k->WaitForPoll());
        QCOMPARE(shown(), expected(first));
        QVERIFY(k->Poll());
        VERIFY_SCRIPT(home);
        VERIFY_SCRIPT(work);
        QCOMPARE(shown(), expected(second));
    }

    // A tray click while a poll waits in a message box (here a refused login) checks at
    // once; the poll's own check follows after the box; the server sees whole checks, one
    // after the other.
    void trayClickDuringPoll() {
        ScriptedImapServer first, refusing, server;
        Dialogue::Session(first, {1, "", "", "1"});
        first.Close();
        Dialogue::Greet(refusing);
        Dialogue::Login(refusing, false);
        Dialogue::Login(refusing);
        Dialogue::Check(refusing, true, {1, "", "", "1"});
        Dialogue::Session(server, {1, "", "", "1"});
        Dialogue::Check(server, false, {2, "2", "", "1 2"});
        Dialogue::Check(server, false, {3, "2 3", "", "1 2 3"});
        k->AddConfig(TestConfig(QStringLiteral("A"), first.Port()));
        k->AddConfig(TestConfig(QStringLiteral("B"), server.Port()));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QTRY_VERIFY(!dlg.Table().Slot(0).IsConnected());
        k->SetPort(QStringLiteral("A"), refusing.Port());
        const qsizetype before = server.Received().size();

        QSignalSpy polls(&dlg.Table(), &CMailboxTable::pollFinished);
        dlg.OnTimer(TimerId::Poll);
        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QCOMPARE(box->text(), LoginFailureText);
        QSignalSpy checks(&dlg.Table(), &CMailboxTable::checkFinished);
        dlg.OnTrayNotify(CNotifierDlg::TrayMouse::LeftPress);
        QVERIFY(checks.wait());
        QCOMPARE(server.Received().size(), before + CommandsPerCheck);
        QCOMPARE(dlg.Status(1).GetTotal(), 2);
        QVERIFY(box->isVisible());

        KerboFixture::Answer(box, QMessageBox::Retry);
        QVERIFY(KerboFixture::CancelOptionsSheet());
        QVERIFY(polls.wait());
        QCOMPARE(server.Received().size(), before + 2 * CommandsPerCheck);
        QCOMPARE(dlg.Status(1).GetTotal(), 3);
        VERIFY_SCRIPT(server);
        VERIFY_SCRIPT(refusing);
    }

    // Once the window shows, the configurations connect and log in without waiting for the
    // first poll, which then takes those logins as its own: LOGIN is sent once, and the titles
    // are those of a poll that connects and logs in.
    void loginsBeginBeforeTheFirstPoll() {
        ScriptedImapServer server;
        Dialogue::Session(server, {1, "", "", "1"});
        k->AddConfig(TestConfig(QStringLiteral("A"), server.Port()));
        CNotifierDlg& dlg = k->Open();
        dlg.KillTimer(TimerId::Poll);
        QTRY_COMPARE(server.Received().size(), 2); // CAPABILITY, LOGIN
        QVERIFY(server.Received().last().contains(" LOGIN "));
        QVERIFY(k->titles.isEmpty());
        QVERIFY(k->Poll());
        VERIFY_SCRIPT(server);
        QCOMPARE(k->titles, (QStringList{"Kerbo - A - Connecting...", "Kerbo - Connected",
                                         "Kerbo - Connected - A- Logging In ",
                                         "Kerbo - Connected - Logged In ", "Kerbo - No New Mail",
                                         "Kerbo - NO NEW Mail"}));
        QCOMPARE(dlg.Status(0).GetTotal(), 1);
    }

    // Without a configuration named on the command line the title names the one the window
    // shows (above); a configuration named there names the title.
    void titleNamesTheCommandLinesConfiguration() {
        ScriptedImapServer server;
        Dialogue::Session(server, {1, "", "", "1"});
        k->AddConfig(TestConfig(QStringLiteral("A"), server.Port()));
        k->Open(QStringLiteral("Work"));
        QVERIFY(k->WaitForPoll());
        VERIFY_SCRIPT(server);
        QCOMPARE(k->titles.mid(0, 3),
                 (QStringList{"Kerbo - Work - Connecting...", "Kerbo - Connected",
                              "Kerbo - Connected - Work- Logging In "}));
    }

    // The configurations connect and log in at once: the second server is asked to log in
    // while the first one's LOGIN is still unanswered. The titles and checks then come in
    // slot order.
    void loginsGoOutTogether() {
        ScriptedImapServer first, second;
        Dialogue::Greet(first);
        first.Expect(QStringLiteral("^a\\d+ LOGIN "))
            .Pause(1s)
            .Send("{tag} OK [CAPABILITY IMAP4rev1] LOGIN completed\r\n");
        Dialogue::Check(first, true, {1, "", "", "1"});
        Dialogue::Session(second, {2, "", "", "1 2"});
        k->AddConfig(TestConfig(QStringLiteral("A"), first.Port()));
        k->AddConfig(TestConfig(QStringLiteral("B"), second.Port()));
        CNotifierDlg& dlg = k->Open();
        std::optional<bool> firstLoggedInAtSecondLogin;
        connect(&second, &ScriptedImapServer::commandReceived, this, [&] {
            if (second.Received().last().contains(" LOGIN "))
                firstLoggedInAtSecondLogin = dlg.Status(0).IsLoggedIn();
        });
        QVERIFY(k->WaitForPoll());
        VERIFY_SCRIPT(first);
        VERIFY_SCRIPT(second);
        QCOMPARE(firstLoggedInAtSecondLogin, std::optional<bool>(false));
        QCOMPARE(
            k->titles,
            (QStringList{"Kerbo - A - Connecting...", "Kerbo - Connected",
                         "Kerbo - Connected - A- Logging In ", "Kerbo - Connected - Logged In ",
                         "Kerbo - A - Connecting...", "Kerbo - Connected",
                         "Kerbo - Connected - A- Logging In ", "Kerbo - Connected - Logged In ",
                         "Kerbo - No New Mail", "Kerbo - NO NEW Mail"}));
        QCOMPARE(dlg.Status(1).GetTotal(), 2);
    }

    // What the early attempts found is told in slot order: the first configuration's
    // refused login, not sent again, before the second's connection failure.
    void failuresToldInSlotOrder() {
        ScriptedImapServer refusing;
        Dialogue::Greet(refusing);
        Dialogue::Login(refusing, false);
        k->AddConfig(TestConfig(QStringLiteral("A"), refusing.Port()));
        k->AddConfig(TestConfig(QStringLiteral("B-down"), RefusingPort()));
        BoxRecorder boxes;
        CNotifierDlg& dlg = k->Open();
        QSignalSpy finished(&dlg, &QDialog::finished);

        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QCOMPARE(boxes.shown, QStringList{LoginFailureText});
        KerboFixture::Answer(box, QMessageBox::Cancel);
        QVERIFY(finished.wait());
        QCOMPARE(boxes.shown,
                 (QStringList{LoginFailureText, ConnectFailureText(QStringLiteral("127.0.0.1"))}));
        VERIFY_SCRIPT(refusing);
        QCOMPARE(refusing.Received().size(), 2); // CAPABILITY, LOGIN
    }

    // A refused login asks Retry or Cancel; Retry tries LOGIN again; a session that never
    // logged in is never checked; Cancel ends the program with -4 once the cycle is over.
    void failedLoginRetriedThenCancelled() {
        ScriptedImapServer refusing, other;
        Dialogue::Greet(refusing);
        Dialogue::Login(refusing, false);
        Dialogue::Login(refusing, false);
        Dialogue::Session(other, {1, "", "", "1"});
        k->AddConfig(TestConfig(QStringLiteral("A"), refusing.Port()));
        k->AddConfig(TestConfig(QStringLiteral("B"), other.Port()));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy polls(&dlg.Table(), &CMailboxTable::pollFinished);
        QSignalSpy finished(&dlg, &QDialog::finished);

        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QCOMPARE(box->text(), LoginFailureText);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Retry | QMessageBox::Cancel);
        QVERIFY(!dlg.Status(0).IsLoggedIn());
        KerboFixture::Answer(box, QMessageBox::Retry);
        QVERIFY(KerboFixture::CancelOptionsSheet());

        box = KerboFixture::WaitForMessageBox();
        QVERIFY2(box, qPrintable(k->titles.join(" | ") +
                                 QString::fromLatin1(refusing.Received().join(" | "))));
        QCOMPARE(box->text(), LoginFailureText);
        KerboFixture::Answer(box, QMessageBox::Cancel);
        QVERIFY(polls.wait());

        // The rest of the cycle ran: the other configuration was logged in and checked.
        VERIFY_SCRIPT(other);
        VERIFY_SCRIPT(refusing);
        QCOMPARE(refusing.Received().size(), 3); // CAPABILITY, LOGIN, LOGIN
        QVERIFY(!dlg.Status(0).IsLoggedIn());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), -4);
        QVERIFY(!dlg.Tray().IsAdded());
        QSignalSpy closed(&dlg, &CNotifierDlg::closed);
        QVERIFY(dlg.IsClosed() || closed.wait());
        QVERIFY(!dlg.Table().Slot(0).Session() && !dlg.Table().Slot(1).Session());
    }

    // Retry logs in with the values stored now: on the same connection when the server
    // settings are unchanged, on a new one when they changed.
    void retryLogsInAgain_data() {
        QTest::addColumn<bool>("serverChanged");
        QTest::newRow("same server") << false;
        QTest::newRow("server changed meanwhile") << true;
    }
    void retryLogsInAgain() {
        QFETCH(bool, serverChanged);
        ScriptedImapServer first, moved;
        Dialogue::Greet(first);
        Dialogue::Login(first, false);
        if (serverChanged) {
            Dialogue::Session(moved, {4, "", "", "1"});
        } else {
            Dialogue::Login(first, true);
            Dialogue::Check(first, true, {4, "", "", "1"});
        }
        k->AddConfig(TestConfig(QStringLiteral("Home"), first.Port()));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy polls(&dlg.Table(), &CMailboxTable::pollFinished);
        QSignalSpy finished(&dlg, &QDialog::finished);
        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        if (serverChanged)
            k->SetPort(QStringLiteral("Home"), moved.Port());
        KerboFixture::Answer(box, QMessageBox::Retry);
        QVERIFY(KerboFixture::CancelOptionsSheet());
        QVERIFY(polls.wait());

        ScriptedImapServer& used = serverChanged ? moved : first;
        VERIFY_SCRIPT(used);
        VERIFY_SCRIPT(first);
        QVERIFY(dlg.Status(0).IsLoggedIn());
        QCOMPARE(dlg.Status(0).GetTotal(), 4);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));
        QVERIFY(k->titles.contains(QStringLiteral("Kerbo - Connected - Logged In ")));
        QCOMPARE(finished.size(), 0);
    }

    // A lost connection puts the slot back to not connected with its counts kept; the
    // next poll connects and logs in again.
    void lostConnectionReconnects_data() {
        QTest::addColumn<bool>("duringCheck");
        QTest::newRow("between checks") << false;
        QTest::newRow("during a check") << true;
    }
    void lostConnectionReconnects() {
        QFETCH(bool, duringCheck);
        ScriptedImapServer lost, replacement;
        Dialogue::Session(lost, {3, "3", "1", "2 3"});
        if (duringCheck)
            lost.Expect(QStringLiteral("^a\\d+ NOOP$"));
        lost.Close();
        Dialogue::Session(replacement, {5, "", "", "5"});
        k->AddConfig(TestConfig(QStringLiteral("Home"), lost.Port()));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        if (duringCheck)
            QVERIFY(k->Check());
        QTRY_VERIFY(!dlg.Table().Slot(0).IsConnected());
        QVERIFY(!dlg.Status(0).IsLoggedIn());
        QCOMPARE(dlg.Status(0).GetTotal(), 3);
        QCOMPARE(dlg.Status(0).GetUnread(), 2);
        QCOMPARE(dlg.Status(0).GetDeleted(), 1);
        QVERIFY(dlg.AnyNewMail());

        // A check meanwhile skips the slot and keeps what it knew.
        QVERIFY(k->Check());
        QCOMPARE(dlg.Status(0).GetTotal(), 3);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));

        k->titles.clear();
        k->SetPort(QStringLiteral("Home"), replacement.Port());
        QVERIFY(k->Poll());
        VERIFY_SCRIPT(replacement);
        QCOMPARE(k->titles.first(), QStringLiteral("Kerbo - Home - Connecting..."));
        QVERIFY(dlg.Table().Slot(0).IsConnected());
        QCOMPARE(dlg.Status(0).GetTotal(), 5);
        QVERIFY(!dlg.AnyNewMail());
    }
};

QTEST_MAIN(TestCheckCycle)
#include "test_check_cycle.moc"
