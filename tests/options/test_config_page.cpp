// The configuration page over a real settings file: listing, loading, Save, Delete, the
// default box and the names it refuses.

#include "SheetTestSupport.h"
#include "config/PasswordProtection.h"

#include <QLabel>

using namespace SheetTest;

namespace {
QStringList Entries(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

// Three configurations whose every value tells them apart, and program-wide values.
void AddThree(Fixture& f) {
    for (const QString name : {"Work", "home", "Alpha"}) {
        f.AddConfiguration(name, {{"Server", name.toLower() + ".example"},
                                  {"Username", name + "-user"},
                                  {"Password", ProtectPassword(name + "-secret")},
                                  {"Port", int(name.size()) * 100},
                                  {"MailBoxName", name + "Box"},
                                  {"Beep", int(name == "Alpha")},
                                  {"SoundFilename", "/sounds/" + name + ".wav"},
                                  {"NewMailIconFilename", "/icons/" + name + ".ico"}});
    }
    f.Store().WriteProfileInt({}, "Query Time", 7);
    f.Store().WriteProfileString({}, "MailClient", "/usr/bin/mailer");
}
} // namespace

class TestConfigPage : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> m_f;

    CMyConfigPropertyPage& Page() { return m_f->Sheet().m_pageConfig; }
    CDropDownComboBox* NameBox() { return Control<CDropDownComboBox>(&Page(), "configuration"); }
    CDropDownComboBox* DefaultBox() {
        return Control<CDropDownComboBox>(&Page(), "defaultConfiguration");
    }
    QString Value(const QString& config, const QString& name) {
        return m_f->Store().GetProfileString(CSettingsStore::ConfigurationsPrefix + config, name,
                                             "(absent)");
    }
    int NumConfigs() { return m_f->Store().GetProfileInt({}, "NumConfigs", 0); }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() { m_f = std::make_unique<Fixture>(); }
    void cleanup() { m_f.reset(); }

    // Both boxes list the names without regard to case, the first is selected in both, and
    // its values reach every page.
    void listsSortedAndFirstLoaded() {
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        QCOMPARE(Entries(NameBox()), (QStringList{"Alpha", "home", "Work"}));
        QCOMPARE(Entries(DefaultBox()), (QStringList{"Alpha", "home", "Work"}));
        QCOMPARE(NameBox()->currentText(), "Alpha");
        QCOMPARE(DefaultBox()->currentText(), "Alpha");

        ClickTab(sheet, 1);
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "server")->text(), "alpha.example");
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "password")->text(), "Alpha-secret");
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "port")->text(), "500");
        ClickTab(sheet, 2);
        QVERIFY(Control<QCheckBox>(&sheet.m_pageNotify, "beep")->isChecked());
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageNotify, "queryTime")->text(), "7");
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageNotify, "soundFile")->text(), "/sounds/Alpha.wav");
        ClickTab(sheet, 3);
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageClient, "mailClient")->text(), "/usr/bin/mailer");
    }

    // Choosing another entry loads it; the program-wide values stay whichever is chosen.
    void closeUpLoadsChosenConfiguration() {
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        Choose(NameBox(), "Work");
        QCOMPARE(NameBox()->currentText(), "Work");
        ClickTab(sheet, 1);
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "server")->text(), "work.example");
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "username")->text(), "Work-user");
        ClickTab(sheet, 2);
        QVERIFY(!Control<QCheckBox>(&sheet.m_pageNotify, "beep")->isChecked());
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageNotify, "queryTime")->text(), "7");
    }

    // Closing the list without a choice empties the box: the pages show the defaults of a
    // configuration and the stored program-wide values, and OK then stores nothing.
    void dropDownClosedWithoutChoosing() {
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        const auto before = Snapshot(m_f->Store());
        Choose(NameBox(), QString());
        QCOMPARE(NameBox()->currentText(), QString());
        QCOMPARE(NameBox()->count(), 3);
        ClickTab(sheet, 1);
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "server")->text(), QString());
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "port")->text(), "143");
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "mailbox")->text(), "INBOX");
        ClickTab(sheet, 2);
        QVERIFY(!Control<QCheckBox>(&sheet.m_pageNotify, "beep")->isChecked());
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageNotify, "queryTime")->text(), "7");
        ClickTab(sheet, 3);
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageClient, "mailClient")->text(), "/usr/bin/mailer");
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QVERIFY(!sheet.isVisible());
        QCOMPARE(Snapshot(m_f->Store()), before);
    }

    // A damaged configuration is listed, marked, with its damaged line shown when chosen and
    // what could be read of it on the pages; saving it replaces its lines.
    void damagedConfigurationIsShownAndMended() {
        QFile file(m_f->Path("Kerbo.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Configurations]\nHome\\Server=home.example\n"
                   "Work\\Server=\"imap.example\nWork\\Username=ann\n");
        file.close();
        m_f->ReopenStore();
        CMyPropertySheet& sheet = m_f->Show();
        QCOMPARE(Entries(NameBox()), (QStringList{"Home", "Work"}));
        QVERIFY(NameBox()->itemIcon(0).isNull());
        QVERIFY(!NameBox()->itemIcon(1).isNull());
        QLabel* damage = Control<QLabel>(&sheet.m_pageConfig, "damaged");
        QVERIFY(damage->isHidden());
        Choose(NameBox(), "Work");
        QVERIFY(!damage->isHidden());
        QVERIFY2(damage->text().startsWith("Line 3 of the settings file is damaged: "
                                           "Work\\Server=\"imap.example\n"),
                 qPrintable(damage->text()));
        ClickTab(sheet, 1);
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "username")->text(), "ann");
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "server")->text(), QString());
        Type(Control<QLineEdit>(&sheet.m_pageServer, "server"), "imap.example");
        ClickTab(sheet, 0);
        Click(Control<QPushButton>(&sheet.m_pageConfig, "save"));
        QVERIFY(m_f->Store().DamagedConfigurations().isEmpty());
        QCOMPARE(m_f->Store().EnumConfigurations(), (QStringList{"Home", "Work"}));
        QCOMPARE(m_f->Store().GetProfileString("Configurations\\Work", "Server"), "imap.example");
        QCOMPARE(m_f->Store().GetProfileString("Configurations\\Work", "Username"), "ann");
        QCOMPARE(m_f->Store().GetProfileString("Configurations\\Home", "Server"), "home.example");
        Choose(NameBox(), "Work");
        QVERIFY(damage->isHidden());
    }

    // The drop-down lists what the store holds now.
    void dropDownRefills() {
        AddThree(*m_f);
        m_f->Show();
        m_f->AddConfiguration("Beta", {});
        m_f->Store().DeleteConfiguration("Work");
        Choose(NameBox(), "Beta");
        QCOMPARE(Entries(NameBox()), (QStringList{"Alpha", "Beta", "home"}));
        Choose(DefaultBox(), "Beta");
        QCOMPARE(Entries(DefaultBox()), (QStringList{"Alpha", "Beta", "home"}));
    }

    // Save of a new name creates the configuration with every value of the pages.
    void saveCreatesConfiguration() {
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        ClickTab(sheet, 1);
        Type(Control<QLineEdit>(&sheet.m_pageServer, "server"), "imap.laptop.example");
        ClickTab(sheet, 0);
        TypeName(NameBox(), "Laptop");
        Click(Control<QPushButton>(&Page(), "save"));

        QCOMPARE(Value("Laptop", "Config"), "1");
        QCOMPARE(NumConfigs(), 1);
        QCOMPARE(Value("Laptop", "Server"), "imap.laptop.example");
        QCOMPARE(Value("Laptop", "Username"), "Alpha-user");
        QCOMPARE(UnprotectPassword(Value("Laptop", "Password")), "Alpha-secret");
        QCOMPARE(Value("Laptop", "Port"), "500");
        QCOMPARE(Value("Laptop", "MailBoxName"), "AlphaBox");
        QCOMPARE(Value("Laptop", "Beep"), "1");
        QCOMPARE(Value("Laptop", "SoundFilename"), "/sounds/Alpha.wav");
        QCOMPARE(Value("Laptop", "NewMailIconFilename"), "/icons/Alpha.ico");
        QCOMPARE(Value("Laptop", "Encryption"), "0");
        QCOMPARE(Value("Laptop", "TrustedCertificate"), QString());
        QCOMPARE(Value("Laptop", "UseIdle"), "1");
        QCOMPARE(m_f->Store().GetProfileInt({}, "Query Time", 0), 7);
        // The default box showed Alpha, so Save makes it the default.
        QCOMPARE(m_f->Store().GetProfileString({}, "DefaultConfiguration"), "Alpha");
        QCOMPARE(Entries(DefaultBox()), (QStringList{"Alpha", "home", "Laptop", "Work"}));
        // The configuration loaded before is left as it was.
        QCOMPARE(Value("Alpha", "Server"), "alpha.example");
    }

    // Saving twice counts twice and lists the name twice until the next drop-down.
    void saveTwice() {
        AddThree(*m_f);
        m_f->Show();
        TypeName(NameBox(), "Laptop");
        Click(Control<QPushButton>(&Page(), "save"));
        Click(Control<QPushButton>(&Page(), "save"));
        QCOMPARE(NumConfigs(), 2);
        QCOMPARE(Entries(DefaultBox()), (QStringList{"Alpha", "home", "Laptop", "Laptop", "Work"}));
        Choose(DefaultBox(), "Laptop");
        QCOMPARE(Entries(DefaultBox()), (QStringList{"Alpha", "home", "Laptop", "Work"}));
    }

    // OK with a new name creates the configuration, without the Save bookkeeping.
    void okWithoutSave() {
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        TypeName(NameBox(), "Laptop");
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QVERIFY(!sheet.isVisible());
        QCOMPARE(Value("Laptop", "Server"), "alpha.example");
        QCOMPARE(Value("Laptop", "Config"), "(absent)");
        QCOMPARE(NumConfigs(), 0);
    }

    // The default box opens on the stored default, and OK, Apply, Save or a list closed
    // without a choice keep it: one that names no configuration any more stays as text.
    void storedDefaultKept_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("action");
        for (const QString action : {"ok", "apply", "save", "escape"}) {
            QTest::addRow("listed %s", qPrintable(action)) << "Work"
                                                           << "Work" << action;
            QTest::addRow("other case %s", qPrintable(action)) << "work"
                                                               << "Work" << action;
            QTest::addRow("gone %s", qPrintable(action)) << "Gone"
                                                         << "Gone" << action;
            QTest::addRow("empty %s", qPrintable(action)) << ""
                                                          << "Alpha" << action;
        }
    }
    void storedDefaultKept() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, action);
        AddThree(*m_f);
        m_f->Store().WriteProfileString({}, "DefaultConfiguration", stored);
        CMyPropertySheet& sheet = m_f->Show();
        QCOMPARE(DefaultBox()->currentText(), shown);
        if (action == "ok") {
            Click(SheetButton(sheet, QDialogButtonBox::Ok));
        } else if (action == "apply") {
            ClickTab(sheet, 2);
            Click(Control<QCheckBox>(&sheet.m_pageNotify, "beep"));
            Click(SheetButton(sheet, QDialogButtonBox::Apply));
        } else if (action == "save") {
            // Save stores the default box's text: the stored default as listed, or for an
            // empty one the first entry, which the main window starts with all the same.
            Click(Control<QPushButton>(&Page(), "save"));
            stored = shown;
        } else {
            Choose(DefaultBox(), QString());
            QCOMPARE(DefaultBox()->currentText(), shown);
            Click(SheetButton(sheet, QDialogButtonBox::Ok));
        }
        QCOMPARE(m_f->Store().GetProfileString({}, "DefaultConfiguration", "(absent)"), stored);
    }

    // The default box's choice is what OK stores as the default configuration.
    void defaultBoxSetsDefault() {
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        Choose(DefaultBox(), "home");
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QCOMPARE(m_f->Store().GetProfileString({}, "DefaultConfiguration"), "home");
    }

    // Delete removes exactly the named configuration, without asking.
    void deleteRemovesOnlyThatKey() {
        for (const QString name : {"Laptop", "LaptopBeep", "LaptopPort"})
            m_f->AddConfiguration(name, {{"Server", name}});
        m_f->Store().WriteProfileInt({}, "NumConfigs", 3);
        m_f->Show();
        Choose(NameBox(), "Laptop");
        Click(Control<QPushButton>(&Page(), "delete"));
        QVERIFY(!MessageBoxShown());
        QCOMPARE(m_f->Store().EnumConfigurations().value_or(QStringList()).size(), 2);
        QCOMPARE(Value("Laptop", "Server"), "(absent)");
        QCOMPARE(Value("LaptopBeep", "Server"), "LaptopBeep");
        QCOMPARE(Value("LaptopPort", "Server"), "LaptopPort");
        QCOMPARE(NumConfigs(), 2);
        QCOMPARE(Entries(DefaultBox()), (QStringList{"LaptopBeep", "LaptopPort"}));
        // The name stays in the name box's list until its next drop-down.
        QCOMPARE(Entries(NameBox()), (QStringList{"Laptop", "LaptopBeep", "LaptopPort"}));

        // A name only a prefix of others removes no entry from the default box.
        TypeName(NameBox(), "Lap");
        Click(Control<QPushButton>(&Page(), "delete"));
        QCOMPARE(Entries(DefaultBox()), (QStringList{"LaptopBeep", "LaptopPort"}));
        QCOMPARE(m_f->Store().EnumConfigurations().value_or(QStringList()).size(), 2);
    }

    // With the name box empty, Save, Delete and OK store nothing.
    void emptyNameBoxStoresNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save") << "save";
        QTest::newRow("Delete") << "delete";
        QTest::newRow("OK") << "ok";
    }
    void emptyNameBoxStoresNothing() {
        QFETCH(QString, button);
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        const auto before = Snapshot(m_f->Store());
        TypeName(NameBox(), QString());
        if (button == "ok")
            Click(SheetButton(sheet, QDialogButtonBox::Ok));
        else
            Click(Control<QPushButton>(&Page(), button.toLatin1()));
        QVERIFY(!MessageBoxShown());
        QCOMPARE(Snapshot(m_f->Store()), before);
        QCOMPARE(Entries(DefaultBox()), (QStringList{"Alpha", "home", "Work"}));
    }

    // A name the store cannot hold is refused with a message that names the rule; nothing
    // is stored and the sheet stays open after OK.
    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("rule");
        const QString tooLong(113, 'n');
        for (const QString button : {"save", "ok", "delete"}) {
            QTest::addRow("backslash %s", qPrintable(button))
                << "Home\\Office" << button << "cannot contain \"\\\" or \"/\"";
            QTest::addRow("slash %s", qPrintable(button))
                << "Home/Office" << button << "cannot contain \"\\\" or \"/\"";
            QTest::addRow("113 characters %s", qPrintable(button))
                << tooLong << button << "at most 112 characters";
        }
    }
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(QString, rule);
        AddThree(*m_f);
        CMyPropertySheet& sheet = m_f->Show();
        const auto before = Snapshot(m_f->Store());
        TypeName(NameBox(), name);
        QCOMPARE(NameBox()->currentText(), name);
        if (button == "ok")
            Click(SheetButton(sheet, QDialogButtonBox::Ok));
        else
            Click(Control<QPushButton>(&Page(), button.toLatin1()));
        QVERIFY2(Answer(QMessageBox::Ok).contains(rule), qPrintable(rule));
        QVERIFY(sheet.isVisible());
        QCOMPARE(Snapshot(m_f->Store()), before);
        QCOMPARE(Entries(DefaultBox()), (QStringList{"Alpha", "home", "Work"}));
    }

    // 112 characters is the longest name accepted.
    void longestNameAccepted() {
        m_f->Show();
        const QString name(112, 'n');
        TypeName(NameBox(), name);
        Click(Control<QPushButton>(&Page(), "save"));
        QVERIFY(!MessageBoxShown());
        QCOMPARE(m_f->Store().EnumConfigurations().value_or(QStringList()), QStringList{name});
        QCOMPARE(Value(name, "Config"), "1");
    }
};

QTEST_MAIN(TestConfigPage)
#include "test_config_page.moc"
