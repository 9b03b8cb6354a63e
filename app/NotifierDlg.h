#pragma once

#include "app/MailboxStatus.h"
#include "config/MailConfig.h"
#include "platform/TrayIcon.h"

#include <QCoroTask>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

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

protected:
    void showEvent(QShowEvent* event) override;

private:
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
};
