// What the check cycle shows: the mail state in the title, the tray icon and its tip, and the
// notifications of the table's announcements.
#include "app/NotifierDlg.h"

#include <QPushButton>
#include <climits>

namespace {
// The tray tip holds at most this many characters.
constexpr qsizetype MaxTipLength = 63;
// A line shorter than this would say too little to be worth its place.
constexpr qsizetype MinDetailLength = 12;

QString CutTo(const QString& text, qsizetype length) {
    if (text.size() <= length)
        return text;
    qsizetype cut = length - 1;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

// The tip at the start of a cycle reads as the title does: the program's name (string 116),
// then " - No New Mail".
QString NoNewMailText() {
    return CNotifierDlg::tr("Kerbo - No New Mail");
}
} // namespace

QCoro::Task<> CNotifierDlg::Announce(CNewMailAnnouncement announcement) {
    for (const CNewMailArrival& arrival : announcement.arrivals)
        co_await NotifyNewMail(arrival);
}

QCoro::Task<> CNotifierDlg::NotifyNewMail(CNewMailArrival arrival) {
    m_btnResetCounter->setEnabled(true);
    m_btnResetAll->setEnabled(true);
    co_await m_notifier.NotifyNewMail(arrival);
}

void CNotifierDlg::ShowProvisionalState() {
    ShowState(NoNewMailText(), NoNewMailText(), m_hNoMailIcon);
}

void CNotifierDlg::ShowMailState() {
    StartFlashingWhenWanted();
    if (!AnyNewMail()) {
        ShowState(tr("Kerbo - NO NEW Mail"), tr("Kerbo = No New Mail"), m_hNoMailIcon);
        return;
    }
    const std::optional<CPendingMail> newest = m_table.NewestPendingMail();
    QString detail;
    if (newest && newest->message)
        detail = SenderAndSubject(*newest->message);
    else if (newest)
        detail = tr("New mail in %1").arg(newest->folder);
    ShowState(tr("Kerbo - NEW Mail"), tr(" Kerbo - NEW Mail"), m_hNewMailIcon, detail);
}

void CNotifierDlg::ShowState(const QString& title, const QString& tip, const QIcon& icon,
                             const QString& detail) {
    const QString note = StateNote();
    setWindowTitle(title + note);
    m_strTipLine = tip + note;
    m_strTipDetail = detail;
    ShowTip(icon);
}

void CNotifierDlg::ShowTip(const QIcon& icon) {
    const QString mute = m_notifier.Mute().Description();
    m_strTip = m_strTipLine + (mute.isEmpty() ? QString() : QStringLiteral(" - ") + mute);
    // On a line of its own, after the first, the text from the server cannot make a tray host
    // take the tip for markup.
    const qsizetype room = MaxTipLength - m_strTip.size() - 1;
    if (!m_strTipDetail.isEmpty() && room >= MinDetailLength)
        m_strTip += QLatin1Char('\n') + CutTo(m_strTipDetail, room);
    m_tray.SetDecorations(UnreadCountShown(), m_notifier.Mute().IsMuted());
    m_tray.Modify(icon, m_strTip);
}

void CNotifierDlg::DropTipDetail() {
    if (std::exchange(m_strTipDetail, {}).isEmpty())
        return;
    ShowTip(m_tray.Icon());
}

int CNotifierDlg::UnreadCountShown() const {
    if (m_table.AppSettings().UnreadCountOnIcon == 0)
        return 0;
    // What the last check of each configuration found; one not checked yet counts nothing.
    qint64 unread = 0;
    for (int i = 0; i < ConfigCount(); ++i) {
        if (!Status(i).GetName().isEmpty())
            unread += qMax(Status(i).GetUnread(), 0);
    }
    return int(qMin<qint64>(unread, INT_MAX));
}

QString CNotifierDlg::StateNote() const {
    const QStringList unreachable = m_table.UnreachableNames();
    QString note = unreachable.isEmpty()
                       ? QString()
                       : tr(" - unreachable: %1").arg(unreachable.join(QStringLiteral(", ")));
    if (IsDemo())
        note += tr(" (demo)");
    return note;
}
