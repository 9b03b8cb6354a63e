#pragma once

#include "config/MailConfig.h"
#include "engine/MailboxTable.h"
#include "engine/NewMailAnnouncement.h"
#include "engine/TaskScope.h"
#include "notify/MailClientLauncher.h"
#include "notify/Mute.h"
#include "notify/Notifications.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class CNewMailDlg;
class CTrayIcon;
class QWidget;

// A message as one line: "sender: subject", or the subject alone where no sender came.
QString SenderAndSubject(const MessageSummary& message);

// Gives the notifications a configuration asks for when new mail arrives: the desktop's
// notification, the beep, the flash of the main window, the sound, the mail client and the
// new-mail window. It keeps the open new-mail windows (one at a time), the desktop's
// notifications and the mail client the user named. While Kerbo is muted it gives none of
// them and keeps count instead: when the mute ends, each configuration with a notification
// tells in one notification how many messages came meanwhile that are still unread. "Mark as
// read" (a notification's action, the new-mail window's button) asks the mailbox table to mark
// the messages announced; a failure is shown.
class CNewMailNotifier : public QObject {
    Q_OBJECT
public:
    // window: the main window, which flashes and owns the new-mail windows; tray: its icon,
    // whose balloon tells of new mail where the desktop has no notification service.
    explicit CNewMailNotifier(QWidget* window, CTrayIcon* tray = nullptr);
    ~CNewMailNotifier() override;

    // The table that marks announced mail read and tells which of it is still unseen.
    void SetMailboxTable(CMailboxTable* table) { m_table = table; }
    CMuteState& Mute() { return m_mute; }
    const CMuteState& Mute() const { return m_mute; }
    // Marks the announced messages read, through the table; a failure is shown.
    void MarkAsRead(const CAnnouncedMessages& announced);
    // The configuration's new mail was acknowledged: its notification goes, and what came
    // while muted is not summed up.
    void Acknowledged(const QString& section);
    // Resumes once nothing the notifier asked of the table runs; the table closes first.
    QCoro::Task<> Close();

    void SetMailClient(const QString& program, const QString& windowName,
                       const QString& workingDirectory, bool bringToForeground);
    bool HasMailClient() const { return !m_strMailClient.isEmpty(); }

    // The notifications the arrival's configuration asks for, in order; resumes when the beep
    // and the flash have ended. The desktop's notification lists the newest new messages and
    // says how many wait. While muted, none.
    QCoro::Task<> NotifyNewMail(CNewMailArrival arrival);
    int LaunchMailClient();
    void OnNewMailWindowClosed(CNewMailDlg* window);
    // Closes every new-mail window at once (the program ends).
    void CloseNewMailWindows();

    const QList<CNewMailDlg*>& NewMailWindows() const { return m_newMailWindows; }
    bool IsMessageWindowShown() const { return m_bMessageWindowShown; }
    // Its "Run Mail Client" action launches the client, and so does clicking the notification
    // of a configuration that runs the client on new mail; clicking any other asks for the
    // window (windowWanted).
    CNotifications& DesktopNotifications() { return *m_notifications; }

signals:
    void windowWanted();
    // Muted or not, or until another time (Mute().changed, once the notifier has seen it).
    void muteChanged();

private:
    // What came in a configuration while Kerbo was muted.
    struct MutedMail {
        CMailConfig config;
        int unread = 0;
        int waiting = 0;              // what its last announcement would have told
        CAnnouncedMessages announced; // every message it would have told of
    };

    void ShowNewMailWindow(const CNewMailArrival& arrival, const QStringList& folders);
    void Notify(const CMailConfig& config, int unread, int newCount, const QStringList& lines,
                const CAnnouncedMessages& announced);
    void OnActionInvoked(const QString& section, const QString& action);
    void KeepWhileMuted(const CNewMailArrival& arrival);
    void OnMuteChanged();
    QCoro::Task<> SummarizeMutedMail(QList<MutedMail> muted);
    QCoro::Task<> MarkRead(CAnnouncedMessages announced);
    // Why announced mail of the configuration could not be marked read, for the user.
    static QString MarkAsReadProblem(const QString& name,
                                     const CMailboxTable::MarkAsReadResult& result);
    // Tells the user why the sound file did not play, the first time it does not.
    void ReportUnplayedSound(const QString& fileName, const QString& problem);

    QWidget* m_window;
    bool m_bMessageWindowShown = false;
    QList<CNewMailDlg*> m_newMailWindows;
    bool m_bMailClientForeground = false;
    QString m_strMailClientWorkingDirectory;
    QString m_strMailClientWindowName;
    QString m_strMailClient;
    CMailClientLauncher m_mailClientLauncher;
    std::unique_ptr<CNotifications> m_notifications;
    // Whether clicking the configuration's notification starts the client, by folded section.
    QHash<QString, bool> m_clickRunsMailClient;
    // What the configuration's notification tells of, by folded section.
    QHash<QString, CAnnouncedMessages> m_notified;
    QSet<QString> m_unplayedSounds;
    CMailboxTable* m_table = nullptr;
    CMuteState m_mute;
    bool m_bWasMuted = false;
    QList<MutedMail> m_mutedMail; // in the order the configurations first had mail
    CTaskScope m_tasks;           // marking read, summing up after a mute, and their boxes
};
