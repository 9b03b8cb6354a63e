#include "notify/NewMailNotifier.h"

#include "notify/NewMailDlg.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"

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
        if (arrival.moreNew > 0 && !lines.isEmpty())
            lines << QStringLiteral("and %1 more").arg(arrival.moreNew);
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
} // namespace

QString SenderAndSubject(const MessageSummary& message) {
    return message.sender.isEmpty() ? message.subject
                                    : message.sender + QStringLiteral(": ") + message.subject;
}

CNewMailNotifier::CNewMailNotifier(QWidget* window, CTrayIcon* tray)
    : m_window(window), m_notifications(MakeNotifications(tray)) {
    connect(m_notifications.get(), &CNotifications::actionInvoked, this,
            &CNewMailNotifier::OnActionInvoked);
}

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

QCoro::Task<> CNewMailNotifier::NotifyNewMail(CNewMailArrival arrival) {
    // The configuration is a copy: the table may be reloaded while the tone or the flash runs.
    const CMailConfig& config = arrival.config;
    const QStringList folders = ArrivalFolders(arrival);
    // The desktop's notification comes first: it is sent without waiting for it. It names the
    // folders the mail arrived in.
    if (config.DesktopNotification) {
        m_clickRunsMailClient.insert(config.Section.toCaseFolded(), config.RunMailClient != 0);
        CMailConfig shown = config;
        shown.MailBoxName = folders.join(QStringLiteral(", "));
        m_notifications->Notify(
            {shown, arrival.unread, arrival.waiting, NewestMessageLines(arrival), HasMailClient()});
    }
    if (config.Beep)
        co_await Desktop().Beep(BeepFrequency, BeepMilliseconds);
    if (config.FlashWindow)
        co_await Desktop().FlashOnce(m_window, FlashHoldMilliseconds);
    if (config.PlaySound)
        ReportUnplayedSound(config.SoundFilename, Desktop().PlaySound(config.SoundFilename));
    if (config.RunMailClient)
        LaunchMailClient();
    if (config.DisplayMBox && !m_bMessageWindowShown)
        ShowNewMailWindow(config, folders);
}

void CNewMailNotifier::ReportUnplayedSound(const QString& fileName, const QString& problem) {
    // Once a run for each file: the next new mail would only say it again.
    if (problem.isEmpty() || m_unplayedSounds.contains(fileName))
        return;
    m_unplayedSounds.insert(fileName);
    ShowMessageBox(m_window, problem, QMessageBox::Warning);
}

void CNewMailNotifier::ShowNewMailWindow(const CMailConfig& config, const QStringList& folders) {
    // A line for each folder the mail arrived in.
    QString text = QStringLiteral("New Mail on \nSERVER: ") + config.Server;
    for (const QString& folder : folders)
        text += QStringLiteral("\nMAILBOX: ") + folder;
    m_bMessageWindowShown = true;
    auto* window = new CNewMailDlg(m_window);
    m_newMailWindows.prepend(window);
    connect(window, &CNewMailDlg::closed, this, &CNewMailNotifier::OnNewMailWindowClosed);
    window->SetMessage(text);
    window->UpdateData(false);
    window->show();
    window->raise();
    window->activateWindow();
}

void CNewMailNotifier::OnNewMailWindowClosed(CNewMailDlg* window) {
    if (!m_newMailWindows.removeOne(window))
        return;
    // The window is still inside its own closing signal: delete it once that returns.
    window->deleteLater();
    m_bMessageWindowShown = false;
}

void CNewMailNotifier::CloseNewMailWindows() {
    qDeleteAll(std::exchange(m_newMailWindows, {}));
    m_bMessageWindowShown = false;
}

void CNewMailNotifier::OnActionInvoked(const QString& section, const QString& action) {
    if (action == CNotifications::RunMailClientAction) {
        LaunchMailClient();
    } else if (action == CNotifications::DefaultAction) {
        if (HasMailClient() && m_clickRunsMailClient.value(section.toCaseFolded()))
            LaunchMailClient();
        else
            emit windowWanted();
    }
}

int CNewMailNotifier::LaunchMailClient() {
    return m_mailClientLauncher.Launch(m_strMailClient, m_strMailClientWorkingDirectory,
                                       m_strMailClientWindowName, m_bMailClientForeground);
}
