#pragma once

#include "app/MailboxStatus.h"
#include "config/MailConfig.h"
#include "notify/MailClientLauncher.h"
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
class CNewMailDlg;
class CSettingsStore;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

// The program's main window. It owns the whole run-time state: the configuration table,
// one IMAP session per configuration, the per-configuration mailbox status, the tray icon,
// the menus, the counters shown and the open new-mail windows. Slot i of every table
// belongs to the i-th configuration the store lists.
//
// Its member functions are split by subsystem: start-up, combo box and loader in app/,
// polling, login and tray commands in app/, the check cycle, notifications and counter
// resets in notify/.
class CNotifierDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSlots = 32;

    CNotifierDlg(const QString& configName, CSettingsStore& store, QWidget* parent = nullptr);
    ~CNotifierDlg() override;

    // Runs once when the window is first shown.
    void OnInitDialog();

    void SetTotalText(const QString& text);
    void SetUnreadText(const QString& text);
    void SetDeletedText(const QString& text);
    void ShowSelectedStatus();
    void RefillConfigCombo();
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
    void OnExit();
    QCoro::Task<> OnOptions();
    void OnAbout();
    void OnHelp();

    // Read access for the program's own parts and its tests.
    int ConfigCount() const { return m_nConfigCount; }
    const CMailConfig& Config(int slot) const { return m_configs[slot]; }
    const CMailboxStatus& Status(int slot) const { return m_status[slot]; }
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
    int LaunchMailClient(bool bringToForeground);
    void OnNewMailWindowClosed(CNewMailDlg* window);

    // The poll cycle's login step for a connected slot (app/LoginStep.cpp).
    QCoro::Task<> LoginSlot(int slot);
    // Ends the window with the result once the running poll cycle is over, at once when
    // none runs.
    void EndAfterCycle(int result);

    // The tray icon's mouse messages; always 1.
    enum class TrayMouse { LeftPress, DoubleClick, RightPress };
    int OnTrayNotify(TrayMouse message);

    bool IsConnected(int slot) const { return m_bConnected[slot]; }
    // Whether the slot's session waits in IDLE between checks.
    bool IsIdling(int slot) const { return m_bIdling[slot]; }

    // A lost connection is tried again quietly, at once and then after growing pauses; the
    // pause of the armed attempt (-1: none), and the attempt as its timer runs it.
    int ReconnectInterval(int slot) const;
    void OnReconnectTimer(int slot);
    // The pause before the next quiet attempt after `failures` failed ones: none at first,
    // then 30 s, 1 min, 2 min, ... up to the poll interval.
    static int ReconnectPause(int failures, int pollInterval);
    CImapSession* Session(int slot) const { return m_pSessions[slot].get(); }
    const QList<CNewMailDlg*>& NewMailWindows() const { return m_newMailWindows; }
    bool IsMessageWindowShown() const { return m_bMessageWindowShown; }
    bool IsPolling() const { return m_bPolling; }
    bool IsChecking() const { return m_bChecking; }

    // Every end of the window (Quit, Escape, Exit, the close box, Enter in the combo box,
    // a cancelled login) passes here: the sessions close and the tray icon goes at once.
    void done(int result) override;

signals:
    void checkFinished();          // one run of the check cycle has ended
    void checkIdle();              // the last asked-for check has ended; none runs
    void pollFinished();           // one poll cycle has ended, its timer armed again
    void mailboxChecked(int slot); // a check of the slot has ended with the counts read
    void idling(int slot);         // the slot's server accepted IDLE and reports changes
    void idleEnded(int slot);      // the slot's session no longer waits in IDLE
    void attemptEnded(int slot);   // a connection or quiet login attempt of the slot has ended

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The server settings a slot's session was connected with.
    struct ConnectionSettings {
        QString server;
        int port = 0;
        int encryption = 0;
        QString trustedCertificate;
        bool operator==(const ConnectionSettings&) const = default;
    };
    static ConnectionSettings ConnectionSettingsOf(const CMailConfig& config);

    // Whether a failed connection attempt tells the user (the poll cycle's own) or not.
    enum class Attempt { Reporting, Quiet };

    QCoro::Task<> PollCycle();
    QCoro::Task<> RunChecks();
    QCoro::Task<> CheckEachMailbox();
    QCoro::Task<> CheckSingleMailbox(int slot);
    QCoro::Task<> CheckSlot(int slot);
    void RecordUidValues(int slot);
    QCoro::Task<> WaitUntilCheckIdle();
    QCoro::Task<bool> ConnectSlot(int slot, Attempt attempt = Attempt::Reporting);
    QCoro::Task<bool> AttemptConnect(int slot, Attempt attempt);
    QCoro::Task<> WaitForAttempt(int slot);

    // Push mail and reconnection (app/IdleLoop.cpp, app/Reconnection.cpp).
    bool IdleWanted(int slot, const CImapSession* session) const;
    void StartIdle(int slot);
    QCoro::Task<> IdleLoop(int slot);
    QCoro::Task<> EndIdle(int slot);
    void EndIdleLoopsNow();
    void ScheduleReconnect(int slot);
    QCoro::Task<> ReconnectQuietly(int slot);
    QCoro::Task<> ReconnectEverySlot();
    void WatchSystemState();
    // Tells the user why slot's connection failed; true when the user chose to trust the
    // server's certificate, so the attempt is worth repeating at once.
    QCoro::Task<bool> ReportConnectFailure(int slot);
    QCoro::Task<bool> TryLogin(int slot);
    void MarkNotConnected(const CImapSession* session);
    void FlashWhileNewMail();
    int PollInterval() const;
    void ShowProvisionalState();
    void OnDestroy();
    void BuildControls();
    void BuildMenus();
    void ConnectCommands();
    void ChooseTrayIcons();
    void FillConfigCombo();
    void ReportDamagedSettings();
    void UpdateRunMailClientAvailability();
    void ShowCounterTexts();
    const QTimer* TimerFor(int id) const;
    QTimer* TimerFor(int id);

    bool m_bMessageWindowShown = false;
    QString m_strConfigName;
    std::array<std::unique_ptr<CImapSession>, MaxSlots> m_pSessions;
    std::array<CMailConfig, MaxSlots> m_configs;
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
    QList<CNewMailDlg*> m_newMailWindows;
    std::array<bool, MaxSlots> m_bConnected{};
    bool m_bMailClientForeground = false;
    QString m_strMailClientWorkingDirectory;
    QString m_strMailClientWindowName;
    QString m_strMailClient;
    CMailClientLauncher m_mailClientLauncher;
    QMenu* m_trayMenu = nullptr;
    QMenu* m_pTrayPopup = nullptr;
    CTrayIcon m_tray;
    int m_nQueryTime = 5;
    QString m_strTip;
    QIcon m_hNewMailIcon;
    QIcon m_hNoMailIcon;
    QMenuBar* m_mainMenu = nullptr;
    std::array<CMailboxStatus, MaxSlots> m_status;

    CSettingsStore& m_store;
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
    std::array<ConnectionSettings, MaxSlots> m_connectedWith;

    std::bitset<MaxSlots> m_pendingSlots; // single checks asked for while a check ran
    std::array<bool, MaxSlots> m_bIdling{};
    std::array<bool, MaxSlots> m_bAttempting{};
    std::array<int, MaxSlots> m_nReconnectFailures{};
    std::array<bool, MaxSlots> m_bReconnectArmed{};
    std::array<QTimer, MaxSlots> m_reconnectTimers;
    bool m_bClosing = false;
};
