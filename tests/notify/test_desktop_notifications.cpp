// The desktop notification of new mail, against a real notification daemon (dunst on a private
// X server) on the test's own session bus: what the daemon receives, the replacement of a
// configuration's notification, its closing by a counter reset, and its actions invoked through
// the daemon: opening, marking the announced mail read on the private Dovecot, muting. A muted
// Kerbo announces nothing and sums up when the mute ends; a service's do-not-disturb mutes it.
// First, with no service on the bus, nothing is sent.
#include "imap/ImapSession.h"
#include "notify/DesktopNotifications.h"
#include "platform/TrayPicture.h"
#include "tests/notify/FakeNotificationService.h"
#include "tests/notify/XvfbServer.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/window/KerboFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");

bool WriteFile(const QString& path, const QByteArray& text, bool executable = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    return true;
}

QString ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the daemon received for one notification, as its rule's script wrote it down.
struct Received {
    QString id, appName, summary, icon, category, desktopEntry, body;
};

// dunst on the given X display, with a script that writes down every notification it shows
// and a menu program that picks the context-menu line holding the text in the "choose" file.
// markup: whether it renders markup in the body (and says so in its capabilities).
class Dunst {
public:
    explicit Dunst(const QByteArray& display, bool markup = true) {
        const QString received = m_dir.filePath("received");
        QDir().mkpath(received);
        const QString config = m_dir.filePath("dunstrc");
        const QString record = m_dir.filePath("record.sh");
        const QString menu = m_dir.filePath("menu.sh");
        const bool written =
            WriteFile(config, "[global]\n    markup = " + QByteArray(markup ? "full" : "no") +
                                  "\n    dmenu = " + menu.toUtf8() +
                                  "\n[record]\n    script = " + record.toUtf8() + "\n") &&
            WriteFile(record,
                      "#!/bin/sh\nf=" + received.toUtf8() +
                          "/$(printf %020d \"$DUNST_TIMESTAMP\")\nt=\"$f.partial\"\n"
                          "printf '%s\\n' \"$DUNST_ID\" \"$DUNST_APP_NAME\" \"$DUNST_SUMMARY\" "
                          "\"$4\" \"$DUNST_CATEGORY\" \"$DUNST_DESKTOP_ENTRY\" > \"$t\"\n"
                          "printf '%s' \"$DUNST_BODY\" >> \"$t\"\nmv \"$t\" \"$f\"\n",
                      true) &&
            WriteFile(menu,
                      "#!/bin/sh\ncd " + m_dir.path().toUtf8() +
                          "\ncat > menu.tmp\ngrep -F -- \"$(cat choose)\" menu.tmp\n"
                          "mv menu.tmp menu\n",
                      true);
        if (!written)
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("dunst"), {QStringLiteral("-config"), config});
        m_running = QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    NotificationService);
            },
            10000);
    }
    ~Dunst() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    Dunst(const Dunst&) = delete;
    Dunst& operator=(const Dunst&) = delete;

    bool IsRunning() const { return m_running; }

    // Every notification shown so far, the oldest first.
    QList<Received> ReceivedNotifications() const {
        QList<Received> received;
        const QDir folder(m_dir.filePath("received"));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            if (name.endsWith(QStringLiteral(".partial")))
                continue; // still being written
            QStringList fields = ReadFile(folder.filePath(name)).split('\n');
            while (fields.size() < 7)
                fields << QString();
            received.append({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                             fields.mid(6).join('\n')});
        }
        return received;
    }
    bool WaitForReceived(int count) const {
        return QTest::qWaitFor([&] { return ReceivedNotifications().size() >= count; }, 10000);
    }

    // dunstctl's answer to the arguments, its surrounding white space removed.
    static QString Control(const QStringList& arguments) {
        QProcess control;
        control.start(QStringLiteral("dunstctl"), arguments);
        if (!control.waitForFinished(10000))
            return QStringLiteral("(no answer)");
        return QString::fromUtf8(control.readAllStandardOutput()).trimmed();
    }
    // The context menu's action whose line holds the text, through the menu program; returns
    // once the menu program has chosen.
    bool ChooseAction(const QString& text) {
        const QString offered = m_dir.filePath("menu");
        QFile::remove(offered);
        return WriteFile(m_dir.filePath("choose"), text.toUtf8()) &&
               Control({QStringLiteral("context")}).isEmpty() &&
               QTest::qWaitFor([&] { return QFile::exists(offered); }, 10000);
    }
    // The lines the context menu offered last.
    QStringList MenuLines() const {
        return ReadFile(m_dir.filePath("menu")).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_running = false;
};

} // namespace

class TestDesktopNotifications : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<XvfbServer> m_xvfb;
    std::unique_ptr<KerboFixture> k;
    QList<QPair<uint, uint>> m_closed; // NotificationClosed: id, reason

    TestConfig Account() {
        TestConfig c(QStringLiteral("Home"), m_dovecot->ImapPort());
        c.encryption = 2; // STARTTLS
        c.useIdle = 0;    // the checks come when the test polls
        c.desktopNotification = 1;
        return c;
    }
    bool Deliver(const QString& subject, const QString& mailbox = QStringLiteral("INBOX")) {
        return m_dovecot->Deliver(QStringLiteral("kerbo"), DovecotFixture::Message(subject),
                                  mailbox);
    }
    // Mail delivered after the first check, which records where the mailbox stands, is new.
    bool OpenThenDeliver(const QString& mailbox = QStringLiteral("INBOX")) {
        k->Open();
        return k->WaitForPoll() && Deliver(QStringLiteral("new"), mailbox) && k->Poll();
    }

public slots:
    void OnClosed(uint id, uint reason) { m_closed.append({id, reason}); }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{QStringLiteral("kerbo"), QStringLiteral("secret")}});
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
        m_xvfb = std::make_unique<XvfbServer>();
        QVERIFY(!m_xvfb->Display().isEmpty());
        QVERIFY(QDBusConnection::sessionBus().connect(
            QString(), QStringLiteral("/org/freedesktop/Notifications"), NotificationService,
            QStringLiteral("NotificationClosed"), this, SLOT(OnClosed(uint, uint))));
    }
    void init() {
        k = std::make_unique<KerboFixture>();
        m_closed.clear();
        QVERIFY(m_dovecot->Expunge(QStringLiteral("kerbo"), QStringLiteral("INBOX"),
                                   QStringLiteral("1:*")));
    }
    void cleanup() { k.reset(); }
    void cleanupTestCase() { m_dovecot.reset(); }

    // Each text in the body is escaped for a service that renders markup, and left as it is
    // for one that shows plain text; several new messages are counted, and extra lines follow.
    void bodyShowsTheTextsAsWritten_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain") << "imap.example"
                               << "INBOX" << 1 << QStringList() << false
                               << "Server: imap.example\nMailbox: INBOX\nUnread: 3";
        QTest::newRow("plain keeps markup characters")
            << "a&b"
            << "<i>Lists</i>" << 0 << QStringList{"x < y"} << false
            << "Server: a&b\nMailbox: <i>Lists</i>\nUnread: 3\nx < y";
        QTest::newRow("several new messages counted")
            << "imap.example"
            << "INBOX" << 7 << QStringList{"Ann: Hello", "and 6 more"} << false
            << "Server: imap.example\nMailbox: INBOX\nUnread: 3\n7 new messages\nAnn: Hello\n"
               "and 6 more";
        QTest::newRow("markup escaped")
            << "a&b"
            << "<i>Lists</i>" << 3 << QStringList{"\"Ann\" <ann@example>", "and 2 more"} << true
            << "Server: a&amp;b\nMailbox: &lt;i&gt;Lists&lt;/i&gt;\nUnread: 3\n3 new messages\n"
               "&quot;Ann&quot; &lt;ann@example&gt;\nand 2 more";
    }
    void bodyShowsTheTextsAsWritten() {
        QFETCH(QString, server);
        QFETCH(QString, mailbox);
        QFETCH(int, newCount);
        QFETCH(QStringList, lines);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        NewMailNotice notice;
        notice.config.Server = server;
        notice.config.MailBoxName = mailbox;
        notice.unread = 3;
        notice.newCount = newCount;
        notice.lines = lines;
        QCOMPARE(NotificationBody(notice, markup), body);
    }

    // The new-mail icon by its theme name; its file where only the program's own prefix holds
    // it; never a file of the source tree.
    void iconIsTheNewMailIcon_data() {
        QTest::addColumn<bool>("inTheme");
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<bool>("named");
        QTest::newRow("nowhere") << false << false << true;
        QTest::newRow("in the icon theme") << true << false << true;
        QTest::newRow("in the theme and beside the program") << true << true << true;
        QTest::newRow("beside the program only") << false << true << false;
    }
    void iconIsTheNewMailIcon() {
        QFETCH(bool, inTheme);
        QFETCH(bool, besideProgram);
        QFETCH(bool, named);
        const QString apps = QStringLiteral("/share/icons/hicolor/scalable/apps");
        QTemporaryDir data;
        if (inTheme) {
            QVERIFY(QDir().mkpath(data.path() + apps));
            QVERIFY(WriteFile(data.path() + apps + "/kerbo-new-mail.svg", "<svg/>"));
        }
        // The program's prefix: the folder above the test's own.
        const QString prefix = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
        const QString installed = prefix + apps + QStringLiteral("/kerbo-new-mail.svg");
        if (besideProgram) {
            QVERIFY(QDir().mkpath(prefix + apps));
            QVERIFY(WriteFile(installed, "<svg/>"));
        }
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", (data.path() + "/share").toUtf8());
        const QString icon = NotificationIcon();
        qputenv("XDG_DATA_DIRS", dataDirs);
        const QString expected =
            named ? QStringLiteral("kerbo-new-mail") : QFileInfo(installed).canonicalFilePath();
        if (besideProgram)
            QVERIFY(QDir(prefix + QStringLiteral("/share")).removeRecursively());
        QCOMPARE(icon, expected);
    }

    // With no notification service on the bus the check runs as ever: no Notify goes out, no
    // message box opens and nothing waits; the tray icon's balloon tells of the mail instead.
    void noServiceSendsNothing() {
        QVERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(NotificationService));
        QProcess monitor;
        monitor.start(QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--session"),
                       QStringLiteral("interface='org.freedesktop.Notifications'"),
                       QStringLiteral("type='error'")});
        QByteArray seen;
        auto waitFor = [&](const QByteArray& text) {
            return QTest::qWaitFor(
                [&] {
                    seen += monitor.readAllStandardOutput();
                    return seen.contains(text);
                },
                10000);
        };
        QVERIFY(waitFor("NameLost")); // the monitor has taken its place on the bus
        k->AddConfig(Account());
        QVERIFY(OpenThenDeliver());
        QCOMPARE(k->dlg->windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QVERIFY(waitFor("org.freedesktop.DBus.Error.ServiceUnknown"));
        QVERIFY2(seen.contains("member=GetCapabilities"), seen.constData());
        QVERIFY2(!seen.contains("member=Notify"), seen.constData());
        // The monitor may see the error before Kerbo has read it.
        QTRY_COMPARE(k->dlg->Tray().MessageTitle(), QStringLiteral("Home"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMessageBox*>(widget) || !widget->isVisible());
        QCOMPARE(k->dlg->Tray().MessageText(),
                 QStringLiteral("Server: 127.0.0.1\nMailbox: INBOX\nUnread: 1"));
        monitor.kill();
        monitor.waitForFinished();
    }

    // The body is escaped for a daemon that renders markup and sent as it is to one that does
    // not, as each daemon's capabilities say.
    void bodyEscapedWhereTheDaemonRendersMarkup_data() {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("markup") << true
                                << "Server: 127.0.0.1\nMailbox: &lt;b&gt;R&amp;-D\nUnread: 1";
        QTest::newRow("plain") << false << "Server: 127.0.0.1\nMailbox: <b>R&-D\nUnread: 1";
    }
    void bodyEscapedWhereTheDaemonRendersMarkup() {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        // The name as the user types it ("&-" is how a mailbox name spells '&').
        const QString mailbox = QStringLiteral("<b>R&-D");
        (void)m_dovecot->Doveadm({"mailbox", "create", "-u", "kerbo", mailbox}); // may exist
        QVERIFY(m_dovecot->Expunge(QStringLiteral("kerbo"), mailbox, QStringLiteral("1:*")));
        Dunst dunst(m_xvfb->Display(), markup);
        QVERIFY(dunst.IsRunning());
        TestConfig account = Account();
        account.mailbox = mailbox;
        k->AddConfig(account);
        QVERIFY(OpenThenDeliver(mailbox));
        QVERIFY(dunst.WaitForReceived(1));
        QCOMPARE(dunst.ReceivedNotifications().first().body, body);
    }

    // With "Show sender and subject" on, the body lists the newest new messages, five at
    // most, then how many more there are; with it off, neither.
    void bodyListsTheNewestMessages_data() {
        QTest::addColumn<int>("showMailHeaders");
        QTest::addColumn<QString>("body");
        const QString counts =
            QStringLiteral("Server: 127.0.0.1\nMailbox: INBOX\nUnread: 7\n7 new messages");
        QString listed = counts;
        for (int i = 7; i > 2; --i)
            listed += QStringLiteral("\nSender: message %1").arg(i);
        QTest::newRow("on") << 1 << listed + QStringLiteral("\nand 2 more");
        QTest::newRow("off") << 0 << counts;
    }
    void bodyListsTheNewestMessages() {
        QFETCH(int, showMailHeaders);
        QFETCH(QString, body);
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        k->AddConfig(Account());
        k->SetApp(QStringLiteral("ShowMailHeaders"), showMailHeaders);
        k->Open();
        QVERIFY(k->WaitForPoll());
        for (int i = 1; i <= 7; ++i)
            QVERIFY(Deliver(QStringLiteral("message %1").arg(i)));
        QVERIFY(k->Poll());
        QVERIFY(dunst.WaitForReceived(1));
        QCOMPARE(dunst.ReceivedNotifications().first().body, body);
    }

    // New mail shows one notification; more mail replaces it under the same id; a counter
    // reset closes it through the service.
    void notificationIsReplacedThenClosedByReset() {
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        k->AddConfig(Account());
        QVERIFY(OpenThenDeliver());
        QVERIFY(dunst.WaitForReceived(1));
        const Received first = dunst.ReceivedNotifications().first();
        QCOMPARE(first.appName, QStringLiteral("Kerbo"));
        QCOMPARE(first.summary, QStringLiteral("Home"));
        QCOMPARE(first.body, QStringLiteral("Server: 127.0.0.1\nMailbox: INBOX\nUnread: 1"));
        QCOMPARE(first.icon, QStringLiteral("kerbo-new-mail"));
        QCOMPARE(first.category, QStringLiteral("email.arrived"));
        QCOMPARE(first.desktopEntry, QStringLiteral("kerbo"));
        // With no mail client set, the menu offers to open, to mark the mail read and to mute;
        // choosing none.
        QVERIFY(dunst.ChooseAction(QStringLiteral("(nothing matches)")));
        QStringList offered = dunst.MenuLines();
        offered.sort();
        QCOMPARE(offered, (QStringList{"#Mark as read (Home) [" + first.id + ",mark-read]",
                                       "#Mute for 1 hour (Home) [" + first.id + ",mute-hour]",
                                       "#Open (Home) [" + first.id + ",default]"}));

        QVERIFY(Deliver(QStringLiteral("second")));
        QVERIFY(k->Poll());
        QVERIFY(dunst.WaitForReceived(2));
        const Received second = dunst.ReceivedNotifications().at(1);
        QCOMPARE(second.id, first.id);
        QCOMPARE(second.body,
                 QStringLiteral("Server: 127.0.0.1\nMailbox: INBOX\nUnread: 2\n2 new messages"));
        QCOMPARE(Dunst::Control({QStringLiteral("count"), QStringLiteral("displayed")}),
                 QStringLiteral("1"));

        QVERIFY(k->Poll()); // nothing new: nothing sent
        k->dlg->OnCommand(Id::ResetCounter, false);
        constexpr uint ClosedByCall = 3;
        QVERIFY(QTest::qWaitFor([&] { return !m_closed.isEmpty(); }, 10000));
        QCOMPARE(m_closed, (QList<QPair<uint, uint>>{{first.id.toUInt(), ClosedByCall}}));
        QCOMPARE(Dunst::Control({QStringLiteral("count"), QStringLiteral("displayed")}),
                 QStringLiteral("0"));
        QCOMPARE(dunst.ReceivedNotifications().size(), 2);
    }

    // Kerbo's end takes its notification away.
    void endOfTheProgramClosesTheNotification() {
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        k->AddConfig(Account());
        QVERIFY(OpenThenDeliver());
        QVERIFY(dunst.WaitForReceived(1));
        k->Close();
        constexpr uint ClosedByCall = 3;
        QVERIFY(QTest::qWaitFor([&] { return !m_closed.isEmpty(); }, 10000));
        QCOMPARE(m_closed.first().second, ClosedByCall);
        QCOMPARE(Dunst::Control({QStringLiteral("count"), QStringLiteral("displayed")}),
                 QStringLiteral("0"));
    }

    // A notification asked for while the previous one is on its way replaces it once its id
    // is known, and a close asked for meanwhile takes away what was shown.
    void requestsWhileSendingWaitForTheId() {
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        CMailConfig config;
        config.Section = CSettingsStore::ConfigurationsPrefix + QStringLiteral("Home");
        CDesktopNotifications notifications;
        notifications.Notify({.config = config, .unread = 1});
        notifications.Notify({.config = config, .unread = 2});
        notifications.Notify({.config = config, .unread = 3});
        QVERIFY(dunst.WaitForReceived(2));
        QTest::qWait(200); // time for a third that should not come
        const QList<Received> received = dunst.ReceivedNotifications();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(1).id, received.at(0).id);
        QVERIFY(received.at(1).body.endsWith(QStringLiteral("Unread: 3")));

        notifications.Notify({.config = config, .unread = 4});
        notifications.Close(config.Section);
        QVERIFY(QTest::qWaitFor([&] { return !m_closed.isEmpty(); }, 10000));
        QCOMPARE(Dunst::Control({QStringLiteral("count"), QStringLiteral("displayed")}),
                 QStringLiteral("0"));
    }

    // The default action brings the hidden window back to the front; "Run Mail Client" starts
    // the client the settings name, in its working directory.
    void actionsInvokedThroughTheDaemon() {
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        QTemporaryDir client;
        const QString program = client.filePath("mailer.sh");
        QVERIFY(WriteFile(program, "#!/bin/sh\necho started > marker\n", true));
        k->SetApp(QStringLiteral("MailClient"), program);
        k->SetApp(QStringLiteral("MailClientWorkingDirectory"), client.path());
        k->AddConfig(Account());
        k->desktop.reset(); // the real desktop starts the client
        QVERIFY(OpenThenDeliver());
        QVERIFY(dunst.WaitForReceived(1));

        QVERIFY(dunst.ChooseAction(QStringLiteral("Run Mail Client")));
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(client.filePath("marker")); }, 10000));
        const QString id = dunst.ReceivedNotifications().first().id;
        QVERIFY2(dunst.MenuLines().contains("#Run Mail Client (Home) [" + id + ",run-mail-client]"),
                 qPrintable(dunst.MenuLines().join('\n')));

        QVERIFY(Deliver(QStringLiteral("second")));
        QVERIFY(k->Poll());
        QVERIFY(dunst.WaitForReceived(2));
        CNotifierDlg& dlg = *k->dlg;
        dlg.hide(); // as minimising to the tray does
        QCOMPARE(Dunst::Control({QStringLiteral("action"), QStringLiteral("0")}), QString());
        QVERIFY(QTest::qWaitFor([&] { return dlg.isVisible(); }, 10000));
        QVERIFY(!dlg.isMinimized());
        QCOMPARE(QGuiApplication::focusWindow(), dlg.windowHandle());
    }

    // "Mark as read" in the notification's menu sets \Seen on exactly the messages it told of,
    // not on mail that was there before nor on mail delivered after it, and the counts follow.
    // Once the mailbox's UIDVALIDITY has changed it marks nothing, and says why.
    void markAsReadFromTheNotification_data() {
        QTest::addColumn<bool>("uidValidityChanged");
        QTest::newRow("the messages told of") << false;
        QTest::newRow("UIDVALIDITY changed since") << true;
    }
    void markAsReadFromTheNotification() {
        QFETCH(bool, uidValidityChanged);
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        QVERIFY(Deliver("there before"));
        k->AddConfig(Account());
        k->Open();
        QVERIFY(k->WaitForPoll());
        QVERIFY(Deliver("one"));
        QVERIFY(Deliver("two"));
        QVERIFY(k->Poll());
        QVERIFY(dunst.WaitForReceived(1));
        QVERIFY(dunst.ReceivedNotifications().first().body.contains("2 new messages"));
        QVERIFY(Deliver("after the notification"));
        if (uidValidityChanged) {
            QVERIFY(
                m_dovecot->Doveadm({"mailbox", "update", "-u", "kerbo", "--uid-validity",
                                    QString::number(QDateTime::currentSecsSinceEpoch()), "INBOX"}));
            k->dlg->Table().Slot(0).DropConnection();
            QVERIFY(k->Poll());
        }
        QVERIFY(dunst.ChooseAction(QStringLiteral("Mark as read")));
        if (uidValidityChanged) {
            QMessageBox* box = KerboFixture::WaitForMessageBox();
            QVERIFY(box);
            QVERIFY2(box->text().contains(QStringLiteral("has changed on the server")),
                     qPrintable(box->text()));
            KerboFixture::Answer(box, QMessageBox::Ok);
            QCOMPARE(m_dovecot->SeenSubjects("kerbo"), QStringList());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_dovecot->SeenSubjects("kerbo"), (QStringList{"one", "two"}),
                                  10000);
        QTRY_COMPARE(k->dlg->Status(0).GetUnread(), 2);
        QVERIFY(!KerboFixture::WaitForMessageBox(200));
    }

    // Muted, Kerbo announces nothing (no beep, no message window, no notification) while the
    // counts, the tip and the icon follow the mail; when the mute ends, one notification tells
    // how many of the messages that came meanwhile are still unread. Muted for an hour from the
    // tray, or by quiet hours that run past midnight.
    void mutedAnnouncesNothingThenOneSummary_data() {
        QTest::addColumn<bool>("quietHours");
        QTest::addColumn<QString>("until");
        QTest::newRow("muted for an hour") << false << "2025-06-07 00:30";
        QTest::newRow("quiet hours across midnight") << true << "2025-06-07 07:00";
    }
    void mutedAnnouncesNothingThenOneSummary() {
        QFETCH(bool, quietHours);
        QFETCH(QString, until);
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
        k->system->SetNow(QDateTime::fromString("2025-06-06 23:30", format)); // a Friday
        TestConfig account = Account();
        account.beep = account.displayMBox = 1;
        k->AddConfig(account);
        if (quietHours) {
            k->SetApp(QStringLiteral("QuietHours"), 1);
            k->SetApp(QStringLiteral("QuietFrom"), QStringLiteral("22:00"));
            k->SetApp(QStringLiteral("QuietTo"), QStringLiteral("07:00"));
            k->SetApp(QStringLiteral("QuietDays"), 0x10); // Fridays
        }
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        if (!quietHours)
            dlg.OnCommand(Id::TrayMuteHour, true);
        CMuteState& mute = dlg.Notifier().Mute();
        QVERIFY(mute.IsMuted());
        QCOMPARE(mute.Until(), QDateTime::fromString(until, format));
        QCOMPARE(dlg.Tray().Tip(), "Kerbo = No New Mail - muted until Sat " + until.right(5));

        for (const char* subject : {"one", "two", "three"})
            QVERIFY(Deliver(subject));
        QVERIFY(k->Poll());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QCOMPARE(dlg.Tray().Tip(), " Kerbo - NEW Mail - muted until Sat " + until.right(5));
        QCOMPARE(dlg.Status(0).GetUnread(), 3);
        for (int side : {22, 32}) {
            QCOMPARE(dlg.Tray().ShownIcon().pixmap(side).toImage(),
                     TrayPicture::Decorated(dlg.NewMailIcon(), 3, true).pixmap(side).toImage());
        }
        QCOMPARE(k->desktop->Take(), QStringList());
        QVERIFY(dlg.NewMailWindows().isEmpty());
        // Another client reads one of them meanwhile.
        QVERIFY(m_dovecot->Doveadm(
            {"flags", "add", "-u", "kerbo", "\\Seen", "mailbox", "INBOX", "subject", "two"}));
        QVERIFY(k->Poll());
        QCOMPARE(dlg.Status(0).GetUnread(), 2);
        QTest::qWait(300); // time for a notification that should not come
        QCOMPARE(dunst.ReceivedNotifications().size(), 0);

        k->system->SetNow(QDateTime::fromString(until, format));
        mute.OnTimer();
        QVERIFY(!mute.IsMuted());
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral(" Kerbo - NEW Mail"));
        QVERIFY(dunst.WaitForReceived(1));
        const Received summary = dunst.ReceivedNotifications().first();
        QCOMPARE(summary.summary, QStringLiteral("Home"));
        QCOMPARE(summary.body, QStringLiteral("Server: 127.0.0.1\nMailbox: INBOX\nUnread: 2\n"
                                              "2 new messages while muted"));
        QTest::qWait(300);
        QCOMPARE(dunst.ReceivedNotifications().size(), 1);
        QCOMPARE(k->desktop->Take(), QStringList());
        QVERIFY(dlg.NewMailWindows().isEmpty());

        // Its own "Mute for 1 hour" mutes Kerbo again.
        QVERIFY(dunst.ChooseAction(QStringLiteral("Mute for 1 hour")));
        QTRY_VERIFY(mute.IsMuted());
        QCOMPARE(mute.Until(), QDateTime::fromString(until, format).addSecs(3600));
    }

    // Mail that came to the first folder, then to a further one alone, while muted: the summary
    // counts both, and its "Mark as read" marks exactly those messages in both folders.
    void mutedSummaryOfSeveralFolders() {
        Dunst dunst(m_xvfb->Display());
        QVERIFY(dunst.IsRunning());
        const QString folder = QStringLiteral("Muted");
        QVERIFY(m_dovecot->Doveadm({"mailbox", "create", "-u", "kerbo", folder}));
        QVERIFY(Deliver("listed before", folder));
        TestConfig account = Account();
        account.moreMailboxes = folder;
        k->AddConfig(account);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        dlg.OnCommand(Id::TrayMuteHour, true);
        QVERIFY(Deliver("one"));
        QVERIFY(k->Poll());
        QVERIFY(Deliver("listed", folder));
        QVERIFY(k->Poll());
        QCOMPARE(dlg.Status(0).GetUnread(), 3);

        dlg.Notifier().Mute().Unmute();
        QVERIFY(dunst.WaitForReceived(1));
        QVERIFY2(dunst.ReceivedNotifications().first().body.endsWith("2 new messages while muted"),
                 qPrintable(dunst.ReceivedNotifications().first().body));
        QVERIFY(dunst.ChooseAction(QStringLiteral("Mark as read")));
        QTRY_COMPARE_WITH_TIMEOUT(m_dovecot->SeenSubjects("kerbo", folder), QStringList{"listed"},
                                  10000);
        QCOMPARE(m_dovecot->SeenSubjects("kerbo"), QStringList{"one"});
        QTRY_COMPARE(dlg.Status(0).GetUnread(), 1);
        QVERIFY(!KerboFixture::WaitForMessageBox(200));
    }

    // Where the notification service is in do-not-disturb ("Inhibited"), Kerbo is muted, and the
    // tip says by whom; when the service says it has ended, the summary follows.
    void servicesDoNotDisturbMutes() {
        FakeNotificationService service;
        service.SetInhibited(true);
        QVERIFY(service.IsRegistered());
        TestConfig account = Account();
        account.beep = 1;
        k->AddConfig(account);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QTRY_VERIFY(dlg.Notifier().Mute().IsMuted());
        QVERIFY(Deliver("during"));
        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList());
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral(" Kerbo - NEW Mail - muted by the desktop"));
        QVERIFY(service.received.isEmpty());

        service.SetInhibited(false);
        QTRY_COMPARE(service.received.size(), 1);
        QCOMPARE(service.received.first().body,
                 QStringLiteral("Server: 127.0.0.1\nMailbox: INBOX\n"
                                "Unread: 1\n1 new message while muted"));
        QVERIFY(!dlg.Notifier().Mute().IsMuted());
    }
};

QTEST_MAIN(TestDesktopNotifications)
#include "test_desktop_notifications.moc"
