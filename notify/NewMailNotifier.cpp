/*
 * Turns an arrival of new mail into the signals its configuration asks for, or keeps it while
 * muted. NotifyNewMail refreshes the mute, then notifies, beeps, flashes, plays the sound, starts
 * the client and opens a window, in that order. When the mute ends, OnMuteChanged hands the kept
 * mail to a task that asks the mailbox table what is still new and sends the summaries. Answers
 * from notifications and windows return as signals and lead to MarkAsRead, a mute, the client or
 * the main window. Records per configuration are keyed by folded section, and work on the table
 * runs in m_tasks until Close.
 */
#include "notify/NewMailNotifier.h"

#include "engine/MailboxTable.h"
#include "notify/NewMailDlg.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"

#include <QApplication>

namespace {
constexpr int BeepFrequency = 400;
constexpr int BeepMilliseconds = 400;
constexpr int FlashHoldMilliseconds = 400;

// The newest new messages of the first folder as "sender: subject" lines, then "and N more";
// then each further folder where mail arrived, with how much.
QStringList NewestMessageLines(const CNewMailArrival& arrival) {
    QStringList lines;
    if (arrival.inFirstFolder) {
        for (const MessageSummary& message : arrival.newest)
            lines << SenderAndSubject(message);
        // Without a line before it, "and N more" would have nothing to add to, so it is left out.
        if (arrival.moreNew > 0 && !lines.isEmpty())
            lines << CNewMailNotifier::tr("and %n more", nullptr, arrival.moreNew);
    }
    for (const CFolderArrival& folder : arrival.inMoreFolders)
        lines << CNewMailNotifier::tr("%1: %2 new").arg(folder.folder).arg(folder.count);
    return lines;
}

// The folders where the mail arrived, the first folder first.
QStringList ArrivalFolders(const CNewMailArrival& arrival) {
    QStringList folders;
    if (arrival.inFirstFolder)
        folders << arrival.config.MailBoxName;
    for (const CFolderArrival& folder : arrival.inMoreFolders)
        folders << folder.folder;
    return folders;
}

// Folds case, so that "Work" and "WORK" reach the same entry in the hashes and the same muted
// mail.
QString Key(const QString& section) {
    return section.toCaseFolded();
}

// Adds the arrival's messages to what an earlier one told of, folder by folder, where the UIDs
// name messages of the same folder alike.
void Merge(CAnnouncedMessages& into, const CAnnouncedMessages& more) {
    for (const CFolderMessages& folder : more.folders) {
        const auto kept =
            std::find_if(into.folders.begin(), into.folders.end(),
                         [&](const CFolderMessages& f) { return f.mailbox == folder.mailbox; });
        // A folder not told of before is taken whole.
        if (kept == into.folders.end()) {
            // Another UIDVALIDITY means that the server has renumbered the folder: the earlier
            // UIDs no longer name the same messages, so the newer list replaces them instead of
            // joining them.
            into.folders.append(folder);
        } else if (kept->messages.uidValidity != folder.messages.uidValidity) {
            *kept = folder;
        } else {
            // Sorting first puts equal UIDs side by side, which unique needs to drop them: 3, 5
            // joined with 5, 7 becomes 3, 5, 7, and no message counts twice.
            QList<quint32>& uids = kept->messages.uids;
            uids += folder.messages.uids;
            std::sort(uids.begin(), uids.end());
            uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
        }
    }
}
} // namespace

QString SenderAndSubject(const MessageSummary& message) {
    return message.sender.isEmpty() ? message.subject
                                    : message.sender + QStringLiteral(": ") + message.subject;
}

CNewMailNotifier::CNewMailNotifier(QWidget* window, CTrayIcon* tray)
    : m_window(window), m_notifications(MakeNotifications(tray)) {
    connect(m_notifications.get(), &CNotifications::actionInvoked, this,
            &CNewMailNotifier::OnActionInvoked);
    // The signal carries no value, so the state is read from the notifications when it comes.
    connect(m_notifications.get(), &CNotifications::inhibitedChanged, this,
            [this] { m_mute.SetDesktopQuiet(m_notifications->IsInhibited()); });
    connect(&m_mute, &CMuteState::changed, this, &CNewMailNotifier::OnMuteChanged);
}

// The windows are children of the main window, not of the notifier, so they have to be deleted
// here or they could outlive the object their signals go to.
CNewMailNotifier::~CNewMailNotifier() {
    CloseNewMailWindows();
}

void CNewMailNotifier::SetMailClient(const QString& program, const QString& windowName,
                                     const QString& workingDirectory, bool bringToForeground) {
    m_strMailClient = program;
    m_strMailClientWindowName = windowName;
    m_strMailClientWorkingDirectory = workingDirectory;
    m_bMailClientForeground = bringToForeground;
}

// The scope is closed before the wait, so that tasks waiting in UnlessClosed give up instead of
// holding up the end.
QCoro::Task<> CNewMailNotifier::Close() {
    m_tasks.Close();
    co_await m_tasks.Drained();
}

QCoro::Task<> CNewMailNotifier::NotifyNewMail(CNewMailArrival arrival) {
    // Asked afresh: a desktop that tells only when asked may have changed its mind.
    m_mute.SetDesktopQuiet(m_notifications->IsInhibited());
    if (m_mute.IsMuted()) {
        KeepWhileMuted(arrival);
        co_return;
    }
    // The configuration is a copy: the table may be reloaded while the tone or the flash runs.
    const CMailConfig& config = arrival.config;
    const QStringList folders = ArrivalFolders(arrival);
    // The desktop's notification comes first: it is sent without waiting for it. It names the
    // folders the mail arrived in.
    if (config.DesktopNotification) {
        // Only the mailbox name changes, as to "INBOX, Lists" for mail in two folders. The section
        // stays as it is, because the notification and its actions are found again by it.
        CMailConfig shown = config;
        shown.MailBoxName = folders.join(QStringLiteral(", "));
        Notify(shown, arrival.unread, arrival.waiting, NewestMessageLines(arrival),
               arrival.announced);
    }
    // Each wait ends before the next step starts, so the flash follows the tone and does not
    // overlap it.
    if (config.Beep)
        co_await Desktop().Beep(BeepFrequency, BeepMilliseconds);
    if (config.FlashWindow)
        co_await Desktop().FlashOnce(m_window, FlashHoldMilliseconds);
    // PlaySound gives back the problem as text, empty when there is none, and nothing here waits
    // for the sound to end.
    if (config.PlaySound)
        ReportUnplayedSound(config.SoundFilename, Desktop().PlaySound(config.SoundFilename));
    if (config.RunMailClient)
        LaunchMailClient();
    // The flag is read after the waits above, so a window that another arrival opened during the
    // tone or the flash still prevents a second one.
    if (config.DisplayMBox && !m_bMessageWindowShown)
        ShowNewMailWindow(arrival, folders);
}

void CNewMailNotifier::Notify(const CMailConfig& config, int unread, int newCount,
                              const QStringList& lines, const CAnnouncedMessages& announced) {
    const QString key = Key(config.Section);
    // Both records are made before the notification is sent, so an action that comes back finds
    // what belongs to it. A later notification of the same section overwrites them.
    m_clickRunsMailClient.insert(key, config.RunMailClient != 0);
    m_notified.insert(key, announced);
    // The last three values offer the mail client, marking as read and muting; muting is offered
    // on each notification.
    m_notifications->Notify(
        {config, unread, newCount, lines, HasMailClient(), !announced.IsEmpty(), true});
}

void CNewMailNotifier::KeepWhileMuted(const CNewMailArrival& arrival) {
    // Only a configuration that gives notifications gets the summary.
    if (!arrival.config.DesktopNotification)
        return;
    const auto kept =
        std::find_if(m_mutedMail.begin(), m_mutedMail.end(), [&](const MutedMail& mail) {
            return Key(mail.config.Section) == Key(arrival.config.Section);
        });
    if (kept == m_mutedMail.end()) {
        m_mutedMail.append({arrival.config, arrival.unread, arrival.waiting, arrival.announced});
        return;
    }
    // The latest numbers replace the earlier ones, since they already describe the mailbox as it
    // is now: waiting 2 and then 3 stays 3, not 5. The announced messages are gathered instead,
    // because each arrival names its own.
    kept->config = arrival.config;
    kept->unread = arrival.unread;
    kept->waiting = arrival.waiting;
    Merge(kept->announced, arrival.announced);
}

void CNewMailNotifier::OnMuteChanged() {
    const bool muted = m_mute.IsMuted();
    // Only the step from muted to not muted starts a summary; a mute that merely gets another end
    // does not. The list is moved into the task and left empty, so mail of a later mute starts a
    // new one.
    if (std::exchange(m_bWasMuted, muted) && !muted && !m_mutedMail.isEmpty())
        m_tasks.Start(SummarizeMutedMail(std::exchange(m_mutedMail, {})));
    emit muteChanged();
}

QCoro::Task<> CNewMailNotifier::SummarizeMutedMail(QList<MutedMail> muted) {
    // The list is the coroutine's own parameter, so these references hold across the waits below,
    // whatever happens to m_mutedMail meanwhile.
    for (MutedMail& mail : muted) {
        // Only what is still new counts, where Kerbo can tell; else what was announced.
        int count = mail.announced.IsEmpty() ? mail.waiting : 0;
        for (CFolderMessages& folder : mail.announced.folders) {
            const qsizetype announced = folder.messages.uids.size();
            if (!m_table) {
                count += int(announced);
                continue;
            }
            // Two answers are nested here: the outer one is empty when the scope was closed, the
            // inner one when the table cannot tell what is still new.
            const std::optional<std::optional<CMailboxTable::StillNewMessages>> still =
                co_await m_tasks.UnlessClosed(m_table->StillNew(mail.announced.section, folder));
            if (!still)
                co_return; // the program ends
            // Narrows the folder to what is still new, so that "Mark as read" on the summary
            // covers just the messages counted. With 5 announced and 2 still new, the count grows
            // by 2; where the table cannot tell, by all 5.
            if (*still)
                folder = (*still)->folder;
            count += *still ? (*still)->count : int(announced);
        }
        mail.announced.folders.removeIf(
            [](const CFolderMessages& f) { return f.messages.uids.isEmpty(); });
        // The waits may have taken a while, so settings and unread count are read again from the
        // table. A section it no longer has keeps the values stored with the muted mail.
        const int slot = m_table ? m_table->SlotOf(mail.config.Section) : -1;
        if (slot >= 0) {
            mail.config = m_table->Config(slot);
            mail.unread = m_table->Status(slot).GetUnread();
        }
        if (count <= 0 || !mail.config.DesktopNotification)
            continue;
        // Muted again meanwhile: it waits for the next summary.
        if (m_mute.IsMuted()) {
            m_mutedMail.append(mail);
            continue;
        }
        // English has no numerus forms without a translation: one message has its own text.
        const QString told = count == 1 ? tr("1 new message while muted")
                                        : tr("%n new messages while muted", nullptr, count);
        // The count is passed as 0 because the line already tells it; otherwise NotificationBody
        // would add a second line with the number of new messages.
        Notify(mail.config, mail.unread, 0, {told}, mail.announced);
    }
}

void CNewMailNotifier::MarkAsRead(const CAnnouncedMessages& announced) {
    if (!announced.IsEmpty())
        m_tasks.Start(MarkRead(announced));
}

// Takes its own copy, since the caller's messages may be gone or replaced before the table
// answers.
QCoro::Task<> CNewMailNotifier::MarkRead(CAnnouncedMessages announced) {
    if (!m_table)
        co_return;
    const std::optional<CMailboxTable::MarkAsReadResult> result =
        co_await m_tasks.UnlessClosed(m_table->MarkAsRead(announced));
    if (!result)
        co_return;
    // The notification goes only if it still tells of exactly these messages. If a window
    // announced UIDs 3 and 5 and a later notification tells of 8, that one stays.
    if (result->outcome == CMailboxTable::MarkAsReadOutcome::Marked) {
        // Its notification told of these messages: they are read now.
        if (m_notified.value(Key(announced.section)) == announced)
            m_notifications->Close(announced.section);
        co_return;
    }
    // The name is worked out from the section alone, so it can be told even when the table no
    // longer has that configuration.
    CMailConfig named;
    named.Section = announced.section;
    const QString name = result->folder.isEmpty()
                             ? named.Name()
                             : QStringLiteral("%1 (%2)").arg(named.Name(), result->folder);
    co_await ShowMessageBox(m_window, MarkAsReadProblem(name, *result), QMessageBox::Warning);
}

QString CNewMailNotifier::MarkAsReadProblem(const QString& name,
                                            const CMailboxTable::MarkAsReadResult& result) {
    using Outcome = CMailboxTable::MarkAsReadOutcome;
    // There is no default label, so a compiler that checks enum switches can point out an outcome
    // added later. Marked falls through to the empty text, and MarkRead does not ask for it.
    switch (result.outcome) {
    case Outcome::Marked:
        break;
    case Outcome::NotWatched:
        return tr("The new mail of %1 was not marked as read: Kerbo no longer watches that "
                  "mailbox.")
            .arg(name);
    case Outcome::NotConnected:
        return tr("The new mail of %1 was not marked as read: Kerbo is not connected to its "
                  "server now. Try again once it is.")
            .arg(name);
    case Outcome::MailboxChanged:
        return tr("The new mail of %1 was not marked as read: the mailbox has changed on the "
                  "server since the mail was announced, so Kerbo cannot tell those messages "
                  "apart any more.")
            .arg(name);
    // Both texts go in with one call of arg, so a "%1" inside the name or the server's answer is
    // not taken for a place to fill.
    case Outcome::Refused:
        return tr("The new mail of %1 was not marked as read: the server refused (%2).")
            .arg(name, result.serverText);
    }
    return {};
}

// Drops the kept mail as well, or the end of the mute would announce messages the user has already
// seen.
void CNewMailNotifier::Acknowledged(const QString& section) {
    m_notifications->Close(section);
    m_mutedMail.removeIf(
        [&](const MutedMail& mail) { return Key(mail.config.Section) == Key(section); });
}

void CNewMailNotifier::ReportUnplayedSound(const QString& fileName, const QString& problem) {
    // Once a run for each file: the next new mail would only say it again.
    if (problem.isEmpty() || m_unplayedSounds.contains(fileName))
        return;
    // Remembered before the box opens, so another arrival with the same file stays silent while
    // the box is still up. The box is not waited for, and the remaining notifications go on.
    m_unplayedSounds.insert(fileName);
    ShowMessageBox(m_window, problem, QMessageBox::Warning);
}

void CNewMailNotifier::ShowNewMailWindow(const CNewMailArrival& arrival,
                                         const QStringList& folders) {
    const CMailConfig& config = arrival.config;
    // A line for each folder the mail arrived in.
    QString text = tr("New Mail on \nSERVER: %1").arg(config.Server);
    for (const QString& folder : folders)
        text += tr("\nMAILBOX: %1").arg(folder);
    m_bMessageWindowShown = true;
    auto* window = new CNewMailDlg(m_window);
    m_newMailWindows.prepend(window);
    connect(window, &CNewMailDlg::closed, this, &CNewMailNotifier::OnNewMailWindowClosed);
    connect(window, &CNewMailDlg::markAsReadWanted, this, &CNewMailNotifier::MarkAsRead);
    window->SetAnnounced(arrival.announced);
    // SetMessage only stores the text; UpdateData(false) then puts it into the label, so the order
    // matters.
    window->SetMessage(text);
    window->UpdateData(false);
    // A question waiting for its answer keeps the focus: the window could not be used before.
    const bool questionWaits = QApplication::activeModalWidget() != nullptr;
    window->setAttribute(Qt::WA_ShowWithoutActivating, questionWaits);
    window->show();
    if (questionWaits)
        return;
    window->raise();
    window->activateWindow();
}

// A window not in the list is ignored, so a repeated signal cannot delete it twice. On "Mark as
// read" the dialog emits closed first and markAsReadWanted after it, which is another reason why
// it must outlive this call.
void CNewMailNotifier::OnNewMailWindowClosed(CNewMailDlg* window) {
    if (!m_newMailWindows.removeOne(window))
        return;
    // The window is still inside its own closing signal: delete it once that returns.
    window->deleteLater();
    m_bMessageWindowShown = false;
}

void CNewMailNotifier::CloseNewMailWindows() {
    // The list is emptied before the windows go, so it does not hold deleted pointers meanwhile.
    // They are deleted at once, so this must not be called from within a signal of one of them.
    qDeleteAll(std::exchange(m_newMailWindows, {}));
    m_bMessageWindowShown = false;
}

void CNewMailNotifier::OnActionInvoked(const QString& section, const QString& action) {
    if (action == CNotifications::MarkAsReadAction) {
        // An unknown section yields an empty set, which MarkAsRead ignores.
        MarkAsRead(m_notified.value(Key(section)));
    } else if (action == CNotifications::MuteAction) {
        m_mute.MuteFor(std::chrono::hours(1));
    } else if (action == CNotifications::RunMailClientAction) {
        LaunchMailClient();
    } else if (action == CNotifications::DefaultAction) {
        // Whether a client is named is asked at the click, not when the notification was sent. A
        // section without a record counts as not running the client and asks for the window.
        if (HasMailClient() && m_clickRunsMailClient.value(Key(section)))
            LaunchMailClient();
        else
            emit windowWanted();
    }
}

int CNewMailNotifier::LaunchMailClient() {
    // The launcher takes the directory before the window name, the reverse of SetMailClient; both
    // are strings, so a swap would still compile.
    return m_mailClientLauncher.Launch(m_strMailClient, m_strMailClientWorkingDirectory,
                                       m_strMailClientWindowName, m_bMailClientForeground);
}
