// The check cycle across slots: checks folded while one runs, sent at once and taken in slot
// order, one announcement of what arrived, and the UID values written in one go.
#include "engine/MailboxTable.h"

#include "config/SettingsStore.h"
#include "imap/ImapSession.h"

#include <QCoroSignal>
#include <algorithm>

QCoro::Task<> CMailboxTable::CheckAllMailboxes() {
    m_bCheckPending = true;
    co_await RunChecks();
}

void CMailboxTable::RequestCheck() {
    m_tasks.Start(CheckAllMailboxes());
}

QCoro::Task<> CMailboxTable::CheckOneMailbox(int slot) {
    m_pendingSlots.set(size_t(slot));
    co_await RunChecks();
}

QCoro::Task<> CMailboxTable::RunChecks() {
    // Checks asked for while one runs are folded into the runs right after it.
    if (m_bChecking) {
        co_await qCoro(this, &CMailboxTable::checkIdle);
        co_return;
    }
    m_bChecking = true;
    while ((m_bCheckPending || m_pendingSlots.any()) && !m_bClosing) {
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
    m_bCheckPending = false;
    m_pendingSlots.reset();
    m_bChecking = false;
    emit checkIdle();
}

QCoro::Task<> CMailboxTable::CheckEachMailbox() {
    emit checkCycleStarted();
    // Every configuration sends its check at once; the loop takes what each read in slot
    // order, so the announcement lists them as if they had checked one after the other.
    for (int i = 0; i < m_nConfigCount; ++i)
        m_slots[i]->StartCheck();
    CNewMailAnnouncement announcement;
    // The count is read afresh for every slot: the options may reload the table meanwhile.
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (co_await m_slots[i]->Check() == CMailboxSlot::CheckOutcome::NewMail) {
            m_nLastArrivalSlot = i;
            announcement.arrivals << ArrivalOf(i);
        }
    }
    // A slot that left the table meanwhile keeps no reading for a later check.
    for (const std::unique_ptr<CMailboxSlot>& slot : m_slots)
        slot->DropAheadCheck();
    if (!announcement.arrivals.isEmpty())
        co_await m_user.Announce(announcement);
    emit mailStateChanged();
    RecordUidValuesSoon(std::bitset<MaxSlots>().set());
}

QCoro::Task<> CMailboxTable::CheckSingleMailbox(int slot) {
    if (slot >= m_nConfigCount)
        co_return;
    // With one configuration asked, what it found is shown before its announcement, which
    // holds the check for as long as a beep or a flash lasts.
    const bool arrived = co_await m_slots[slot]->Check() == CMailboxSlot::CheckOutcome::NewMail;
    if (arrived)
        m_nLastArrivalSlot = slot;
    emit mailStateChanged();
    RecordUidValuesSoon(std::bitset<MaxSlots>().set(size_t(slot)));
    if (arrived) {
        CNewMailAnnouncement announcement;
        announcement.arrivals << ArrivalOf(slot);
        co_await m_user.Announce(announcement);
    }
}

namespace {
// How many messages the session counts as new that the user has not acknowledged.
int WaitingCount(CImapSession* session) {
    if (!session)
        return 0;
    const MessageNumberSet acknowledged = session->GetAcknowledgedMessages();
    const QList<unsigned> arrived = session->GetNewMessages().Members();
    return int(std::count_if(arrived.cbegin(), arrived.cend(),
                             [&](unsigned n) { return !acknowledged.Contains(n); }));
}
} // namespace

CNewMailArrival CMailboxTable::ArrivalOf(int slot) const {
    const CMailboxSlot& s = *m_slots[slot];
    CNewMailArrival arrival;
    arrival.slot = slot;
    arrival.config = s.Config();
    arrival.unread = s.Status().GetUnread();
    arrival.newest = s.NewestMessages();
    arrival.moreNew = s.MoreNewMessages();
    arrival.waiting = WaitingCount(s.Session());
    for (const CWatchedFolder& folder : s.MoreFolders())
        arrival.waiting += folder.NewCount();
    arrival.inFirstFolder = s.ArrivedInFirstFolder();
    arrival.inMoreFolders = s.ArrivedInMoreFolders();
    arrival.announced = s.Announced();
    return arrival;
}

void CMailboxTable::RecordUidValuesSoon(std::bitset<MaxSlots> checked) {
    const bool queued = m_uidValuesToRecord.any();
    m_uidValuesToRecord |= checked;
    if (!queued)
        QMetaObject::invokeMethod(this, &CMailboxTable::RecordPendingUidValues,
                                  Qt::QueuedConnection);
}

// In one write of the store: each write costs milliseconds.
void CMailboxTable::RecordPendingUidValues() {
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
