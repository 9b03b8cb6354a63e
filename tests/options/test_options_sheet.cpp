// The options sheet over a real settings file: its shape, the apply flow, what OK, Apply and
// Cancel store, and the numbers it refuses.

#include "SheetTestSupport.h"
#include "config/PasswordProtection.h"

#include <QFile>
#include <QScreen>

using namespace SheetTest;

class TestOptionsSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_f;

    // The default "(absent)" keeps a missing key apart from one stored as an empty text.
    // Program-wide values are not reachable here; tests read those with an empty section name.
    QString Value(const QString& config, const QString& name) {
        return m_f->Store().GetProfileString(CSettingsStore::ConfigurationsPrefix + config, name,
                                             "(absent)");
    }
    // The values go in before Show(). FlashWindow and MailBoxName are left out on purpose of the
    // tests below: whatever is stored for them later came from the pages, not from here.
    CMyPropertySheet& ShowWork() {
        m_f->AddConfiguration(
            "Work",
            {{"Server", "imap.work.example"}, {"Username", "ann"}, {"Port", 143}, {"Beep", 1}});
        m_f->Store().WriteProfileInt({}, "Query Time", 5);
        return m_f->Show();
    }
    QLineEdit* Edit(CPropertyPage& page, const char* name) {
        return Control<QLineEdit>(&page, name);
    }

private slots:
    // When this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    // Runs before every data row too, so no row sees what an earlier one stored.
    void init() { m_f = std::make_unique<Fixture>(); }
    void cleanup() { m_f.reset(); }

    // Titled "Options", four tabs in order, OK, Cancel and an unavailable Apply; 100 pixels
    // wider than its pages need, with the blank panel in the added strip; centred.
    void shape() {
        CMyPropertySheet& sheet = ShowWork();
        QCOMPARE(sheet.windowTitle(), "Options");
        QTabWidget* tabs = Tabs(sheet);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, (QStringList{"Configuration", "Server Information", "Notification Options",
                                      "E-Mail Client"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(SheetButton(sheet, QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(SheetButton(sheet, QDialogButtonBox::Cancel)->isEnabled());
        QVERIFY(!SheetButton(sheet, QDialogButtonBox::Apply)->isEnabled());

        // The added strip is 100 wide and the panel 50, which leaves 25 on either side. With a
        // natural width of 600 the sheet is 700 wide and the panel covers x from 625 up to 675.
        const int natural = tabs->parentWidget()->sizeHint().width();
        QCOMPARE(sheet.width(), natural + 100);
        QVERIFY(sheet.m_panel.isVisible());
        QCOMPARE(sheet.m_panel.size(), QSize(50, 50));
        QCOMPARE(sheet.m_panel.mapTo(&sheet, QPoint(0, 0)), QPoint(natural + 25, 25));

        // QRect::center() works in whole pixels, so an even and an odd size can differ by one
        // pixel even when centred; hence the tolerance below.
        const QPoint offCentre =
            sheet.geometry().center() - sheet.screen()->availableGeometry().center();
        QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
                 "the sheet opens centred");
    }

    // Visiting three pages and pressing OK stores the configuration with the values of all
    // pages, the same as one save would; the sheet closes.
    void okStoresAllPages() {
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 1);
        Type(Edit(sheet.m_pageServer, "username"), "bob");
        ClickTab(sheet, 2);
        Type(Edit(sheet.m_pageNotify, "queryTime"), "12");
        Click(Control<QCheckBox>(&sheet.m_pageNotify, "flashWindow"));
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QVERIFY(!sheet.isVisible());
        QCOMPARE(Value("Work", "Username"), "bob");
        // Server and Beep were not touched in the sheet, so storing all pages has to write them
        // back as they were loaded.
        QCOMPARE(Value("Work", "Server"), "imap.work.example");
        QCOMPARE(Value("Work", "Beep"), "1");
        QCOMPARE(Value("Work", "FlashWindow"), "1");
        // Nothing seeded this key, so the name is the page's own default, written out by OK.
        QCOMPARE(Value("Work", "MailBoxName"), "INBOX");
        QCOMPARE(m_f->Store().GetProfileInt({}, "Query Time", 0), 12);
        QCOMPARE(m_f->Store().EnumConfigurations().value_or(QStringList()), QStringList{"Work"});
    }

    // Apply becomes available with the user's first change, stores, and leaves the sheet
    // open with Apply unavailable again.
    void applyStoresAndStaysOpen() {
        CMyPropertySheet& sheet = ShowWork();
        QPushButton* apply = SheetButton(sheet, QDialogButtonBox::Apply);
        ClickTab(sheet, 3);
        // Checked after the page is shown and before typing: filling the controls must not count
        // as a change.
        QVERIFY(!apply->isEnabled());
        Type(Edit(sheet.m_pageClient, "mailClient"), "/usr/bin/thunderbird");
        QVERIFY(apply->isEnabled());
        Click(apply);
        QVERIFY(sheet.isVisible());
        QVERIFY(!apply->isEnabled());
        QCOMPARE(m_f->Store().GetProfileString({}, "MailClient"), "/usr/bin/thunderbird");
    }

    // Typing a configuration's name is a change: Apply becomes available and stores the pages
    // under the name typed. Choosing a stored configuration from the list is none.
    void typingANameEnablesApply() {
        CMyPropertySheet& sheet = ShowWork();
        QPushButton* apply = SheetButton(sheet, QDialogButtonBox::Apply);
        auto* name = Control<CDropDownComboBox>(&sheet.m_pageConfig, "configuration");
        Choose(name, "Work");
        QVERIFY(!apply->isEnabled());
        TypeName(name, "Laptop");
        QVERIFY(apply->isEnabled());
        Click(apply);
        QVERIFY(!apply->isEnabled());
        QCOMPARE(m_f->Store().EnumConfigurations().value_or(QStringList()),
                 (QStringList{"Laptop", "Work"}));
        QCOMPARE(Value("Laptop", "Server"), Value("Work", "Server"));
    }

    // Cancel stores nothing, but what Save stored before stays.
    void cancelAfterSaveKeepsTheSave() {
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 1);
        Type(Edit(sheet.m_pageServer, "server"), "saved.example");
        // Save sits on the Configuration page, so the edit on the server page has to be carried
        // over by the tab change before it can be saved.
        ClickTab(sheet, 0);
        Click(Control<QPushButton>(&sheet.m_pageConfig, "save"));
        ClickTab(sheet, 1);
        Type(Edit(sheet.m_pageServer, "server"), "cancelled.example");
        // Taken after Save and after the second edit, so an equal picture later means that Cancel
        // itself wrote nothing. The last check then shows which of the two server names was kept.
        const auto saved = Snapshot(m_f->Store());
        Click(SheetButton(sheet, QDialogButtonBox::Cancel));
        QVERIFY(!sheet.isVisible());
        QCOMPARE(Snapshot(m_f->Store()), saved);
        QCOMPARE(Value("Work", "Server"), "saved.example");
    }

    // A number field that does not hold a whole number keeps its page in front and stops
    // OK; nothing is stored until it is corrected. Any whole number is taken as it is.
    void numbers_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // An empty value is the mark for a refused text; numbers() branches on it, and the message
        // column is used in that case only.
        QTest::addColumn<QString>("value"); // stored value, empty when refused
        QTest::addColumn<QString>("message");
        QTest::newRow("port with a letter") << 1 << "port"
                                            << "14x3"
                                            << ""
                                            << "Port must be";
        QTest::newRow("empty port") << 1 << "port"
                                    << ""
                                    << ""
                                    << "Port must be";
        // Digits alone are not enough: this number is beyond the 2147483647 that a 32-bit int can
        // hold.
        QTest::newRow("port too big") << 1 << "port"
                                      << "99999999999"
                                      << ""
                                      << "Port must be";
        QTest::newRow("interval in words") << 2 << "queryTime"
                                           << "five"
                                           << ""
                                           << "The check interval must be";
        QTest::newRow("interval 2.5") << 2 << "queryTime"
                                      << "2.5"
                                      << ""
                                      << "must be a whole";
        // This row and the next show that the sheet checks for a whole number, not for a sensible
        // range.
        QTest::newRow("interval 0") << 2 << "queryTime"
                                    << "0"
                                    << "0"
                                    << "";
        QTest::newRow("negative port") << 1 << "port"
                                       << "-5"
                                       << "-5"
                                       << "";
        // Blanks around the number are accepted and do not reach the store.
        QTest::newRow("port 993") << 1 << "port"
                                  << " 993 "
                                  << "993"
                                  << "";
    }
    void numbers() {
        QFETCH(int, tab);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, message);
        CMyPropertySheet& sheet = ShowWork();
        // The casts give both branches of the conditional one pointer type, so the rest of the
        // test can treat either page alike.
        CPropertyPage* page = tab == 1 ? static_cast<CPropertyPage*>(&sheet.m_pageServer)
                                       : static_cast<CPropertyPage*>(&sheet.m_pageNotify);
        ClickTab(sheet, tab);
        Type(Edit(*page, field.toLatin1()), text);
        const auto before = Snapshot(m_f->Store());

        // Leaving the page is the first of two moments at which the number is checked; OK is the
        // second.
        ClickTab(sheet, 0);
        if (value.isEmpty()) {
            // For "14x3" the trace is: the tab change brings the message and stays on tab 1, OK
            // brings it again and leaves the sheet open, and the store is unchanged.
            QVERIFY(Answer(QMessageBox::Ok).contains(message));
            QCOMPARE(Tabs(sheet)->currentIndex(), tab);
            QCOMPARE(sheet.GetActivePage(), page);
            Click(SheetButton(sheet, QDialogButtonBox::Ok));
            QVERIFY(Answer(QMessageBox::Ok).contains(message));
            QVERIFY(sheet.isVisible());
            QCOMPARE(Snapshot(m_f->Store()), before);
            Type(Edit(*page, field.toLatin1()), "7");
            // After the correction the row goes on like an accepted one, so the shared checks at
            // the end expect the 7.
            value = "7";
        } else {
            QCOMPARE(Tabs(sheet)->currentIndex(), 0);
        }
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QVERIFY(!sheet.isVisible());
        // The port belongs to the configuration, the interval to the whole program, so they are
        // read from different sections.
        const QString stored =
            tab == 1 ? Value("Work", "Port") : m_f->Store().GetProfileString({}, "Query Time");
        QCOMPARE(stored, value);
    }

    // The password is masked, stored only in protected form, and comes back unchanged,
    // quotes and backslashes included, in the next run.
    void passwordSurvivesSaveAndReload() {
        // Once C++ has resolved the escapes, the text ends in a backslash, a double quote and an
        // x.
        const QString password = "he said \"hi\" 'there' \\\"x";
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 1);
        QLineEdit* edit = Edit(sheet.m_pageServer, "password");
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        Type(edit, password);
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        const QString stored = Value("Work", "Password");
        QVERIFY(stored.startsWith("kerbo1:"));
        // A plain word from the password would show up here if the text merely followed the
        // prefix.
        QVERIFY(!stored.contains("said"));

        // The store is opened anew before the second sheet, so the password has to come back from
        // its protected form in the file.
        m_f->ReopenStore();
        CMyPropertySheet& again = m_f->Show();
        ClickTab(again, 1);
        QCOMPARE(Edit(again.m_pageServer, "password")->text(), password);
    }

    // The values given to the pages before the sheet opens stay when the store has no
    // configurations; OK with an empty name box then stores nothing.
    void withoutConfigurationsKeyPagesKeepTheirValues() {
        // Open() hands out the sheet before it is shown, which is the time to set page members;
        // Show() then displays the same sheet.
        CMyPropertySheet& sheet = m_f->Open();
        sheet.m_pageServer.m_strServer = "given.example";
        sheet.m_pageServer.m_nPort = 993;
        sheet.m_pageNotify.m_nQueryTime = 9;
        m_f->Show();
        ClickTab(sheet, 1);
        QCOMPARE(Edit(sheet.m_pageServer, "server")->text(), "given.example");
        QCOMPARE(Edit(sheet.m_pageServer, "port")->text(), "993");
        ClickTab(sheet, 2);
        QCOMPARE(Edit(sheet.m_pageNotify, "queryTime")->text(), "9");
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QVERIFY(!sheet.isVisible());
        // Even the interval of 9, which belongs to no configuration, is not written.
        QCOMPARE(Snapshot(m_f->Store()), (QMap<QString, QString>{}));
    }

    // A store that cannot be written is reported, and OK keeps the sheet open so that
    // nothing typed is lost.
    void unwritableStoreIsReported_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Save") << "save";
    }
    void unwritableStoreIsReported() {
        QFETCH(QString, button);
        QFile file(m_f->Path("Kerbo.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A line without "=" outside the configurations.
        file.write("[General]\nMailClient\n[Configurations]\nWork\\Server=x\n");
        file.close();
        m_f->ReopenStore();
        QVERIFY(m_f->Store().IsDamaged());
        CMyPropertySheet& sheet = m_f->Show();
        TypeName(Control<CDropDownComboBox>(&sheet.m_pageConfig, "configuration"), "Work");
        if (button == "ok")
            Click(SheetButton(sheet, QDialogButtonBox::Ok));
        else
            Click(Control<QPushButton>(&sheet.m_pageConfig, "save"));
        const QString message = Answer(QMessageBox::Ok);
        QVERIFY2(message.contains("could not store") && message.contains(m_f->Path("Kerbo.conf")),
                 qPrintable(message));
        QVERIFY(sheet.isVisible());
        QVERIFY(!MessageBoxShown());
        QCOMPARE(sheet.m_pageConfig.NameBoxText(), "Work");
    }

    // DoModal completes with how the sheet was closed.
    void doModalReportsTheButton_data() {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << QDialogButtonBox::Ok << int(QDialog::Accepted);
        QTest::newRow("Cancel") << QDialogButtonBox::Cancel << int(QDialog::Rejected);
    }
    void doModalReportsTheButton() {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QFETCH(int, result);
        m_f->AddConfiguration("Work", {});
        CMyPropertySheet& sheet = m_f->Open();
        // Stays empty until the coroutine finishes, which tells "still open" from any result code.
        std::optional<int> closedWith;
        // The coroutine reaches its captures through the lambda object, so the lambda is a named
        // local that outlives the wait below.
        auto run = [&]() -> QCoro::Task<> { closedWith = co_await sheet.DoModal(); };
        // The task starts at once and returns here at its first suspension, with the sheet already
        // open; the test then plays the user.
        run();
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.windowModality(), Qt::ApplicationModal);
        Click(SheetButton(sheet, button));
        QVERIFY(QTest::qWaitFor([&] { return closedWith.has_value(); }, 5000));
        QCOMPARE(*closedWith, result);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOptionsSheet)
#include "test_options_sheet.moc"
