// The Server Information, Notification Options and E-Mail Client pages: captions and tab
// order, which edits mark a page modified or change the connection, the Browse dialogs, the
// encryption choice and the trusted certificate.

#include "SheetTestSupport.h"
#include "config/PasswordProtection.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTimeEdit>
#include <tuple>

using namespace SheetTest;

namespace {
// Four chosen digits and sixty 'b' make 64 hexadecimal digits, which is 32 pairs. The first pairs
// differ from the rest, so a test of the displayed start also shows that the order of the digits
// is kept. The length is what the size check in forgetTrustedCertificate() counts on.
const QString Fingerprint = "3f1a" + QString(60, 'b');

// Gathers text from the whole widget tree below the page, because findChildren() descends into
// group boxes too. Check boxes and push buttons both arrive through QAbstractButton, and their
// texts keep the '&' of a shortcut, so expected captions must spell it. Widgets of other kinds,
// such as edits, add nothing.
QStringList Captions(QWidget* page) {
    QStringList captions;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            captions << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            captions << button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            captions << group->title();
    }
    // The order is that of the object tree, not of the screen, so callers should only ask whether
    // a caption is present.
    return captions;
}
} // namespace

// Each test works on a sheet as a user would: ShowWork() stores a configuration and shows the
// sheet, the support helpers type and click, and OK writes the result, which is then read back
// from the fixture's store. Several tests call Show() a second time to prove that the stored value
// is also loaded again. The fixture has to exist before any of the private helpers is called,
// which init() takes care of.
class TestPages : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_f;

    // Stores just these four values on purpose. Tests of defaults rely on keys such as UseIdle,
    // Encryption and DisplayMBox being absent here, so adding one of them would turn a test of the
    // default into a test of a stored value. The certificate is needed for the Forget button to
    // start out enabled.
    CMyPropertySheet& ShowWork() {
        m_f->AddConfiguration("Work", {{"Server", "imap.work.example"},
                                       {"Port", 143},
                                       {"SoundFilename", "/sounds/old.wav"},
                                       {"TrustedCertificate", Fingerprint}});
        return m_f->Show();
    }
    // The cast is unchecked: tab must be the index of an existing page, and the tests use 0 to 3.
    CPropertyPage* PageAt(CMyPropertySheet& sheet, int tab) {
        return static_cast<CPropertyPage*>(Tabs(sheet)->widget(tab));
    }
    // Reads a value of the "Work" configuration. The default "(absent)" keeps a key that was never
    // written apart from one stored as empty text, so a comparison with an empty string succeeds
    // only if the key is really there. Program-wide settings are not found this way; tests read
    // those with an empty section name.
    QString Value(const QString& name) {
        return m_f->Store().GetProfileString(CSettingsStore::ConfigurationsPrefix + "Work", name,
                                             "(absent)");
    }

private slots:
    // Qt Test runs this once before all the tests, and a failure here keeps them from running.
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    // Runs before every test function and again before every data row, so no row sees what an
    // earlier one stored.
    void init() { m_f = std::make_unique<Fixture>(); }
    // Runs after a failed test as well. Releasing the fixture here also keeps two from
    // overlapping: the assignment in init() builds the new object before it would destroy an old
    // one.
    void cleanup() { m_f.reset(); }

    // Every page carries its captions, and Tab walks its controls in the order of its form.
    void captionsAndTabOrder_data() {
        // The two lists are held to different standards. Captions need only be present, in any
        // order, while tabOrder must match the walk exactly, from the first control named to the
        // last.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("Configuration")
            << 0
            << QStringList{"Configuration:", "&Save", "&Delete", "Default Configuration at Start:"}
            << QStringList{"configuration", "save", "delete", "defaultConfiguration"};
        // Qt's Tab key passes over disabled widgets, so "forget" is reached only because
        // ShowWork() stores a certificate. The certificate edit is read-only but still takes the
        // focus, and so belongs in the order.
        QTest::newRow("Server Information")
            << 1 << QStringList{"Username:", "Password:",   "IMAP Server:",         "Port:",
                                "Mail Box:", "Encryption:", "Trusted certificate:", "&Forget",
                                "Use IDLE"}
            << QStringList{"username",   "password",    "server", "port",   "mailbox",
                           "encryption", "certificate", "forget", "useIdle"};
        // A caption shared by several buttons is listed once, since the check asks for presence
        // and does not count.
        QTest::newRow("Notification Options")
            << 2
            << QStringList{"Check for new mail every",
                           "Minute(s). (Same for all Configurations)",
                           "Notification Options",
                           "Beep",
                           "Flash Window",
                           "Play sound:",
                           "Run Mail Client",
                           "Bring Mail Client to Foreground if Running",
                           "Display Message Box",
                           "Desktop notification",
                           "&Browse...",
                           "Show sender and subject",
                           "New Mail Icon:",
                           "No Mail Icon:",
                           "Show the unread count on the tray icon",
                           "Quiet hours from",
                           "to",
                           "Start Kerbo when I log in",
                           "Write a protocol log"}
            << QStringList{"queryTime",
                           "beep",
                           "flashWindow",
                           "playSound",
                           "soundFile",
                           "runMailClient",
                           "mailClientForeground",
                           "displayMBox",
                           "desktopNotification",
                           "browseSound",
                           "showMailHeaders",
                           "newMailIcon",
                           "noMailIcon",
                           "browseNewMailIcon",
                           "browseNoMailIcon",
                           "unreadCountOnIcon",
                           "quietHours", // its times and days wait until it is ticked
                           "startAtLogin",
                           "protocolLog"};
        QTest::newRow("E-Mail Client")
            << 3
            << QStringList{"E-Mail Client Filename:", "E-Mail Client Working Directory:",
                           "E-Mail Window Name:", "&Browse...",
                           "All options on this page apply to all configurations."}
            << QStringList{"mailClient", "workingDirectory", "windowName", "browseClient"};
    }
    // Looks for the captions first, then focuses the first named control and presses Tab,
    // recording the object name of whatever widget has the focus after each press.
    void captionsAndTabOrder() {
        QFETCH(int, tab);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, tabOrder);
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, tab);
        QWidget* page = PageAt(sheet, tab);
        const QStringList shown = Captions(page);
        // The check goes one way: a caption on the page that is missing from the row does not fail
        // the test.
        for (const QString& caption : captions)
            QVERIFY2(shown.contains(caption), qPrintable(caption));

        QWidget* first = page->findChild<QWidget*>(tabOrder.first());
        first->setFocus();
        // The focus can arrive late, once the window is active. Until then
        // QApplication::focusWidget() may be null, and the next line dereferences it.
        QVERIFY(QTest::qWaitFor([&] { return first->hasFocus(); }, 5000));
        QStringList walked{QApplication::focusWidget()->objectName()};
        // Starts at 1 because the first control is already recorded: the four names of the E-Mail
        // Client page take three presses. Each key goes to the widget that has the focus now, so
        // the walk follows the real chain and not the expected one.
        for (int i = 1; i < tabOrder.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        // Comparing whole lists catches a control that is skipped or slips in between, because
        // every later name then moves by one place.
        QCOMPARE(walked, tabOrder);
    }

    // Only the user's edits mark a page modified and, on the Server Information page, change
    // the connection: text the page shows of its own does not.
    void userEditsMarkModified_data() {
        // Each row does one action on one control. Only rows of tab 1 that edit something expect
        // connectionChanged; edits on the other two pages may mark their page but must leave the
        // connection alone.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action"); // type, typeAndDelete, paste, click, none
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("connectionChanged");
        QTest::newRow("server page only shown") << 1 << "server"
                                                << "none" << false << false;
        // The text ends as it began, yet the row expects a change: it is the act of editing that
        // counts, not a difference from the stored value.
        QTest::newRow("port typed and deleted") << 1 << "port"
                                                << "typeAndDelete" << true << true;
        QTest::newRow("server typed") << 1 << "server"
                                      << "type" << true << true;
        QTest::newRow("username pasted") << 1 << "username"
                                         << "paste" << true << true;
        QTest::newRow("password typed") << 1 << "password"
                                        << "type" << true << true;
        QTest::newRow("mailbox typed") << 1 << "mailbox"
                                       << "type" << true << true;
        QTest::newRow("notification page only shown") << 2 << "beep"
                                                      << "none" << false << false;
        QTest::newRow("Beep ticked") << 2 << "beep"
                                     << "click" << true << false;
        QTest::newRow("Display Message Box ticked") << 2 << "displayMBox"
                                                    << "click" << true << false;
        QTest::newRow("unread count on the icon cleared") << 2 << "unreadCountOnIcon"
                                                          << "click" << true << false;
        QTest::newRow("quiet hours ticked") << 2 << "quietHours"
                                            << "click" << true << false;
        QTest::newRow("Start Kerbo when I log in ticked") << 2 << "startAtLogin"
                                                          << "click" << true << false;
        QTest::newRow("Write a protocol log ticked") << 2 << "protocolLog"
                                                     << "click" << true << false;
        QTest::newRow("Desktop notification ticked") << 2 << "desktopNotification"
                                                     << "click" << true << false;
        QTest::newRow("Show sender and subject cleared") << 2 << "showMailHeaders"
                                                         << "click" << true << false;
        QTest::newRow("interval typed") << 2 << "queryTime"
                                        << "type" << true << false;
        QTest::newRow("sound file typed") << 2 << "soundFile"
                                          << "type" << true << false;
        // Typing in either of the two icon edits leaves the page unmodified, which agrees with the
        // false in their rows of browse_data().
        QTest::newRow("new-mail icon typed") << 2 << "newMailIcon"
                                             << "type" << false << false;
        QTest::newRow("no-mail icon typed") << 2 << "noMailIcon"
                                            << "type" << false << false;
        QTest::newRow("client typed") << 3 << "mailClient"
                                      << "type" << true << false;
        QTest::newRow("window name typed") << 3 << "windowName"
                                           << "type" << true << false;
        QTest::newRow("working directory typed") << 3 << "workingDirectory"
                                                 << "type" << true << false;
    }
    // Shows every page, performs the row's action, shows every page again and only then looks at
    // the flags. The rounds before and after the action make sure that filling controls from the
    // stored values is not taken for an edit.
    void userEditsMarkModified() {
        QFETCH(int, tab);
        QFETCH(QString, control);
        QFETCH(QString, action);
        QFETCH(bool, modified);
        QFETCH(bool, connectionChanged);
        CMyPropertySheet& sheet = ShowWork();
        // Visiting every page first shows each one's values in its controls.
        for (int i = 1; i < 4; ++i)
            ClickTab(sheet, i);
        // Returns to the page under test, since the loop above ends on tab 3 and a control must be
        // visible to take the focus and the keys.
        ClickTab(sheet, tab);
        CPropertyPage* page = PageAt(sheet, tab);
        QWidget* widget = page->findChild<QWidget*>(control);
        QVERIFY(widget);
        if (action == "type") {
            Type(qobject_cast<QLineEdit*>(widget), "7");
        } else if (action == "typeAndDelete") {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            const QString before = edit->text();
            // With the cursor at the end and nothing selected, the digit and the Backspace cancel
            // out: 143 becomes 1431 and then 143 again. If the text were selected instead, the
            // digit would replace it and the comparison below would fail.
            edit->setFocus();
            edit->end(false);
            QTest::keyClick(edit, Qt::Key_1);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(edit->text(), before);
        } else if (action == "paste") {
            QApplication::clipboard()->setText("pasted");
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
            // Proves that the paste reached the edit before the flags are judged. Only the last
            // six characters, the length of "pasted", are compared, so text already in the edit
            // does not matter.
            QCOMPARE(qobject_cast<QLineEdit*>(widget)->text().right(6), "pasted");
        } else if (action == "click") {
            Click(qobject_cast<QAbstractButton*>(widget));
        }
        // Going round the pages again shows the members once more, which is no edit.
        for (int i = 0; i < 4; ++i)
            ClickTab(sheet, i);
        QCOMPARE(page->IsModified(), modified);
        // Only one page was edited, so the Apply button of the sheet is expected to agree with the
        // flag of that page.
        QCOMPARE(SheetButton(sheet, QDialogButtonBox::Apply)->isEnabled(), modified);
        // The server page is asked whichever tab the row edits, which is how the rows of tabs 2
        // and 3 show that their edits do not reach the connection.
        QCOMPARE(sheet.m_pageServer.IsConnectionChanged(), connectionChanged);
    }

    // The four Browse buttons open an Open-file dialog with their title and filters; a chosen
    // file lands in the edit beside the button, and marks the page modified where that edit
    // has a change handler. Cancel changes nothing.
    void browse_data() {
        // The first filter of each row is also the one expected to be selected when the dialog
        // opens, so the order within the list matters.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<bool>("marksModified");
        QTest::newRow("sound") << 2 << "browseSound"
                               << "soundFile"
                               << "New Mail Notification Sound"
                               << QStringList{"Sound Files (*.wav *.mid)", "All Files (*)"} << true;
        QTest::newRow("new-mail icon")
            << 2 << "browseNewMailIcon"
            << "newMailIcon"
            << "New Mail Icon File" << QStringList{"Icon Files (*.ico)", "All Files (*)"} << false;
        QTest::newRow("no-mail icon")
            << 2 << "browseNoMailIcon"
            << "noMailIcon"
            << "No Mail Icon File" << QStringList{"Icon Files (*.ico)", "All Files (*)"} << false;
        QTest::newRow("mail client")
            << 3 << "browseClient"
            << "mailClient"
            << "E-Mail Client Filename"
            << QStringList{"Program Files (*.exe *.bat *.com)", "All files (*)"} << true;
    }
    // Opens the dialog twice, first to cancel it and then to choose a file, and finally presses OK
    // to see that the choice reaches the store.
    void browse() {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, title);
        QFETCH(QStringList, filters);
        QFETCH(bool, marksModified);
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, tab);
        CPropertyPage* page = PageAt(sheet, tab);
        QLineEdit* target = Control<QLineEdit>(page, edit.toLatin1());
        // Text typed before Browse is kept when the dialog is cancelled.
        Type(target, "typed-before");
        // Typing may have marked the page. Clearing the flag here lets the checks below measure
        // the dialog alone.
        page->SetModified(false);

        Click(Control<QPushButton>(page, button.toLatin1()));
        QFileDialog* dialog = WaitForFileDialog(page);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->nameFilters(), filters);
        QCOMPARE(dialog->selectedNameFilter(), filters.first());
        // AnyFile is the mode that lets the user name a file that does not exist, which the second
        // half of the test depends on.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        // An empty name stands for Cancel in this helper; the two checks after it expect the text
        // and the flag to be untouched.
        AnswerFileDialog(dialog, QString());
        QCOMPARE(target->text(), "typed-before");
        QVERIFY(!page->IsModified());

        // The chosen file need not exist yet.
        const QString chosen = m_f->Path("ding.wav");
        // The same file name serves all four rows, even those whose filters do not match .wav,
        // because only the path's way into the edit and the store is of interest.
        Click(Control<QPushButton>(page, button.toLatin1()));
        AnswerFileDialog(WaitForFileDialog(page), chosen);
        QCOMPARE(target->text(), chosen);
        QCOMPARE(page->IsModified(), marksModified);
        // In the two icon rows the page is still unmodified at this point, and yet OK is expected
        // to store the new path.
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QVERIFY(!sheet.isVisible());
        // Reads all four possible targets and then picks the row's own by the name of its edit.
        // The mail client is a program-wide setting and so comes from the empty section, the
        // others from "Work". A row whose edit has no entry here gets an empty string and fails
        // instead of passing unnoticed.
        const QMap<QString, QString> stored = {
            {"soundFile", Value("SoundFilename")},
            {"newMailIcon", Value("NewMailIconFilename")},
            {"noMailIcon", Value("NoMailIconFilename")},
            {"mailClient", m_f->Store().GetProfileString({}, "MailClient")}};
        QCOMPARE(stored.value(edit), chosen);
    }

    // Each Browse dialog opens in the folder of the value in its edit when that folder
    // exists, else in the home folder; never in the working directory.
    void browseOpensInFolderOfValue_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("value"); // "<dir>" stands for a folder that exists
        QTest::addColumn<bool>("inFolder"); // false: the home folder
        // Every button is crossed with the same six values, which gives 24 rows. The row name
        // starts with the button, so a failure tells which dialog is meant.
        const QList<std::tuple<int, QString, QString>> buttons = {
            {2, "browseSound", "soundFile"},
            {2, "browseNewMailIcon", "newMailIcon"},
            {2, "browseNoMailIcon", "noMailIcon"},
            {3, "browseClient", "mailClient"}};
        for (const auto& [tab, button, edit] : buttons) {
            const QByteArray name = button.toLatin1();
            QTest::addRow("%s existing file", name.data())
                << tab << button << edit << "<dir>/present.file" << true;
            QTest::addRow("%s file not there yet", name.data())
                << tab << button << edit << "<dir>/missing.file" << true;
            // When the value is itself a folder the dialog opens in it, not in its parent.
            QTest::addRow("%s folder", name.data()) << tab << button << edit << "<dir>" << true;
            // The folder "gone" does not exist although its parent does. The home folder is
            // expected, so there is no search upwards for the nearest folder that exists.
            QTest::addRow("%s missing folder", name.data())
                << tab << button << edit << "<dir>/gone/missing.file" << false;
            QTest::addRow("%s relative", name.data())
                << tab << button << edit << "present.file" << false;
            QTest::addRow("%s empty", name.data()) << tab << button << edit << "" << false;
        }
    }
    // Makes a folder for the value and a separate working directory, opens and cancels the dialog,
    // and compares the folder it showed. Both folders are new for each row and are removed when
    // the function ends.
    void browseOpensInFolderOfValue() {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, value);
        QFETCH(bool, inFolder);
        QTemporaryDir folder;
        QTemporaryDir workingDirectory;
        QFile present(folder.filePath("present.file"));
        // Opening for writing is what creates the file; nothing needs to be written to it.
        QVERIFY(present.open(QIODevice::WriteOnly));
        // A relative value would name this file if read against the working directory.
        QFile decoy(workingDirectory.filePath("present.file"));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        // The working directory belongs to the whole process, so it is remembered here and put
        // back for the tests that follow.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workingDirectory.path()));

        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, tab);
        CPropertyPage* page = PageAt(sheet, tab);
        // The marker is replaced in the local copy of the row's value; the relative and the empty
        // value do not contain it and are typed as they are.
        Type(Control<QLineEdit>(page, edit.toLatin1()), value.replace("<dir>", folder.path()));
        Click(Control<QPushButton>(page, button.toLatin1()));
        QFileDialog* dialog = WaitForFileDialog(page);
        // Taken while the dialog is still open, as it should not be used after it has been
        // answered.
        const QString opened = dialog->directory().absolutePath();
        AnswerFileDialog(dialog, QString());
        // Comes before the comparison because a failing QCOMPARE returns at once and would leave
        // the process in a directory that is about to be removed.
        QDir::setCurrent(before);
        // The expected folder goes through QDir just as the dialog's does, so both paths are
        // spelled in the same form.
        QCOMPARE(opened, inFolder ? QDir(folder.path()).absolutePath() : QDir::homePath());
    }

    // None is chosen only after the user confirms that the password will cross the network
    // unencrypted; the other choices need no confirmation. The choice is stored.
    void encryptionChoice_data() {
        // The stored number doubles as the index in the combo box: 0 is Automatic, followed by
        // SSL/TLS, STARTTLS and None. Declining None gives 0, the choice that was shown before.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QMessageBox::StandardButton>("answer"); // NoButton: no question
        QTest::addColumn<int>("stored");
        QTest::newRow("SSL/TLS") << "SSL/TLS" << QMessageBox::NoButton << 1;
        QTest::newRow("STARTTLS") << "STARTTLS" << QMessageBox::NoButton << 2;
        QTest::newRow("None confirmed") << "None" << QMessageBox::Yes << 3;
        QTest::newRow("None declined") << "None" << QMessageBox::No << 0;
    }
    void encryptionChoice() {
        QFETCH(QString, choice);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, stored);
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 1);
        auto* box = Control<QComboBox>(&sheet.m_pageServer, "encryption");
        // ShowWork() stores no encryption, so this is the default, and it is also the starting
        // point that a declined None must return to.
        QCOMPARE(box->currentText(), "Automatic");
        Choose(box, choice);
        if (answer != QMessageBox::NoButton)
            QVERIFY(Answer(answer).contains("unencrypted"));
        else
            QVERIFY(!MessageBoxShown());
        // The page takes the answer once the box has closed.
        QTRY_COMPARE_WITH_TIMEOUT(box->currentIndex(), stored, 5000);
        // Any result other than 0 differs from the start and counts as a change. After a declined
        // None the flag must be false again, so a choice that was taken back leaves no trace.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.m_pageServer.IsConnectionChanged(), stored != 0, 5000);
        QCOMPARE(sheet.m_pageServer.IsModified(), stored != 0);
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QVERIFY(!sheet.isVisible());
        // Holds for the declined row too: OK must write "0" there, as a missing key would read
        // "(absent)".
        QCOMPARE(Value("Encryption"), QString::number(stored));

        // A stored None is shown as it is, without asking again.
        CMyPropertySheet& again = m_f->Show();
        ClickTab(again, 1);
        QCOMPARE(Control<QComboBox>(&again.m_pageServer, "encryption")->currentIndex(), stored);
        QVERIFY(!MessageBoxShown());
    }

    // The trusted fingerprint is shown in readable form; Forget clears it, counts as a
    // connection change and is stored by OK.
    void forgetTrustedCertificate() {
        // Needs the certificate stored by ShowWork(); without it there would be nothing to show or
        // to forget.
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 1);
        QLineEdit* shown = Control<QLineEdit>(&sheet.m_pageServer, "certificate");
        QVERIFY(shown->isReadOnly());
        QVERIFY(shown->text().startsWith("3F:1A:BB:BB:"));
        // Each of the 32 pairs takes two digits and a colon, less the colon after the last one: 96
        // - 1 = 95 characters.
        QCOMPARE(shown->text().size(), 32 * 3 - 1);
        auto* forget = Control<QPushButton>(&sheet.m_pageServer, "forget");
        QVERIFY(forget->isEnabled());
        // Checked before the click, so that the change seen afterwards can only come from Forget
        // and not from showing the page.
        QVERIFY(!sheet.m_pageServer.IsConnectionChanged());
        Click(forget);
        QCOMPARE(shown->text(), QString());
        QVERIFY(!forget->isEnabled());
        QVERIFY(sheet.m_pageServer.IsConnectionChanged());
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        // The key must remain with empty text. Were it removed, Value() would return "(absent)"
        // and the comparison would fail.
        QCOMPARE(Value("TrustedCertificate"), QString());
    }

    // "Use IDLE" is on where nothing is stored; turning it off counts as a connection change
    // and OK stores 0; the next sheet shows it off.
    void useIdleCheckBox() {
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 1);
        auto* useIdle = Control<QCheckBox>(&sheet.m_pageServer, "useIdle");
        // ShowWork() writes no UseIdle, so the tick seen here is the default.
        QVERIFY(useIdle->isChecked());
        Click(useIdle);
        QVERIFY(sheet.m_pageServer.IsConnectionChanged());
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QCOMPARE(Value("UseIdle"), QStringLiteral("0"));

        // Show() is called without storing the configuration again, so this sheet reads what OK
        // has just written.
        CMyPropertySheet& again = m_f->Show();
        ClickTab(again, 1);
        QVERIFY(!Control<QCheckBox>(&again.m_pageServer, "useIdle")->isChecked());
    }

    // A configuration announces new mail by the message window and the desktop notification
    // where nothing is stored, and by nothing else (the program-wide sender and subject and
    // unread count show too); cleared, OK stores 0 and the next sheet shows them off.
    void newConfigurationAnnouncesByWindowAndNotification() {
        // Collects the names of all ticked boxes instead of asking about known ones, so a new
        // check box that is on by default fails this test until it is added to the list.
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 2);
        QStringList ticked;
        // The days of the quiet hours, which are off, are the quiet hours' test.
        for (QCheckBox* box : sheet.m_pageNotify.findChildren<QCheckBox*>()) {
            // The seven day boxes are ticked even while the quiet hours are off, and would
            // otherwise appear in the list.
            if (box->isChecked() && !box->objectName().startsWith("quietDay"))
                ticked << box->objectName();
        }
        // Sorting frees the comparison from the order in which the page creates its boxes; the
        // expected names have to be kept in alphabetical order for the same reason.
        ticked.sort();
        QCOMPARE(ticked, (QStringList{"desktopNotification", "displayMBox", "showMailHeaders",
                                      "unreadCountOnIcon"}));
        // Both boxes were found ticked above, so one click clears each.
        for (const char* name : {"desktopNotification", "displayMBox"})
            Click(Control<QCheckBox>(&sheet.m_pageNotify, name));
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QCOMPARE(Value("DesktopNotification"), QStringLiteral("0"));
        QCOMPARE(Value("DisplayMBox"), QStringLiteral("0"));

        CMyPropertySheet& again = m_f->Show();
        ClickTab(again, 2);
        QVERIFY(!Control<QCheckBox>(&again.m_pageNotify, "desktopNotification")->isChecked());
        QVERIFY(!Control<QCheckBox>(&again.m_pageNotify, "displayMBox")->isChecked());
    }

    // Quiet hours are off where nothing is stored, from 22:00 to 07:00 on every day, their
    // times and days usable only once they are on. OK stores what the user set, and the next
    // sheet shows it; a time changed marks the page, a time shown does not.
    void quietHours() {
        // Checks the defaults first, then changes the switch, both times and two days, and follows
        // them through the store into a second sheet.
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 2);
        CMyPropertyPage2& page = sheet.m_pageNotify;
        auto* on = Control<QCheckBox>(&page, "quietHours");
        auto* from = Control<QTimeEdit>(&page, "quietFrom");
        auto* to = Control<QTimeEdit>(&page, "quietTo");
        QList<QCheckBox*> days;
        // The boxes are numbered from 1 and the list from 0, so days[5] is quietDay6.
        for (int day = 1; day <= 7; ++day)
            days << Control<QCheckBox>(&page, qPrintable(QStringLiteral("quietDay%1").arg(day)));
        QVERIFY(!on->isChecked());
        QCOMPARE(from->time(), QTime(22, 0));
        QCOMPARE(to->time(), QTime(7, 0));
        QVERIFY(!from->isEnabled() && !to->isEnabled() && !days.first()->isEnabled());
        for (const QCheckBox* day : days)
            QVERIFY(day->isChecked());
        // Has to come before the first click: the default times and days have been filled in by
        // now, and that alone must not mark the page.
        QVERIFY(!page.IsModified());

        Click(on);
        QVERIFY(from->isEnabled() && days.last()->isEnabled());
        from->setTime(QTime(23, 30));
        to->setTime(QTime(6, 15));
        Click(days[5]); // Saturday
        Click(days[6]); // Sunday
        QVERIFY(page.IsModified());
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        // These four values are read from the empty section because quiet hours apply to the
        // program and not to the "Work" configuration.
        QCOMPARE(m_f->Store().GetProfileString({}, "QuietHours"), QStringLiteral("1"));
        QCOMPARE(m_f->Store().GetProfileString({}, "QuietFrom"), QStringLiteral("23:30"));
        QCOMPARE(m_f->Store().GetProfileString({}, "QuietTo"), QStringLiteral("06:15"));
        // One bit for each day, with day 1 as the lowest: days 1 to 5 give 1 + 2 + 4 + 8 + 16 =
        // 31. All seven would give 127, and clearing days 6 and 7 takes away 32 and 64.
        QCOMPARE(m_f->Store().GetProfileString({}, "QuietDays"), QStringLiteral("31"));

        CMyPropertySheet& again = m_f->Show();
        ClickTab(again, 2);
        QCOMPARE(Control<QTimeEdit>(&again.m_pageNotify, "quietFrom")->time(), QTime(23, 30));
        QVERIFY(Control<QTimeEdit>(&again.m_pageNotify, "quietTo")->isEnabled());
        // One day that was cleared and one that was kept show that the number is turned back into
        // the right boxes.
        QVERIFY(!Control<QCheckBox>(&again.m_pageNotify, "quietDay7")->isChecked());
        QVERIFY(Control<QCheckBox>(&again.m_pageNotify, "quietDay5")->isChecked());
        // Loading values that differ from the defaults must not count as an edit either.
        QVERIFY(!again.m_pageNotify.IsModified());
    }

    // "Show sender and subject" and the unread count on the tray icon are on where nothing is
    // stored, for all configurations; OK stores 0 when one is cleared, and the next sheet shows
    // it off.
    void programWideCheckBoxesOnByDefault_data() {
        // The first column is the object name of the check box, the second the key it is stored
        // under; they differ in the case of the first letter.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::newRow("Show sender and subject") << "showMailHeaders"
                                                 << "ShowMailHeaders";
        QTest::newRow("unread count on the icon") << "unreadCountOnIcon"
                                                  << "UnreadCountOnIcon";
    }
    void programWideCheckBoxesOnByDefault() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        CMyPropertySheet& sheet = ShowWork();
        ClickTab(sheet, 2);
        auto* show = Control<QCheckBox>(&sheet.m_pageNotify, qPrintable(box));
        QVERIFY(show->isChecked());
        Click(show);
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        // Read from the empty section, as the setting is shared by all configurations; Value()
        // would look under "Work".
        QCOMPARE(m_f->Store().GetProfileString({}, value), QStringLiteral("0"));

        CMyPropertySheet& again = m_f->Show();
        ClickTab(again, 2);
        QVERIFY(!Control<QCheckBox>(&again.m_pageNotify, qPrintable(box))->isChecked());
    }
};

// Supplies main() with the application object that widgets need and runs the private slots. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestPages)
#include "test_pages.moc"
