// New mail told by the tray icon's balloon where no notification service runs: a real tray host
// (trayer) on a private X server, a session bus with nobody owning the notification service's
// name. The balloon names the configuration, the mail and how many messages wait; clicking it
// opens the window, or the mail client where the configuration runs one; a counter reset takes
// it away; the option "Desktop notification" off shows none.
#include "XvfbServer.h"
#include "notify/NewMailNotifier.h"
#include "platform/TrayIcon.h"
#include "res/Icons.h"
#include "tests/support/doubles/RecordingDesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

namespace {

// The balloon Qt draws beside an XEmbed tray icon, once it shows.
QWidget* ShownBalloon() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QBalloonTip") == 0)
            return widget;
    }
    return nullptr;
}

QStringList LabelTexts(const QWidget* balloon) {
    QStringList texts;
    for (const QLabel* label : balloon->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

CNewMailArrival Arrival(const CMailConfig& config, int unread = 1) {
    CNewMailArrival arrival;
    arrival.config = config;
    arrival.unread = unread;
    return arrival;
}

CMailConfig Home() {
    CMailConfig config;
    config.Section = QStringLiteral("Configurations\\Home");
    config.Server = QStringLiteral("imap.example");
    config.MailBoxName = QStringLiteral("INBOX");
    config.DesktopNotification = 1;
    return config;
}

} // namespace

class TestTrayBalloon : public QObject {
    Q_OBJECT

    QProcess m_trayer;
    std::unique_ptr<CRecordingDesktop> m_desktop;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<CTrayIcon> m_tray;
    std::unique_ptr<CNewMailNotifier> m_notifier;

private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"), "Xvfb did not start");
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")));
        m_trayer.start(QStringLiteral("trayer"),
                       {QStringLiteral("--SetDockType"), QStringLiteral("false")});
        QVERIFY(m_trayer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }
    void init() {
        m_desktop = std::make_unique<CRecordingDesktop>();
        m_window = std::make_unique<QWidget>();
        m_tray = std::make_unique<CTrayIcon>();
        m_tray->Add(LoadBuiltInIcon(BuiltInIcon::Postbox), QStringLiteral("Kerbo"));
        QTRY_VERIFY_WITH_TIMEOUT(m_tray->IsShownByHost(), 10000);
        m_notifier = std::make_unique<CNewMailNotifier>(m_window.get(), m_tray.get());
    }
    void cleanup() {
        m_notifier.reset();
        m_tray.reset();
        m_window.reset();
        m_desktop.reset();
        QTRY_VERIFY(!ShownBalloon());
    }
    void cleanupTestCase() {
        m_trayer.terminate();
        m_trayer.waitForFinished(5000);
    }

    // The balloon shows the configuration's name over the body of its notification.
    void balloonTellsOfTheMail() {
        CNewMailArrival arrival = Arrival(Home(), 3);
        arrival.newest = {{QStringLiteral("Ann"), QStringLiteral("Lunch")}};
        arrival.moreNew = 1;
        arrival.waiting = 2;
        m_notifier->NotifyNewMail(arrival);
        QWidget* balloon = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((balloon = ShownBalloon()) != nullptr, 10000);
        const QStringList texts = LabelTexts(balloon);
        QVERIFY2(texts.contains(QStringLiteral("Home")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("Server: imap.example\nMailbox: INBOX\nUnread: 3\n"
                                               "2 new messages\nAnn: Lunch\nand 1 more")),
                 qPrintable(texts.join('|')));
        QVERIFY(!m_notifier->DesktopNotifications().Has(CNotifications::Capability::Actions));
    }

    // Clicking the balloon opens the window; where the configuration runs the mail client on
    // new mail, it starts the client instead.
    void clickOpensTheWindowOrTheClient_data() {
        QTest::addColumn<int>("runMailClient");
        QTest::addColumn<int>("windowWanted");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("window") << 0 << 1 << QStringList();
        QTest::newRow("mail client") << 1 << 0 << QStringList{"open mailer.exe in C:/Mail"};
    }
    void clickOpensTheWindowOrTheClient() {
        QFETCH(int, runMailClient);
        QFETCH(int, windowWanted);
        QFETCH(QStringList, events);
        m_notifier->SetMailClient(QStringLiteral("mailer.exe"), QStringLiteral("Mailer"),
                                  QStringLiteral("C:/Mail"), true);
        CMailConfig config = Home();
        config.RunMailClient = runMailClient;
        QSignalSpy wanted(m_notifier.get(), &CNewMailNotifier::windowWanted);
        m_notifier->NotifyNewMail(Arrival(config));
        QWidget* balloon = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((balloon = ShownBalloon()) != nullptr, 10000);
        m_desktop->Take(); // the launch on new mail
        QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!ShownBalloon(), 5000);
        QCOMPARE(wanted.size(), windowWanted);
        QStringList seen = m_desktop->Take();
        seen.removeAll(QStringLiteral("find Mailer"));
        QCOMPARE(seen, events);
    }

    // A counter reset closes the configuration's notification: its balloon goes; another
    // configuration's stays.
    void closeTakesTheBalloonAway() {
        m_notifier->NotifyNewMail(Arrival(Home()));
        QTRY_VERIFY_WITH_TIMEOUT(ShownBalloon(), 10000);
        m_notifier->DesktopNotifications().Close(QStringLiteral("Configurations\\Work"));
        QTest::qWait(100);
        QVERIFY(ShownBalloon());
        m_notifier->DesktopNotifications().Close(QStringLiteral("configurations\\home"));
        QTRY_VERIFY_WITH_TIMEOUT(!ShownBalloon(), 5000);
        QCOMPARE(m_tray->MessageTitle(), QString());
    }

    // With "Desktop notification" off there is no balloon.
    void optionOffShowsNone() {
        CMailConfig config = Home();
        config.DesktopNotification = 0;
        m_notifier->NotifyNewMail(Arrival(config));
        QTest::qWait(500);
        QVERIFY(!ShownBalloon());
        QCOMPARE(m_tray->MessageTitle(), QString());
    }
};

int main(int argc, char** argv) {
    return ExecOnPrivateXServer<TestTrayBalloon>(argc, argv);
}

#include "test_tray_balloon.moc"
