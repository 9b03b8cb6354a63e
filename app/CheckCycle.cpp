#include "app/NotifierDlg.h"

#include "config/SettingsStore.h"
#include "res/Strings.h"

#include <QCoroSignal>
#include <QPushButton>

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

QString SenderAndSubject(const MessageSummary& message) {
    return message.sender.isEmpty() ? message.subject
                                    : message.sender + QStringLiteral(": ") + message.subject;
}

QString NoNewMailText() {
    return Strings::Load(Ids::ProgramName) + QStringLiteral(" - No New Mail");
}
} // namespace

void CNotifierDlg::RequestCheck() {
    CheckAllMailboxes();
}

QCoro::Task<> CNotifierDlg::CheckAllMailboxes() {
    m_bCheckPending = true;
    co_await RunChecks();
}

QCoro::Task<> CNotifierDlg::CheckOneMailbox(int slot) {
    m_pendingSlots.set(slot);
    co_await RunChecks();
}

QCoro::Task<> CNotifierDlg::RunChecks() {
    // Checks asked for while one runs are folded into the runs right after it.
    if (m_bChecking) {
        co_await qCoro(this, &CNotifierDlg::checkIdle);
        co_return;
    }
    m_bChecking = true;
    while (m_bCheckPending || m_pendingSlots.any()) {
        if (std::exchange(m_bCheckPending, false)) {
            m_pendingSlots.reset(); // the full cycle checks them too
            co_await CheckEachMailbox();
            emit checkFinished();
            continue;
        }
        int slot = 0;
        while (!m_pendingSlots.test(size_t(slot)))
            ++slot;
        m_pendingSlots.reset(size_t(slot));
        co_await CheckSingleMailbox(slot);
    }
    m_bChecking = false;
    emit checkIdle();
}

QCoro::Task<> CNotifierDlg::CheckEachMailbox() {
    ShowProvisionalState();
    // Every configuration sends its check at once; the loop takes what each read in slot
    // order, so the boxes and notifications come as if they had checked one after the other.
    for (int i = 0; i < m_nConfigCount; ++i)
        m_slots[i]->StartCheck();
    // The count is read afresh for every slot: the options may reload the table meanwhile.
    for (int i = 0; i < m_nConfigCount; ++i)
        co_await CheckSlot(i);
    // A slot that left the table meanwhile keeps no reading for a later check.
    for (const std::unique_ptr<CMailboxSlot>& slot : m_slots)
        slot->DropAheadCheck();
    ShowMailState();
    ShowSelectedStatus();
    RecordUidValuesSoon(std::bitset<MaxSlots>().set());
}

QCoro::Task<> CNotifierDlg::CheckSingleMailbox(int slot) {
    if (slot >= m_nConfigCount)
        co_return;
    // With one configuration asked, what it found is shown before its announcements, which
    // hold the check for as long as a beep or a flash lasts.
    const CMailboxSlot::CheckOutcome outcome = co_await m_slots[slot]->Check();
    const bool arrived = outcome == CMailboxSlot::CheckOutcome::NewMail;
    if (arrived)
        m_nLastArrivalSlot = slot;
    ShowMailState();
    ShowSelectedStatus();
    RecordUidValuesSoon(std::bitset<MaxSlots>().set(size_t(slot)));
    if (arrived)
        co_await NotifyNewMail(slot);
}

void CNotifierDlg::RecordUidValuesSoon(std::bitset<MaxSlots> checked) {
    const bool queued = m_uidValuesToRecord.any();
    m_uidValuesToRecord |= checked;
    if (!queued)
        QMetaObject::invokeMethod(this, &CNotifierDlg::RecordPendingUidValues,
                                  Qt::QueuedConnection);
}

// In one write of the store: each write costs milliseconds.
void CNotifierDlg::RecordPendingUidValues() {
    const std::bitset<MaxSlots> checked = std::exchange(m_uidValuesToRecord, {});
    CSettingsBatch batch;
    bool any = false;
    for (int i = 0; i < m_nConfigCount; ++i)
        any = (checked.test(size_t(i)) && m_slots[i]->AddUidValues(batch)) || any;
    const bool stored = any && m_store.Commit(batch);
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (checked.test(size_t(i)))
            m_slots[i]->UidValuesStored(stored);
    }
}

QCoro::Task<> CNotifierDlg::CheckSlot(int i) {
    const CMailboxSlot::CheckOutcome outcome = co_await m_slots[i]->Check();
    if (outcome == CMailboxSlot::CheckOutcome::NewMail) {
        m_nLastArrivalSlot = i;
        co_await NotifyNewMail(i);
    }
}

QCoro::Task<> CNotifierDlg::NotifyNewMail(int slot) {
    m_btnResetCounter->setEnabled(true);
    m_btnResetAll->setEnabled(true);
    co_await m_notifier.NotifyNewMail(Config(slot), Status(slot).GetUnread(),
                                      NewestMessageLines(slot));
}

QStringList CNotifierDlg::NewestMessageLines(int slot) const {
    QStringList lines;
    for (const MessageSummary& message : m_slots[slot]->NewestMessages())
        lines << SenderAndSubject(message);
    if (const int more = m_slots[slot]->MoreNewMessages(); more > 0 && !lines.isEmpty())
        lines << QStringLiteral("and %1 more").arg(more);
    return lines;
}

void CNotifierDlg::ShowProvisionalState() {
    ShowState(QStringLiteral("Kerbo - No New Mail"), NoNewMailText(), m_hNoMailIcon);
}

bool CNotifierDlg::AnyNewMail() const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (Status(i).HasNewMail())
            return true;
    }
    return false;
}

void CNotifierDlg::ShowMailState() {
    StartFlashingWhenWanted();
    if (AnyNewMail())
        ShowState(QStringLiteral("Kerbo - NEW Mail"), QStringLiteral(" Kerbo - NEW Mail"),
                  m_hNewMailIcon, NewestMessageLine());
    else
        ShowState(QStringLiteral("Kerbo - NO NEW Mail"), QStringLiteral("Kerbo = No New Mail"),
                  m_hNoMailIcon);
}

void CNotifierDlg::ShowState(const QString& title, const QString& tip, const QIcon& icon,
                             const QString& detail) {
    const QString note = StateNote();
    setWindowTitle(title + note);
    m_strTip = tip + note;
    // On a line of its own, after the first, the text from the server cannot make a tray host
    // take the tip for markup.
    const qsizetype room = MaxTipLength - m_strTip.size() - 1;
    if (!detail.isEmpty() && room >= MinDetailLength)
        m_strTip += QLatin1Char('\n') + CutTo(detail, room);
    m_tray.Modify(icon, m_strTip);
}

void CNotifierDlg::DropTipDetail() {
    const qsizetype lineEnd = m_strTip.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0)
        return;
    m_strTip.truncate(lineEnd);
    m_tray.Modify(m_tray.Icon(), m_strTip);
}

QString CNotifierDlg::NewestMessageLine() const {
    QList<int> order;
    if (m_nLastArrivalSlot >= 0 && m_nLastArrivalSlot < m_nConfigCount)
        order << m_nLastArrivalSlot;
    for (int i = 0; i < m_nConfigCount; ++i)
        order << i;
    for (int i : order) {
        const QList<MessageSummary>& newest = m_slots[i]->NewestMessages();
        if (!Status(i).HasNewMail() || newest.isEmpty())
            continue;
        return SenderAndSubject(newest.first());
    }
    return {};
}

QString CNotifierDlg::StateNote() const {
    QString note = UnreachableNote();
    if (IsDemo())
        note += QStringLiteral(" (demo)");
    return note;
}

QString CNotifierDlg::UnreachableNote() const {
    QStringList names;
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (m_unreachableTold.test(size_t(i)) && !IsConnected(i))
            names << Config(i).Name();
    }
    return names.isEmpty() ? QString() : QStringLiteral(" - unreachable: ") + names.join(", ");
}
