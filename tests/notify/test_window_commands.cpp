// The tray icon's commands, the menus' enabling of Run Mail Client, minimising to the
// tray and every way of ending the program, on the real main window.
#include "platform/DropDownComboBox.h"
#include "tests/support/window/KerboFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

class TestWindowCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<KerboFixture> k;

    QAction* MenuItem(QWidget* menu, int id) { return CNotifierDlg::FindMenuItem(menu, id); }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() {
        k = std::make_unique<KerboFixture>();
        k->store->CreateConfigurationsKey();
    }
    void cleanup() { k.reset(); }

    // "Run Mail Client" follows MailClient in the button, the menu bar and the tray menu;
    // from a menu it does nothing while no client is set.
    void runMailClientFollowsTheSetting_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("no client") << "" << false << QStringList();
        QTest::newRow("client set")
            << "/usr/bin/mailer" << true << QStringList{"find Mailer", "open /usr/bin/mailer in "};
    }
    void runMailClientFollowsTheSetting() {
        QFETCH(QString, client);
        QFETCH(bool, enabled);
        QFETCH(QStringList, events);
        k->SetApp(QStringLiteral("MailClient"), client);
        k->SetApp(QStringLiteral("MailClientWindowName"), QStringLiteral("Mailer"));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(k->Button(Id::RunMailClient)->isEnabled(), enabled);
        QCOMPARE(MenuItem(dlg.MainMenu(), Id::RunMailClient)->isEnabled(), enabled);
        QCOMPARE(dlg.OnUpdateRunMailClient(), enabled);

        dlg.OnTrayNotify(CNotifierDlg::TrayMouse::RightPress);
        QCOMPARE(MenuItem(dlg.TrayPopup(), Id::RunMailClient)->isEnabled(), enabled);
        dlg.TrayPopup()->close();

        dlg.OnCommand(Id::RunMailClient, true);
        QCOMPARE(k->desktop->Take(), events);
    }

    // The tray menu opens with its check and reset items enabled.
    void trayMenuEnablesItsCommands() {
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        for (int id : {Id::TrayCheckMail, Id::TrayResetCounter, Id::TrayResetAll})
            MenuItem(dlg.TrayPopup(), id)->setEnabled(false);
        QCOMPARE(dlg.OnTrayNotify(CNotifierDlg::TrayMouse::RightPress), 1);
        QVERIFY(dlg.TrayPopup()->isVisible());
        for (int id :
             {Id::TrayOpen, Id::TrayCheckMail, Id::TrayResetCounter, Id::TrayResetAll, Id::Exit})
            QVERIFY2(MenuItem(dlg.TrayPopup(), id)->isEnabled(), qPrintable(QString::number(id)));
        dlg.TrayPopup()->close();
    }

    // Minimised, the window hides; a left press checks whether it is shown or hidden;
    // a double-click or "Open" brings it back.
    void minimiseToTrayAndBack_data() {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("double-click") << true;
        QTest::newRow("Open") << false;
    }
    void minimiseToTrayAndBack() {
        QFETCH(bool, byDoubleClick);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        dlg.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(dlg.isHidden());

        dlg.setWindowTitle(QStringLiteral("Kerbo"));
        QSignalSpy checks(&dlg.Table(), &CMailboxTable::checkFinished);
        dlg.OnTrayNotify(CNotifierDlg::TrayMouse::LeftPress);
        QTRY_COMPARE(checks.size(), 1);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));

        if (byDoubleClick)
            dlg.OnTrayNotify(CNotifierDlg::TrayMouse::DoubleClick);
        else
            MenuItem(dlg.TrayPopup(), Id::TrayOpen)->trigger();
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.isMinimized());
        QCOMPARE(checks.size(), 1);
    }

    // Without a tray, minimising leaves the window in the taskbar, where it can be restored,
    // and the user is told once why.
    void minimiseWithoutTray() {
        k->desktop->TrayAvailable = false;
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        dlg.setWindowState(Qt::WindowMinimized);
        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QVERIFY(box->text().startsWith(QStringLiteral("No system tray is available")));
        // Like every window of the program, the box carries Kerbo's icon.
        QCOMPARE(box->windowIcon().pixmap(32).toImage(), dlg.windowIcon().pixmap(32).toImage());
        QVERIFY(!dlg.windowIcon().isNull());
        QVERIFY(dlg.isVisible());
        KerboFixture::Answer(box, QMessageBox::Ok);

        dlg.setWindowState(Qt::WindowNoState);
        dlg.setWindowState(Qt::WindowMinimized);
        QVERIFY(dlg.isVisible());
        QVERIFY(!KerboFixture::WaitForMessageBox(200));
    }

    // Every way out ends the window with its result and removes the tray icon at once; the
    // sessions then say LOGOUT and close.
    void everyWayOutEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Quit button") << "quit" << 0;
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("close box") << "close" << 0;
        QTest::newRow("Exit in the menu bar") << "menu exit" << 1;
        QTest::newRow("Exit in the tray menu") << "tray exit" << 1;
    }
    void everyWayOutEndsTheProgram() {
        QFETCH(QString, how);
        QFETCH(int, result);
        ScriptedImapServer server;
        Dialogue::Session(server, {});
        k->AddConfig(TestConfig(QStringLiteral("Home"), server.Port()));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QVERIFY(dlg.Table().Slot(0).Session());
        QSignalSpy finished(&dlg, &QDialog::finished);

        if (how == QLatin1String("quit"))
            k->Button(Id::Quit)->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dlg.close();
        else if (how == QLatin1String("menu exit"))
            MenuItem(dlg.MainMenu(), Id::Exit)->trigger();
        else
            MenuItem(dlg.TrayPopup(), Id::Exit)->trigger();

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
        QVERIFY(!dlg.Tray().IsAdded());
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), -1);
        QCOMPARE(dlg.TimerInterval(TimerId::Flash), -1);
        QSignalSpy closed(&dlg, &CNotifierDlg::closed);
        QVERIFY(closed.wait());
        QVERIFY(!dlg.Table().Slot(0).Session());
        QVERIFY(server.Received().last().endsWith(" LOGOUT"));
    }

    // Exit while the poll waits in the box of a refused login: the box goes, the poll ends
    // without asking anything more, the connection says LOGOUT, and the window closes within
    // the time limit.
    void exitWhileABoxWaits() {
        ScriptedImapServer refusing;
        Dialogue::Greet(refusing);
        Dialogue::Login(refusing, false);
        k->AddConfig(TestConfig(QStringLiteral("Home"), refusing.Port()));
        CNotifierDlg& dlg = k->Open();
        QPointer<QMessageBox> box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QVERIFY(dlg.Table().IsPolling());

        QSignalSpy closed(&dlg, &CNotifierDlg::closed);
        QElapsedTimer clock;
        clock.start();
        MenuItem(dlg.TrayPopup(), Id::Exit)->trigger();
        QVERIFY(closed.wait());
        QVERIFY(clock.elapsed() < CMailboxTable::CloseTimeLimit.count());
        QVERIFY(!box || !box->isVisible());
        QVERIFY(!KerboFixture::WaitForMessageBox(200));
        QVERIFY(!dlg.Table().IsPolling());
        QVERIFY(refusing.Received().last().endsWith(" LOGOUT"));
    }
};

QTEST_MAIN(TestWindowCommands)
#include "test_window_commands.moc"
