#pragma once

#include "config/MailConfig.h"
#include "engine/MailboxTable.h"
#include "engine/TaskScope.h"
#include "notify/NewMailNotifier.h"
#include "platform/TrayIcon.h"

#include <QCoroTask>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>

class CDropDownComboBox;
class CSettingsStore;
class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

// The program's main window: everything the user sees (titles, tray icon, menus, counters,
// message boxes) and the commands. The mailbox table it holds does the work across the
// configurations; the window shows what the table tells, answers its questions and forwards
// the user's commands to it, and the notifier gives the notifications of the table's
// announcements.
class CNotifierDlg : public QDialog, private CMailboxTableUser {
    Q_OBJECT
public:
    static constexpr int MaxSlots = CMailboxTable::MaxSlots;

    // configName: the configuration the command line named, empty where it named none.
    CNotifierDlg(const QString& configName, CSettingsStore& store, QWidget* parent = nullptr);
    ~CNotifierDlg() override;

    // The window watches the demo's settings; the options edit the user's own store, and once
    // it holds a configuration the window ends with LeaveDemo, for the program to watch it.
    void RunAsDemo(CSettingsStore& ownStore) { m_pOwnStore = &ownStore; }
    bool IsDemo() const { return m_pOwnStore != nullptr; }
    static constexpr int LeaveDemo = 2;
    // Nothing is stored and no demo runs (Windows has none): once shown, the window offers to
    // add a mailbox, as the demo does.
    void OfferFirstMailbox() { m_bOfferFirstMailbox = true; }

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
    // The poll timer is the table's.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    int TimerInterval(int id) const;
    void OnTimer(int id);

    // Commands of the buttons, the menu bar and the tray menu, by command id; fromMenu
    // says whether the menu's enabling rule applies.
    void OnCommand(int id, bool fromMenu);

    // Commands (app/Commands.cpp dispatches to them).
    void OnResetCurrentCounter();
    void OnResetAllCounters();
    void OnRunMailClient();
    bool OnUpdateRunMailClient() const; // whether "Run Mail Client" may run from a menu
    void OnTrayOpen();
    // Kerbo was started again: the window comes to the front, restored, and chooses the
    // configuration named on that command line, as a start with it would.
    void OnSecondStart(const QString& configName);
    void OnExit();
    // The mute commands of the tray menu, and the requests of "kerbo --mute MINUTES" and
    // "kerbo --unmute" (app/MuteCommands.cpp).
    void OnMuteCommand(int id);
    void OnMuteRequest(int minutes);
    void OnUnmuteRequest();
    QCoro::Task<> OnOptions();
    void OnAbout();
    void OnHelp();

    // The mailbox table, and read access for the program's own parts and its tests.
    const CMailboxTable& Table() const { return m_table; }
    CMailboxTable& Table() { return m_table; }
    int ConfigCount() const { return m_table.ConfigCount(); }
    const CMailConfig& Config(int slot) const { return m_table.Config(slot); }
    const CMailboxStatus& Status(int slot) const { return m_table.Status(slot); }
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
    // What gives the notifications of new mail, and keeps the mute.
    CNewMailNotifier& Notifier() { return m_notifier; }

    // The check cycle (the table's), and what it shows.
    QCoro::Task<> CheckAllMailboxes() { return m_table.CheckAllMailboxes(); }
    bool AnyNewMail() const { return m_table.AnyNewMail(); }
    void ShowMailState();
    // The notifications of one configuration's new mail.
    QCoro::Task<> NotifyNewMail(CNewMailArrival arrival);
    // The poll cycle's login step for a connected slot (the table's).
    QCoro::Task<> LoginSlot(int slot) { return m_table.LoginSlot(slot); }
    // Ends the window with the result once the running poll cycle is over, at once when
    // none runs.
    void EndAfterCycle(int result);

    // The tray icon's mouse messages; always 1.
    enum class TrayMouse { LeftPress, DoubleClick, RightPress };
    int OnTrayNotify(TrayMouse message);

    const QList<CNewMailDlg*>& NewMailWindows() const { return m_notifier.NewMailWindows(); }
    bool IsMessageWindowShown() const { return m_notifier.IsMessageWindowShown(); }

    // Every end of the window (Quit, Escape, Exit, the close box, a cancelled login) passes
    // here: the tray icon goes at once, the table closes the sessions, and closed follows
    // once nothing of the window runs any more.
    void done(int result) override;
    bool IsClosed() const { return m_bClosed; }

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the table asks and tells (CMailboxTableUser).
    QCoro::Task<bool> AskTrustCertificate(int slot, CertificateFailure failure) override;
    void TellConnectFailure(int slot, SessionError error, QString errorText) override;
    void TellFolderMissing(int slot, QString folder) override;
    QCoro::Task<bool> AskRetryLogin(int slot, LoginFailure failure) override;
    QCoro::Task<bool> AskToSignInAgain(int slot, QString problem) override;
    void OpenSignInPage(const QUrl& url) override;
    QCoro::Task<> TellSignInFailed(int slot, QString error) override;
    QCoro::Task<> Announce(CNewMailAnnouncement announcement) override;

    void WatchTable();
    void WatchMute();
    void AddMuteItems();
    // Unmute is offered while Kerbo's own mute or its quiet hours hold.
    void UpdateMuteItems();
    static QAction* AddItem(QMenu* menu, const QString& caption, int id);
    void FlashWhileNewMail();
    // A configuration that flashes has mail pending, and Kerbo is not muted.
    bool FlashWanted() const;
    // Arms the flash timer when there is something to flash; it stops by itself after.
    void StartFlashingWhenWanted();
    void ShowProvisionalState();
    // Shows the mail state in the title, the tray icon and its tip, with StateNote after both;
    // `detail` goes on a line of its own below the tip, as far as the tip's length allows.
    void ShowState(const QString& title, const QString& tip, const QIcon& icon,
                   const QString& detail = {});
    // The tip's first line (m_strTipLine) with the mute's end, then the detail where it fits;
    // the icon with the unread count and the mute mark.
    void ShowTip(const QIcon& icon);
    // Leaves the tip with its usual text alone, at once.
    void DropTipDetail();
    // The unread count the tray icon shows: every configuration's, where the option asks.
    int UnreadCountShown() const;
    // What the title and tip add: the configurations of outages the user was told of
    // (" - unreachable: A, B"), and " (demo)" while the demo runs.
    QString StateNote() const;
    QCoro::Task<> OfferOwnMailbox(QString text);
    void OnDestroy();
    QCoro::Task<> FinishClosing();
    void BuildControls();
    void BuildMenus();
    void ConnectCommands();
    void ChooseTrayIcons();
    void FillConfigCombo();
    // What the table read from the store reaches what the user sees.
    void ShowLoadedSettings();
    void AskFirstQuestions(); // the first start's offer, damaged settings
    void ReportDamagedSettings();
    // Tells once where the password key is kept when the keyring did not take it.
    void ReportKeyFile();
    void UpdateRunMailClientAvailability();
    void ShowCounterTexts();
    // The configuration the title names: the command line's, else the one the window shows.
    QString TitleConfigName() const;

    QString m_strConfigName;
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
    CTrayIcon m_tray; // before the notifier, which shows its balloons
    CNewMailNotifier m_notifier;
    QMenu* m_trayMenu = nullptr;
    QMenu* m_pTrayPopup = nullptr;
    QString m_strTip;
    QString m_strTipLine;   // the mail state and its note
    QString m_strTipDetail; // the newest message, on a line of its own
    QIcon m_hNewMailIcon;
    QIcon m_hNoMailIcon;
    QMenuBar* m_mainMenu = nullptr;

    CSettingsStore& m_store;
    CSettingsStore* m_pOwnStore = nullptr; // the user's own settings while the demo runs
    QLineEdit* m_lblUnread = nullptr;
    QLineEdit* m_lblTotal = nullptr;
    QLineEdit* m_lblDeleted = nullptr;
    QTimer m_flashTimer;
    bool m_bInitialized = false;

    // The title before an attempt of each slot began, for a quiet one that fails; and before
    // the login step.
    std::array<QString, MaxSlots> m_titleBeforeAttempt;
    QString m_titleBeforeLogin;
    std::optional<int> m_endResult;
    bool m_bClosing = false;
    bool m_bClosed = false;
    bool m_bToldNoTray = false; // the user knows that minimising cannot hide to a tray
    CTaskScope m_tasks;         // the options, the boxes and what they lead to
    std::optional<QCoro::Task<>> m_closing;
    bool m_bOfferFirstMailbox = false;
    CMailboxTable m_table; // after what its questions and signals reach, so it goes first
};
