#pragma once

// A main window over a real settings file, with the desktop recorded and the system state
// set by hand; every window test and benchmark opens its window through it.

#include "app/NotifierDlg.h"
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "options/OptionsSheet.h"
#include "res/Resource.h"
#include "tests/support/ImapDialogue.h"
#include "tests/support/doubles/ManualSystemState.h"
#include "tests/support/doubles/RecordingDesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// One configuration as the tests store it; flags follow the store's value names.
struct TestConfig {
    TestConfig(const QString& name, quint16 port) : name(name), port(port) {}
    QString name;
    quint16 port = 0;
    QString server = QStringLiteral("127.0.0.1");
    QString mailbox = QStringLiteral("INBOX");
    QString moreMailboxes; // the further folders, one a line
    QString username = QStringLiteral("kerbo");
    QString password = QStringLiteral("secret");
    int beep = 0;
    int flashWindow = 0;
    int playSound = 0;
    QString soundFilename;
    int runMailClient = 0;
    int displayMBox = 0;
    int desktopNotification = 0;
    int encryption = 3; // none: the scripted servers speak plain text
    int useIdle = 1;
};

class KerboFixture {
public:
    QTemporaryDir dir;
    std::unique_ptr<CSettingsStore> store;
    std::unique_ptr<CRecordingDesktop> desktop;
    // Online; reconnection timers wait for the test to fire them.
    std::unique_ptr<CManualSystemState> system = std::make_unique<CManualSystemState>();
    std::unique_ptr<CNotifierDlg> dlg;
    QStringList titles;                 // every title the window had, in order
    CSettingsStore* ownStore = nullptr; // set: the window runs as the demo beside these
    CSettingsStore* watched = nullptr;  // set: the window watches these in place of store
    bool offerFirstMailbox = false;     // the window offers a mailbox, as with no demo to run

    KerboFixture() { Reset(); }
    ~KerboFixture() { Close(); }

    // Forgets the window and the settings; the next configuration starts a new file.
    void Reset() {
        Close();
        store.reset();
        store = std::make_unique<CSettingsStore>(dir.filePath(QStringLiteral("Kerbo.conf")));
        // The scripted servers play no fetch of the sender and subject of new mail; a test
        // that wants them shown turns them on.
        SetApp(QStringLiteral("ShowMailHeaders"), 0);
        desktop = std::make_unique<CRecordingDesktop>();
        titles.clear();
    }

    // Replaces the settings file with the INI text, as a hand or another program left it.
    void WriteSettingsFile(const QByteArray& ini) {
        Close();
        store.reset();
        const QString fileName = dir.filePath(QStringLiteral("Kerbo.conf"));
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ini) != ini.size())
            qFatal("cannot write the settings file");
        file.close();
        store = std::make_unique<CSettingsStore>(fileName);
    }

    // An existing, possibly empty, Configurations key; the app values all configurations share.
    void SetApp(const QString& name, const QString& value) {
        store->WriteProfileString(QString(), name, value);
    }
    void SetApp(const QString& name, int value) { store->WriteProfileInt(QString(), name, value); }

    void AddConfig(const TestConfig& c) {
        CMailConfig config;
        config.Server = c.server;
        config.Port = c.port;
        config.Username = c.username;
        config.Password = c.password;
        config.MailBoxName = c.mailbox;
        config.MoreMailBoxNames = c.moreMailboxes;
        config.Beep = c.beep;
        config.FlashWindow = c.flashWindow;
        config.PlaySound = c.playSound;
        config.SoundFilename = c.soundFilename;
        config.RunMailClient = c.runMailClient;
        config.DisplayMBox = c.displayMBox;
        config.DesktopNotification = c.desktopNotification;
        config.Encryption = c.encryption;
        config.UseIdle = c.useIdle;
        CSettingsBatch batch;
        WriteMailConfig(batch, c.name, config);
        if (!store->Commit(batch))
            qFatal("cannot store the configuration");
    }
    void SetPort(const QString& config, quint16 port) {
        store->WriteProfileInt(CSettingsStore::ConfigurationsPrefix + config,
                               QStringLiteral("Port"), port);
    }

    // Opens the main window (configName: the one a command line names; none by default); its
    // first poll starts 100 ms later.
    CNotifierDlg& Open(const QString& configName = QString()) {
        dlg = std::make_unique<CNotifierDlg>(configName, watched ? *watched : *store);
        if (ownStore)
            dlg->RunAsDemo(*ownStore); // store holds the demo's settings
        else if (offerFirstMailbox)
            dlg->OfferFirstMailbox();
        QObject::connect(dlg.get(), &QWidget::windowTitleChanged,
                         [this](const QString& title) { titles << title; });
        dlg->show();
        return *dlg;
    }

    // Runs a poll cycle now, as its timer would, and waits until it has ended.
    bool Poll(int timeout = 10000) {
        QSignalSpy finished(&dlg->Table(), &CMailboxTable::pollFinished);
        dlg->OnTimer(TimerId::Poll);
        return finished.size() > 0 || finished.wait(timeout);
    }
    // Waits for a poll cycle already started (the first one, by the window's own timer).
    bool WaitForPoll(int timeout = 10000) {
        QSignalSpy finished(&dlg->Table(), &CMailboxTable::pollFinished);
        return finished.wait(timeout);
    }
    // Runs the check cycle as the button does and waits until it has ended.
    bool Check(int timeout = 10000) {
        QSignalSpy idle(&dlg->Table(), &CMailboxTable::checkIdle);
        dlg->OnCommand(Id::CheckMail, false);
        return idle.size() > 0 || idle.wait(timeout);
    }

    QPushButton* Button(int id) const {
        for (QPushButton* button : dlg->findChildren<QPushButton*>()) {
            if (button->property("commandId").toInt() == id)
                return button;
        }
        return nullptr;
    }

    // The message box that opens next (or is open), within the time limit; null if none.
    static QMessageBox* WaitForMessageBox(int timeout = 10000) {
        QMessageBox* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(widget);
                    if (box && box->isVisible()) {
                        found = box;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }
    static void Answer(QMessageBox* box, QMessageBox::StandardButton button) {
        box->button(button)->click();
    }

    // Waits for the options sheet (the login step's Retry opens it) and cancels it.
    static bool CancelOptionsSheet(int timeout = 10000) {
        CMyPropertySheet* sheet = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    sheet = qobject_cast<CMyPropertySheet*>(widget);
                    if (sheet && sheet->isVisible())
                        return true;
                }
                return false;
            },
            timeout);
        if (!sheet || !sheet->isVisible())
            return false;
        sheet->reject();
        return true;
    }

    // Ends the window as the user would, where the test has not, and lets it go once it has
    // closed its sessions.
    void Close() {
        if (!dlg)
            return;
        QSignalSpy closed(dlg.get(), &CNotifierDlg::closed);
        dlg->reject();
        if (!dlg->IsClosed() && !closed.wait(10000))
            qFatal("the window did not close its sessions");
        dlg.reset();
    }
};
