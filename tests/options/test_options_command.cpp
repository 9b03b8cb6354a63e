// The main window's Options, About and Help commands: one sheet or box at a time, opened
// without blocking, and the question after a connection change whatever closed the sheet.

#include "SheetTestSupport.h"
#include "about/AboutDlg.h"
#include "about/UserManual.h"
#include "app/NotifierDlg.h"
#include "config/PasswordProtection.h"
#include "platform/Autostart.h"
#include "res/Resource.h"
#include "tests/about/ViewerEnvironment.h"
#include "tests/support/window/KerboFixture.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

using namespace SheetTest;

namespace {
template <typename T> QList<T*> OpenWindows() {
    QList<T*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            windows << window;
    }
    return windows;
}

template <typename T> T* WaitForWindow() {
    if (!QTest::qWaitFor([] { return OpenWindows<T>().size() == 1; }, 5000))
        qFatal("the window did not open");
    return OpenWindows<T>().first();
}

const QString ConnectionQuestion =
    "Connection information changed.\nChanges will not take effect until the program is "
    "restarted.\nExit now?";
} // namespace

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestOptionsCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<KerboFixture> k;

    // A main window over a store without configurations, so that nothing polls.
    CNotifierDlg& Open() { return k->Open(); }
    void ClickHelp(CNotifierDlg& dlg) {
        for (QPushButton* button : dlg.findChildren<QPushButton*>()) {
            if (button->property("commandId").toInt() == Id::Help)
                Click(button);
        }
    }
    void Trigger(QWidget* menu, int id) {
        QAction* item = CNotifierDlg::FindMenuItem(menu, id);
        QVERIFY(item);
        item->trigger();
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() { k = std::make_unique<KerboFixture>(); }
    // A failed test may leave a sheet, a box or the question open.
    void cleanup() {
        for (int round = 0; round < 2; ++round) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (qobject_cast<QDialog*>(window) && window != k->dlg.get())
                    window->close();
            }
            QApplication::processEvents();
        }
        k.reset();
    }

    // The menu bar's and the tray menu's Options open the sheet, once: asking again while it
    // is open brings it forward. The sheet starts with the main window's values.
    void optionsOpensOneSheet() {
        CNotifierDlg& dlg = Open();
        Trigger(dlg.MainMenu(), Id::Options);
        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        QCOMPARE(sheet->windowModality(), Qt::ApplicationModal);
        Trigger(dlg.TrayPopup(), Id::TrayOptions);
        QApplication::processEvents();
        QCOMPARE(OpenWindows<CMyPropertySheet>().size(), 1);
        ClickTab(*sheet, 1);
        QCOMPARE(Control<QLineEdit>(&sheet->m_pageServer, "port")->text(), "143");
        ClickTab(*sheet, 2);
        QCOMPARE(Control<QLineEdit>(&sheet->m_pageNotify, "queryTime")->text(), "5");
        Click(SheetButton(*sheet, QDialogButtonBox::Cancel));
        QVERIFY(QTest::qWaitFor([] { return OpenWindows<CMyPropertySheet>().isEmpty(); }, 5000));
    }

    // A mail client named in the sheet makes Run Mail Client available as soon as the sheet
    // stores it, in the button and both menus.
    void runMailClientFollowsTheSheet() {
        ScriptedImapServer server;
        Dialogue::Session(server, {});
        k->AddConfig(TestConfig(QStringLiteral("Home"), server.Port()));
        CNotifierDlg& dlg = Open();
        QVERIFY(k->WaitForPoll());
        QVERIFY(!k->Button(Id::RunMailClient)->isEnabled());
        Trigger(dlg.MainMenu(), Id::Options);
        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        ClickTab(*sheet, 3);
        auto* program = Control<QLineEdit>(&sheet->m_pageClient, "mailClient");
        QTest::keyClicks(program, QStringLiteral("/usr/bin/true"));
        Click(SheetButton(*sheet, QDialogButtonBox::Apply));
        QVERIFY(sheet->isVisible());
        QVERIFY(k->Button(Id::RunMailClient)->isEnabled());
        QVERIFY(CNotifierDlg::FindMenuItem(dlg.MainMenu(), Id::RunMailClient)->isEnabled());
        QVERIFY(CNotifierDlg::FindMenuItem(dlg.TrayPopup(), Id::RunMailClient)->isEnabled());
        Click(SheetButton(*sheet, QDialogButtonBox::Cancel));
    }

    // "Start Kerbo when I log in" is stored as the program-wide "Autostart", writes Kerbo's
    // autostart entry when ticked and removes it when cleared; a sheet opened later shows
    // the entry as it is, also one written by another hand (the installer) while the stored
    // value says off, and saving the sheet then keeps it.
    void startAtLoginFollowsTheSheet() {
        QTemporaryDir config;
        const QByteArray previousConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const QString entry = config.filePath("autostart/kerbo.desktop");
        ScriptedImapServer server;
        Dialogue::Session(server, {});
        k->AddConfig(TestConfig(QStringLiteral("Home"), server.Port()));
        CNotifierDlg& dlg = Open();
        QVERIFY(k->WaitForPoll());
        for (const bool on : {true, false}) {
            Trigger(dlg.MainMenu(), Id::Options);
            CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
            ClickTab(*sheet, 2);
            auto* box = Control<QCheckBox>(&sheet->m_pageNotify, "startAtLogin");
            QCOMPARE(box->isChecked(), !on);
            Click(box);
            Click(SheetButton(*sheet, QDialogButtonBox::Ok));
            QVERIFY(QTest::qWaitFor([] { return OpenWindows<CMyPropertySheet>().isEmpty(); }));
            QCOMPARE(k->store->GetProfileInt({}, "Autostart", -1), on ? 1 : 0);
            QCOMPARE(QFile::exists(entry), on);
        }
        QCOMPARE(SetStartAtLogin(true), QString());
        Trigger(dlg.MainMenu(), Id::Options);
        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        ClickTab(*sheet, 2);
        QVERIFY(Control<QCheckBox>(&sheet->m_pageNotify, "startAtLogin")->isChecked());
        Click(Control<QCheckBox>(&sheet->m_pageNotify, "beep")); // something else to save
        Click(SheetButton(*sheet, QDialogButtonBox::Ok));
        QVERIFY(QTest::qWaitFor([] { return OpenWindows<CMyPropertySheet>().isEmpty(); }));
        QVERIFY(QFile::exists(entry));
        qputenv("XDG_CONFIG_HOME", previousConfigHome);
    }

    // With nothing stored and no demo to run, as on Windows, the window asks the demo's
    // question without the demo, and Yes opens the options sheet.
    void firstStartWithoutDemoOffersAMailbox() {
        k->offerFirstMailbox = true;
        Open();
        QMessageBox* offer = KerboFixture::WaitForMessageBox();
        QVERIFY(offer);
        QCOMPARE(offer->text(), QStringLiteral("Kerbo watches no mailbox yet.\n\nAdd your own "
                                               "mailbox now? You can also do it later with "
                                               "Options in the View or tray menu."));
        KerboFixture::Answer(offer, QMessageBox::Yes);
        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        QVERIFY(sheet);
        Click(SheetButton(*sheet, QDialogButtonBox::Cancel));
    }

    // The first start runs the demo and says so; the mailbox the user adds from there goes to
    // the user's own settings, and the window then ends for the program to watch it.
    void demoLeadsToTheUsersOwnSettings() {
        ScriptedImapServer server;
        Dialogue::Session(server, {});
        k->AddConfig(TestConfig(QStringLiteral("Demo"), server.Port())); // the demo's settings
        CSettingsStore own(k->dir.filePath(QStringLiteral("Own.conf")));
        k->ownStore = &own;
        CNotifierDlg& dlg = Open();
        QSignalSpy ended(&dlg, &QDialog::finished);
        QVERIFY(dlg.Tray().Tip().endsWith(QStringLiteral("(demo)")));
        QMessageBox* offer = KerboFixture::WaitForMessageBox();
        QVERIFY(offer);
        QVERIFY(offer->text().startsWith(QStringLiteral("Kerbo is showing its demo")));
        KerboFixture::Answer(offer, QMessageBox::Yes);

        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        TypeName(Control<CDropDownComboBox>(&sheet->m_pageConfig, "configuration"),
                 QStringLiteral("Mine"));
        ClickTab(*sheet, 1);
        Type(Control<QLineEdit>(&sheet->m_pageServer, "server"),
             QStringLiteral("imap.example.org"));
        Click(SheetButton(*sheet, QDialogButtonBox::Ok));

        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toInt(), CNotifierDlg::LeaveDemo);
        QCOMPARE(own.EnumConfigurations(), std::optional<QStringList>(QStringList{"Mine"}));
        QCOMPARE(
            own.GetProfileString(QStringLiteral("Configurations\\Mine"), QStringLiteral("Server")),
            QStringLiteral("imap.example.org"));
        QCOMPARE(k->store->EnumConfigurations(), std::optional<QStringList>(QStringList{"Demo"}));
    }

    // Whoever awaits the command (the login step's Retry) goes on once the sheet is closed.
    void awaitingTheCommandEndsWithTheSheet() {
        CNotifierDlg& dlg = Open();
        bool done = false;
        auto retry = [&]() -> QCoro::Task<> {
            co_await dlg.OnOptions();
            done = true;
        };
        retry();
        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        QVERIFY(!done);
        Click(SheetButton(*sheet, QDialogButtonBox::Ok));
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
    }

    // After the sheet closes, a change on the Server Information page brings the question,
    // whatever button closed it; Yes ends the program with -3, No goes on.
    void connectionQuestion_data() {
        QTest::addColumn<QString>("edit"); // none, port, server
        QTest::addColumn<QDialogButtonBox::StandardButton>("closeWith");
        QTest::addColumn<QMessageBox::StandardButton>("answer"); // NoButton: no question
        QTest::newRow("page only shown, OK")
            << "none" << QDialogButtonBox::Ok << QMessageBox::NoButton;
        QTest::newRow("port typed and deleted, OK, Yes")
            << "port" << QDialogButtonBox::Ok << QMessageBox::Yes;
        QTest::newRow("port typed and deleted, OK, No")
            << "port" << QDialogButtonBox::Ok << QMessageBox::No;
        QTest::newRow("server edited, Cancel, Yes")
            << "server" << QDialogButtonBox::Cancel << QMessageBox::Yes;
    }
    void connectionQuestion() {
        QFETCH(QString, edit);
        QFETCH(QDialogButtonBox::StandardButton, closeWith);
        QFETCH(QMessageBox::StandardButton, answer);
        CNotifierDlg& dlg = Open();
        QSignalSpy ended(&dlg, &QDialog::finished);
        Trigger(dlg.MainMenu(), Id::Options);
        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        ClickTab(*sheet, 1);
        if (edit == "port") {
            QLineEdit* port = Control<QLineEdit>(&sheet->m_pageServer, "port");
            port->setFocus();
            port->end(false);
            QTest::keyClick(port, Qt::Key_4);
            QTest::keyClick(port, Qt::Key_Backspace);
        } else if (edit == "server") {
            Type(Control<QLineEdit>(&sheet->m_pageServer, "server"), "other.example");
        }
        Click(SheetButton(*sheet, closeWith));

        if (answer == QMessageBox::NoButton) {
            QVERIFY(
                QTest::qWaitFor([] { return OpenWindows<CMyPropertySheet>().isEmpty(); }, 5000));
            QVERIFY(!MessageBoxShown());
        } else {
            QMessageBox* box = WaitForMessageBox();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(Answer(answer), ConnectionQuestion);
        }
        if (answer == QMessageBox::Yes) {
            QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 5000));
            QCOMPARE(ended.first().first().toInt(), -3);
        } else {
            QApplication::processEvents();
            QVERIFY(ended.isEmpty());
            QVERIFY(dlg.isVisible());
        }
    }

    // Once the sheet has closed, asking again opens a new one, also while the question waits
    // (a failed login's Retry may come then).
    void optionsWhileTheQuestionWaits() {
        CNotifierDlg& dlg = Open();
        Trigger(dlg.MainMenu(), Id::Options);
        CMyPropertySheet* first = WaitForWindow<CMyPropertySheet>();
        ClickTab(*first, 1);
        Type(Control<QLineEdit>(&first->m_pageServer, "server"), "other.example");
        Click(SheetButton(*first, QDialogButtonBox::Ok));
        WaitForMessageBox();
        bool retried = false;
        auto retry = [&]() -> QCoro::Task<> {
            co_await dlg.OnOptions();
            retried = true;
        };
        retry();
        CMyPropertySheet* second = WaitForWindow<CMyPropertySheet>();
        QVERIFY(second != first);
        Click(SheetButton(*second, QDialogButtonBox::Cancel));
        QVERIFY(QTest::qWaitFor([&] { return retried; }, 5000));
        QCOMPARE(Answer(QMessageBox::No), ConnectionQuestion);
    }

    // When the program ends while the sheet is open, the sheet goes with it and nothing is
    // asked.
    void sheetClosesWithTheProgram() {
        CNotifierDlg& dlg = Open();
        Trigger(dlg.TrayPopup(), Id::TrayOptions);
        CMyPropertySheet* sheet = WaitForWindow<CMyPropertySheet>();
        ClickTab(*sheet, 1);
        Type(Control<QLineEdit>(&sheet->m_pageServer, "server"), "other.example");
        Trigger(dlg.TrayPopup(), Id::Exit);
        QVERIFY(QTest::qWaitFor([] { return OpenWindows<CMyPropertySheet>().isEmpty(); }, 5000));
        QVERIFY(!MessageBoxShown());
    }

    // Both About commands open one box, without blocking the main window's loop.
    void aboutOpensOneBox() {
        CNotifierDlg& dlg = Open();
        Trigger(dlg.MainMenu(), Id::About);
        CAboutDlg* about = WaitForWindow<CAboutDlg>();
        QCOMPARE(about->windowTitle(), "About Kerbo");
        QCOMPARE(about->windowModality(), Qt::ApplicationModal);
        Trigger(dlg.TrayPopup(), Id::TrayAbout);
        QApplication::processEvents();
        QCOMPARE(OpenWindows<CAboutDlg>().size(), 1);
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([] { return OpenWindows<CAboutDlg>().isEmpty(); }, 5000));
    }

    // The Help button opens the manual's front page in the desktop's viewer.
    void helpOpensTheManual() {
        CNotifierDlg& dlg = Open();
        ViewerEnvironment desktop;
        desktop.Set("BROWSER", "kerbo-test-browser");
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        ClickHelp(dlg);
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.opened.size(), 1);
        QVERIFY(catcher.opened.first().toLocalFile().endsWith("/index.html"));
        QVERIFY(QFileInfo::exists(catcher.opened.first().toLocalFile()));
    }

    // Where no program can show the manual, Help says so and gives the manual's full path.
    void helpWithoutViewerSaysWhereTheManualIs() {
        CNotifierDlg& dlg = Open();
        ViewerEnvironment desktop;
        ClickHelp(dlg);
        const QString text = Answer(QMessageBox::Ok);
        QVERIFY2(text.contains("no program to show web pages"), qPrintable(text));
        QVERIFY2(text.contains(UserManualUrl().toLocalFile()), qPrintable(text));
        QVERIFY(text.contains("/docs/index.html"));
    }
};

QTEST_MAIN(TestOptionsCommand)
#include "test_options_command.moc"
