/*
 * Checks what the main window shows and which timers it runs for a given settings file: its
 * configuration list, tray icons, buttons, menus and damage reports. Every test writes INI text
 * through Open, which builds a new fixture and window in k, and then reads the window's state or
 * drives it with signals and key presses. The helpers for the list and the buttons read that same
 * k, so Open has to come before them. cleanup drops the window after each test or data row, while
 * the icon files in m_dir last for the whole run.
 */
#include "platform/DropDownComboBox.h"
#include "res/Icons.h"
#include "tests/support/window/KerboFixture.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Icons are compared as pixels, because QIcon has no equality operator for QCOMPARE to use.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage();
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A real settings file with the given INI text, and a shown main window over it.
    std::unique_ptr<KerboFixture> k;

    // CreateConfigurations is for INI texts that name no configuration: the window behaves
    // differently when the key is absent than when it is there but empty.
    enum class Key { AsWritten, CreateConfigurations };

    // Replaces k, which destroys any window opened before, so a reference from an earlier call
    // must not be used after the next one. The text and the key are in the store before the window
    // opens, because its list and timers are checked as they stand right after opening.
    CNotifierDlg& Open(const QByteArray& ini, Key key = Key::AsWritten) {
        k = std::make_unique<KerboFixture>();
        k->WriteSettingsFile(ini);
        if (key == Key::CreateConfigurations && !k->store->CreateConfigurationsKey())
            qFatal("cannot create the Configurations key");
        return k->Open();
    }

    QStringList ComboEntries() const {
        QStringList entries;
        for (int i = 0; i < k->dlg->ConfigCombo()->count(); ++i)
            entries << k->dlg->ConfigCombo()->itemText(i);
        return entries;
    }

    // Ends the run with the id when there is no such button, so callers can use the result without
    // a null check.
    QPushButton* Button(const CNotifierDlg&, int id) const {
        QPushButton* button = k->Button(id);
        if (!button)
            qFatal("no button %d", id);
        return button;
    }

    // Writes a 32 by 32 picture, the size Picture asks for, so the file's single colour is
    // compared without scaling.
    QString IconFile(const QString& name, Qt::GlobalColor color) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

private slots:
    // A failure here keeps Qt Test from running any of the tests.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
    }
    // Qt Test calls this after every test function and data row, failed ones too, so no window or
    // timer reaches into the next one.
    void cleanup() { k.reset(); }

    // Without the Configurations key nothing is listed and no timer runs in this run.
    void withoutConfigurationsKey() {
        CNotifierDlg& dlg = Open("[General]\nMailClient=\n");
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo"));
        QVERIFY(dlg.Tray().IsAdded());
        QCOMPARE(dlg.ConfigCombo()->count(), 0);
        // An interval of -1 stands for a timer that is not running.
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), -1);
        QCOMPARE(dlg.TimerInterval(TimerId::Flash), -1);
        QVERIFY(Button(dlg, Id::CheckMail)->isEnabled());
        QVERIFY(!Button(dlg, Id::ResetCounter)->isEnabled());
        QVERIFY(!Button(dlg, Id::ResetAll)->isEnabled());
    }

    // A damaged settings file: no configurations, one message naming the file, and the
    // file stays as it was.
    void damagedSettingsFile() {
        // The length is given because the first byte is zero: without it the constructor would
        // stop there and leave an empty array.
        const QByteArray garbage("\x00\x01[Configurations/Work\xff\xfe\n", 24);
        CNotifierDlg& dlg = Open(garbage);
        QCOMPARE(dlg.ConfigCount(), 0);
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), -1);
        QMessageBox* box = nullptr;
        // The box need not be up yet when Open returns, so this runs the event loop and looks
        // again until a modal message box is found.
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
        QVERIFY(box->text().contains(k->store->FileName()));
        box->accept();
        QFile file(k->store->FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    // A stray quote in one configuration: the others are listed and polled, the message names
    // the damaged one with its line, and nothing of the file is written over.
    void damagedConfiguration() {
        // With each doubled backslash being one in the file, the open quote stands on the third
        // line, after the section header and Home's server. That is the line the message has to
        // name.
        const QByteArray ini = "[Configurations]\nHome\\Server=home.example\n"
                               "Work\\Server=\"imap.example\nWork\\Port=993\n";
        CNotifierDlg& dlg = Open(ini);
        QCOMPARE(dlg.ConfigCount(), 1);
        QCOMPARE(dlg.Config(0).Name(), "Home");
        QCOMPARE(ComboEntries(), QStringList{"Home"});
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), 100);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
        QVERIFY2(box->text().contains(k->store->FileName()) &&
                     box->text().contains("\"Work\", line 3: Work\\Server=\"imap.example"),
                 qPrintable(box->text()));
        box->accept();
        dlg.KillTimer(TimerId::Poll);
        QFile file(k->store->FileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), ini);
    }

    // An existing, empty Configurations key: nothing listed, the poll armed (the flash timer
    // runs only while something flashes), built-in icons.
    void emptyConfigurationsKey() {
        CNotifierDlg& dlg = Open("", Key::CreateConfigurations);
        QCOMPARE(dlg.ConfigCount(), 0);
        QCOMPARE(dlg.ConfigCombo()->count(), 0);
        QCOMPARE(dlg.TimerInterval(TimerId::Poll), 100);
        QCOMPARE(dlg.TimerInterval(TimerId::Flash), -1);
        // With no configuration there is no icon file to load, so both icons are the built-in
        // ones, and the tray starts with the one for no mail.
        QCOMPARE(Picture(dlg.NoMailIcon()), Picture(LoadBuiltInIcon(BuiltInIcon::Postbox)));
        QCOMPARE(Picture(dlg.NewMailIcon()), Picture(LoadBuiltInIcon(BuiltInIcon::Envelope)));
        QCOMPARE(Picture(dlg.Tray().Icon()), Picture(dlg.NoMailIcon()));
    }

    void comboSelection_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("selected");
        // The file order is Work, home, Alpha. A sort by character code would put Work before
        // home, since 'W' is 87 and 'h' is 104; the expected order has home first.
        const QByteArray three = "[Configurations/Work]\nServer=w\n"
                                 "[Configurations/home]\nServer=h\n"
                                 "[Configurations/Alpha]\nServer=a\n";
        QTest::newRow("sorted without regard to case, no default")
            << three << QStringList{"Alpha", "home", "Work"} << "Alpha";
        QTest::newRow("default names a missing configuration")
            << QByteArray("[General]\nDefaultConfiguration=Nowhere\n" + three)
            << QStringList{"Alpha", "home", "Work"} << "Alpha";
        QTest::newRow("default chosen without regard to case")
            << QByteArray("[General]\nDefaultConfiguration=HOME\n" + three)
            << QStringList{"Alpha", "home", "Work"} << "home";
        // No name equals Work, but Work2 and Workshop begin with it. '2' sorts before 's', so
        // Work2 is the first match in the list. Alpha stands ahead of both, which tells a prefix
        // match from a plain fall back to the first entry.
        QTest::newRow("default is a prefix of two names")
            << QByteArray("[General]\nDefaultConfiguration=Work\n"
                          "[Configurations/Workshop]\nServer=s\n"
                          "[Configurations/Work2]\nServer=2\n"
                          "[Configurations/Alpha]\nServer=a\n")
            << QStringList{"Alpha", "Work2", "Workshop"} << "Work2";
    }
    void comboSelection() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, entries);
        QFETCH(QString, selected);
        CNotifierDlg& dlg = Open(ini);
        QCOMPARE(ComboEntries(), entries);
        QCOMPARE(dlg.ConfigCombo()->SelectedText(), selected);
        QCOMPARE(dlg.ConfigCount(), entries.size());
        // No counters are shown before a check has named a slot.
        dlg.ShowSelectedStatus();
        // The outer parentheses keep the preprocessor from splitting the braced list into macro
        // arguments at its commas.
        QCOMPARE(dlg.ShownCounters(), (QStringList{"", "", ""}));
    }

    // Dropping the list down refills it from the store and keeps the configuration chosen,
    // so closing it without a choice changes nothing.
    void dropDownRefills() {
        CNotifierDlg& dlg = Open("[Configurations/Work]\nServer=w\n");
        // Written behind the open window's back, so the new name can only show up when the list is
        // filled again.
        QVERIFY(k->store->WriteProfileString("Configurations\\Added", "Server", "x"));
        // Emitting the signal stands for opening the list. Added sorts before Work and moves it
        // from index 0 to 1, so the choice has to be kept by name and not by position.
        emit dlg.ConfigCombo()->dropDown();
        QCOMPARE(ComboEntries(), (QStringList{"Added", "Work"}));
        QCOMPARE(dlg.ConfigCombo()->SelectedText(), QStringLiteral("Work"));
    }

    // Enter in the configuration box chooses the configuration typed, in any case, and
    // otherwise does nothing; it never ends the program.
    void enterInConfigBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("a name") << "Work"
                                << "Work";
        QTest::newRow("other case") << "home"
                                    << "Home";
        QTest::newRow("no such name") << "Elsewhere"
                                      << "Home";
        // Unlike DefaultConfiguration, which accepts the start of a name, typed text must be the
        // whole name: Wor does not choose Work.
        QTest::newRow("a prefix") << "Wor"
                                  << "Home";
    }
    void enterInConfigBox() {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        // With no default set, the window starts on Home, the first in order. The rows for an
        // unknown name and a prefix therefore expect the choice to stay as it was.
        CNotifierDlg& dlg =
            Open("[Configurations/Home]\nServer=h\n[Configurations/Work]\nServer=w\n");
        QLineEdit* edit = dlg.ConfigCombo()->lineEdit();
        edit->setFocus();
        // Selects the text already there so that the typed keys replace it; otherwise they could
        // be added to Home.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Both checks are needed: result is 0 before a dialog ends but also after it is rejected,
        // and only the visible window rules that out.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(dlg.ConfigCombo()->SelectedText(), selected);
    }

    // The tray icons come from slot 0's icon files only; a file that yields no picture
    // falls back to the built-in one.
    void trayIconsFromSlotZero() {
        const QString red = IconFile("red.png", Qt::red);
        const QString blue = IconFile("blue.png", Qt::blue);
        const QString broken = m_dir.filePath("broken.ico");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not an icon");
        file.close();

        // Asks a first window which configuration is in slot 0 instead of assuming an order. The
        // names are copied out because the second Open destroys this window.
        const QStringList names = [&] {
            CNotifierDlg& probe = Open(QByteArray("[Configurations/First]\nServer=1\n"
                                                  "[Configurations/Second]\nServer=2\n"));
            QStringList inOrder;
            for (int i = 0; i < probe.ConfigCount(); ++i)
                inOrder << probe.Config(i).Name();
            return inOrder;
        }();
        // Leaves the test on a mismatch, before names[1] is read.
        QCOMPARE(names.size(), 2);
        const QByteArray slot0 = "[Configurations/" + names[0].toUtf8() + "]\n";
        const QByteArray slot1 = "[Configurations/" + names[1].toUtf8() + "]\n";

        // Slot 0 gets a good red file for no mail and the unreadable one for new mail; slot 1 gets
        // a good blue one for new mail. If slot 1 were used as a substitute, the new mail icon
        // would be blue and not the built-in envelope.
        CNotifierDlg& dlg = Open(slot0 + "NoMailIconFilename=" + red.toUtf8() +
                                 "\nNewMailIconFilename=" + broken.toUtf8() + "\n" + slot1 +
                                 "NewMailIconFilename=" + blue.toUtf8() + "\n");
        QCOMPARE(Picture(dlg.NoMailIcon()), Picture(QIcon(red)));
        QCOMPARE(Picture(dlg.NewMailIcon()), Picture(LoadBuiltInIcon(BuiltInIcon::Envelope)));
        QCOMPARE(Picture(dlg.Tray().Icon()), Picture(QIcon(red)));
    }

    // "Run Mail Client" follows MailClient in the button and both menus.
    void runMailClientAvailability_data() {
        QTest::addColumn<QByteArray>("client");
        QTest::addColumn<bool>("available");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("set") << QByteArray("/usr/bin/true") << true;
    }
    void runMailClientAvailability() {
        QFETCH(QByteArray, client);
        QFETCH(bool, available);
        // The text names no configuration, so the key is created separately. The client is never
        // started here; only whether it can be chosen is checked.
        CNotifierDlg& dlg =
            Open("[General]\nMailClient=" + client + "\n", Key::CreateConfigurations);
        QCOMPARE(Button(dlg, Id::RunMailClient)->isEnabled(), available);
        QCOMPARE(CNotifierDlg::FindMenuItem(dlg.MainMenu(), Id::RunMailClient)->isEnabled(),
                 available);
        QCOMPARE(CNotifierDlg::FindMenuItem(dlg.TrayPopup(), Id::RunMailClient)->isEnabled(),
                 available);
    }

    // The menu bar holds File, Mail, View and Help.
    void menuBar() {
        CNotifierDlg& dlg = Open("", Key::CreateConfigurations);
        QStringList titles;
        for (QAction* action : dlg.MainMenu()->actions())
            titles << action->text();
        // The titles are compared with their ampersands, which mark the keyboard shortcut letters,
        // and in the order of the bar.
        QCOMPARE(titles, (QStringList{"&File", "&Mail", "&View", "&Help"}));
        // These ids are looked up from the bar although its own entries are just the four titles;
        // the message gives the number of the id that was not found.
        for (int id : {Id::Exit, Id::CheckMail, Id::RunMailClient, Id::Options, Id::About})
            QVERIFY2(CNotifierDlg::FindMenuItem(dlg.MainMenu(), id),
                     qPrintable(QString::number(id)));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
