#pragma once

#include "config/MailConfig.h"
#include "engine/MailboxSlot.h"
#include "notify/NewMailNotifier.h"
#include "platform/TrayIcon.h"

#include <QCoroTask>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>
#include <array>
#include <bitset>
#include <memory>
#include <optional>

class CDropDownComboBox;
class CImapSession;
class CSettingsStore;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

// The program's main window. It owns the table of 32 mailbox slots, one per configuration in
// the order the store lists them, and everything the user sees: titles, tray icon, menus,
// counters, message boxes and notifications. It orders the work across slots: the poll
// cycle, the folding of checks, and reconnecting every slot after a wake or the network's
// return; each slot does the work of its own configuration.
class CNotifierDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSlots = 32;

    CNotifierDlg(const QString& configName, CSettingsStore& store, QWidget* parent = nullptr);
    ~CNotifierDlg() override;

    // The window watches the demo's settings; the options edit the user's own store, and once
    // it holds a configuration the window ends with LeaveDemo, for the program to watch it.
    void RunAsDemo(CSettingsStore& ownStore) { m_pOwnStore = &ownStore; }
    bool IsDemo() const { return m_pOwnStore != nullptr; }
    static constexpr int LeaveDemo = 2;

    // Runs once when the window is first shown.
    void OnInitDialog();

    void SetTotalText(const QString& text);
    void SetUnreadText(const QString& text);
    void SetDeletedText(const QString& text);
    void ShowSelectedStatus();
    void RefillConfigCombo();
    // Enter in the configuration box.
    void OnConfigEntered();
    void LoadConfigurations();

    // Timers are one-shots that their handlers renew. Interval of an armed timer, else -1.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    int TimerInterval(int id) const;
    void OnTimer(int id);

    // Commands of the buttons, the menu bar and the tray menu, by command id; fromMenu
    // says whether the menu's enabling rule applies.
    void OnCommand(int id, bool fromMenu);

    // Commands (app/Commands.cpp dispatches to them).
    void RequestCheck(); // check all configurations now, or right after a running check
    void OnResetCurrentCounter();
    void OnResetAllCounters();
    void OnRunMailClient();
    bool OnUpdateRunMailClient() const; // whether "Run Mail Client" may run from a menu
    void OnTrayOpen();
    // Kerbo was started again: the window comes to the front, restored, and chooses the
    // configuration named on that command line, as a start with it would.
    void OnSecondStart(const QString& configName);
    void OnExit();
    QCoro::Task<> OnOptions();
    void OnAbout();
    void OnHelp();

    // Read access for the program's own parts and its tests.
    int ConfigCount() const { return m_nConfigCount; }
    CMailboxSlot& Slot(int slot) const { return *m_slots[slot]; }
    const CMailConfig& Config(int slot) const { return m_slots[slot]->Config(); }
    const CMailboxStatus& Status(int slot) const { return m_slots[slot]->Status(); }
    const CTrayIcon& Tray() const { return m_tray; }
    const QIcon& NewMailIcon() const { return m_hNewMailIcon; }
    const QIcon& NoMailIcon() const { return m_hNoMailIcon; }
    // The unread, total and deleted counts as the window shows them.
    QStringList ShownCounters() const;
    CDropDownComboBox* ConfigCombo() const { return m_cbConfig; }
    QMenuBar* MainMenu() const { return m_mainMenu; }
    QMenu* TrayPopup() const { return m_pTrayPopup; }
    // The item with the given command id in a menu or its sub-menus, or null.
    static QAction* FindMenuItem(const QWidget* menu, int commandId);

    // The check cycle and what it shows (notify/). Checks never overlap: one asked for
    // while another runs is folded into a single run right after it, and the caller
    // resumes when that run has ended.
    QCoro::Task<> CheckAllMailboxes();
    // Checks the one configuration at once, folded like the full cycle, and shows the result
    // without the provisional no-mail state.
    QCoro::Task<> CheckOneMailbox(int slot);
    bool AnyNewMail() const;
    void ShowMailState();
    QCoro::Task<> NotifyNewMail(int slot);

    // The poll cycle's login step for a connected slot (app/LoginStep.cpp).
    QCoro::Task<> LoginSlot(int slot);
    // Ends the window with the result once the running poll cycle is over, at once when
    // none runs.
    void EndAfterCycle(int result);

    // The tray icon's mouse messages; always 1.
    enum class TrayMouse { LeftPress, DoubleClick, RightPress };
    int OnTrayNotify(TrayMouse message);

    bool IsConnected(int slot) const { return m_slots[slot]->IsConnected(); }
    // Whether the slot's session waits in IDLE between checks.
    bool IsIdling(int slot) const { return m_slots[slot]->IsIdling(); }
    CImapSession* Session(int slot) const { return m_slots[slot]->Session(); }
    const QList<CNewMailDlg*>& NewMailWindows() const { return m_notifier.NewMailWindows(); }
    bool IsMessageWindowShown() const { return m_notifier.IsMessageWindowShown(); }
    bool IsPolling() const { return m_bPolling; }
    bool IsChecking() const { return m_bChecking; }

    // Every end of the window (Quit, Escape, Exit, the close box,
    // a cancelled login) passes here: the sessions close and the tray icon goes at once.
    void done(int result) override;

signals:
    void checkFinished();          // one run of the check cycle has ended
    void checkIdle();              // the last asked-for check has ended; none runs
    void pollFinished();           // one poll cycle has ended, its timer armed again
    void mailboxChecked(int slot); // a check of the slot has ended with the counts read
    void idling(int slot);         // the slot's server accepted IDLE and reports changes
    void attemptEnded(int slot);   // a connection or quiet login attempt of the slot has ended

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> PollCycle();
    QCoro::Task<> RunChecks();
    QCoro::Task<> CheckEachMailbox();
    QCoro::Task<> CheckSingleMailbox(int slot);
    QCoro::Task<> CheckSlot(int slot);
    // Writes the UID values the checks of these slots left, in a later pass of the event
    // loop: each write of the store takes milliseconds, and what the check set on the window
    // and the tray reaches the display only when the loop runs again.
    void RecordUidValuesSoon(std::bitset<MaxSlots> checked);
    void RecordPendingUidValues();
    // Connects the slot as the poll cycle does, telling the user of a failure.
    QCoro::Task<bool> ConnectSlot(int slot);
    // Asks, without waiting for the answer, to sign in again where the slot's OAuth 2.0
    // sign-in lapsed; one box per slot at a time (SignInPrompt.cpp).
    void AskToSignInAgain(int slot);
    QCoro::Task<> SignInAgain(int slot);
    void WatchSlot(int slot);
    QCoro::Task<> ReconnectEverySlot();
    void WatchSystemState();
    // Tells the user why slot's connection failed, once an outage; true when the user chose
    // to trust the server's certificate, so the attempt is worth repeating at once.
    QCoro::Task<bool> ReportConnectFailure(int slot);
    void FlashWhileNewMail();
    // Whether a configuration that flashes has mail the user has not acknowledged.
    bool FlashWanted() const;
    // Arms the flash timer when there is something to flash; it stops by itself after.
    void StartFlashingWhenWanted();
    int PollInterval() const;
    void ShowProvisionalState();
    // Shows the mail state in the title, the tray icon and its tip, with StateNote after both;
    // `detail` goes on a line of its own below the tip, as far as the tip's length allows.
    void ShowState(const QString& title, const QString& tip, const QIcon& icon,
                   const QString& detail = {});
    // Sender and subject of the newest new message that is pending, or empty.
    QString NewestMessageLine() const;
    // The slot's newest new messages as "sender: subject" lines, then "and N more".
    QStringList NewestMessageLines(int slot) const;
    // Leaves the tip with its usual text alone, at once.
    void DropTipDetail();
    // What the title and tip add: the configurations of outages the user was told of
    // (" - unreachable: A, B"), and " (demo)" while the demo runs.
    QString StateNote() const;
    QString UnreachableNote() const;
    QCoro::Task<> OfferOwnMailbox();
    void OnDestroy();
    void EndRunningCycle();
    void BuildControls();
    void BuildMenus();
    void ConnectCommands();
    void ChooseTrayIcons();
    void FillConfigCombo();
    // Reads the configurations and the program's values into the table; false when the store
    // has no Configurations key.
    bool ReadTable();
    void ReportDamagedSettings();
    // Tells once where the password key is kept when the keyring did not take it.
    void ReportKeyFile();
    void UpdateRunMailClientAvailability();
    // The slot's new mail counts as seen, and its desktop notification goes.
    void AcknowledgeNewMail(int slot);
    void ShowCounterTexts();
    const QTimer* TimerFor(int id) const;
    QTimer* TimerFor(int id);

    QString m_strConfigName;
    std::array<std::unique_ptr<CMailboxSlot>, MaxSlots> m_slots;
    QPushButton* m_btnResetAll = nullptr;
    CDropDownComboBox* m_cbConfig = nullptr;
    QPushButton* m_btnRunMailClient = nullptr;
    QPushButton* m_btnResetCounter = nullptr;
    QPushButton* m_btnCheckMail = nullptr;
    QString m_strTotal;
    QString m_strUnread;
    QString m_strDeleted;
    QIcon m_hIcon;
    bool m_bFlashOn = false;
    QString m_strDefaultConfiguration;
    int m_nConfigCount = 0;
    std::optional<quint64> m_loadedVersion; // the store's version the table was read from
    bool m_bTableFound = false;             // that version had a Configurations key
    bool m_bMailClientForeground = false;
    bool m_bShowMailHeaders = true;
    int m_nLastArrivalSlot = -1; // the slot whose check found mail arriving last
    QString m_strMailClientWorkingDirectory;
    QString m_strMailClientWindowName;
    QString m_strMailClient;
    CNewMailNotifier m_notifier;
    QMenu* m_trayMenu = nullptr;
    QMenu* m_pTrayPopup = nullptr;
    CTrayIcon m_tray;
    int m_nQueryTime = 5;
    QString m_strTip;
    QIcon m_hNewMailIcon;
    QIcon m_hNoMailIcon;
    QMenuBar* m_mainMenu = nullptr;

    CSettingsStore& m_store;
    CSettingsStore* m_pOwnStore = nullptr; // the user's own settings while the demo runs
    QLabel* m_lblUnread = nullptr;
    QLabel* m_lblTotal = nullptr;
    QLabel* m_lblDeleted = nullptr;
    QTimer m_pollTimer;
    QTimer m_flashTimer;
    bool m_bInitialized = false;

    bool m_bPolling = false;
    bool m_bChecking = false;
    bool m_bCheckPending = false;
    std::optional<int> m_endResult;
    std::bitset<MaxSlots> m_pendingSlots;      // single checks asked for while a check ran
    std::bitset<MaxSlots> m_unreachableTold;   // told of an outage that has not ended yet
    std::bitset<MaxSlots> m_signInAsked;       // a sign-in box is open or its sign-in runs
    std::bitset<MaxSlots> m_uidValuesToRecord; // checked, their UID values not yet written
    bool m_bClosing = false;
    bool m_bToldNoTray = false; // the user knows that minimising cannot hide to a tray
};
