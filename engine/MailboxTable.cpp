// The table of slots: loading it from the store, what it tells of them, the counter resets, and
// its end.
#include "engine/MailboxTable.h"

#include "config/SettingsStore.h"

#include <QCoroSignal>
#include <limits>

namespace {
constexpr qint64 MillisecondsPerMinute = 60000;
} // namespace

CMailboxTable::CMailboxTable(CSettingsStore& store, CMailboxTableUser& user, QObject* parent)
    : QObject(parent), m_store(store), m_user(user) {
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &CMailboxTable::OnPollTimer);
    for (int i = 0; i < MaxSlots; ++i) {
        m_slots[i] = std::make_unique<CMailboxSlot>(store);
        WatchSlot(i);
    }
    WatchSystemState();
}

CMailboxTable::~CMailboxTable() {
    // Not closed: each slot ends its connections as it goes, and what waits on them is never
    // resumed.
    if (!m_bClosed)
        RecordPendingUidValues();
}

bool CMailboxTable::LoadConfigurations() {
    // What the table holds stands until the file changes.
    const quint64 version = m_store.Version();
    if (std::exchange(m_loadedVersion, version) != version)
        m_bTableFound = ReadTable();
    if (!m_bTableFound)
        return false;
    for (const std::unique_ptr<CMailboxSlot>& slot : m_slots) {
        slot->SetPollInterval(PollInterval());
        slot->SetShowMailHeaders(m_app.ShowMailHeaders != 0);
    }
    emit configurationsLoaded();
    return true;
}

bool CMailboxTable::ReadTable() {
    // Every value comes from one version of the file, looked at once.
    const CSettingsStore::Snapshot snapshot(m_store);
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    if (!names)
        return false;
    int i = 0;
    for (; i < names->size() && i < MaxSlots; ++i) {
        CMailConfig config;
        config.Section = CSettingsStore::ConfigurationsPrefix + names->at(i);
        ReadMailConfig(m_store, config);
        m_slots[i]->SetConfig(config);
    }
    m_nConfigCount = i;
    for (; i < MaxSlots; ++i)
        m_slots[i]->Release();
    m_app = ReadAppSettings(m_store);
    return true;
}

int CMailboxTable::PollInterval() const {
    const qint64 minutes = m_app.QueryTime > 0 ? m_app.QueryTime : 1;
    return int(std::min<qint64>(minutes * MillisecondsPerMinute, std::numeric_limits<int>::max()));
}

bool CMailboxTable::AnyNewMail() const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (Status(i).HasNewMail())
            return true;
    }
    return false;
}

bool CMailboxTable::AnyNewMailToFlash() const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (Config(i).FlashWindow && Status(i).HasNewMail())
            return true;
    }
    return false;
}

std::optional<CPendingMail> CMailboxTable::NewestPendingMail() const {
    QList<int> order;
    if (m_nLastArrivalSlot >= 0 && m_nLastArrivalSlot < m_nConfigCount)
        order << m_nLastArrivalSlot;
    for (int i = 0; i < m_nConfigCount; ++i)
        order << i;
    for (int i : order) {
        if (std::optional<CPendingMail> pending = m_slots[i]->PendingMail())
            return pending;
    }
    return std::nullopt;
}

QStringList CMailboxTable::UnreachableNames() const {
    QStringList names;
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (m_unreachableTold.test(size_t(i)) && !m_slots[i]->IsConnected())
            names << Config(i).Name();
    }
    return names;
}

int CMailboxTable::CheckedSlotNamed(const QString& name) const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (Status(i).GetName() == name)
            return i;
    }
    return -1;
}

bool CMailboxTable::ResetCounter(const QString& name) {
    const int slot = CheckedSlotNamed(name);
    if (slot < 0)
        return false;
    AcknowledgeNewMail(slot);
    return true;
}

void CMailboxTable::ResetAllCounters() {
    for (int i = 0; i < m_nConfigCount; ++i)
        AcknowledgeNewMail(i);
}

int CMailboxTable::SlotOf(const QString& section) const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (Config(i).Section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int CMailboxTable::SlotWatching(const CAnnouncedMessages& announced) const {
    const int slot = SlotOf(announced.section);
    return slot >= 0 && Config(slot).MailBoxName == announced.mailbox ? slot : -1;
}

QCoro::Task<CMailboxTable::MarkAsReadResult>
CMailboxTable::MarkAsRead(CAnnouncedMessages announced) {
    const int slot = SlotWatching(announced);
    if (slot < 0 || m_bClosing)
        co_return MarkAsReadResult{MarkAsReadOutcome::NotWatched, {}};
    MarkAsReadResult result;
    const MarkSeenOutcome outcome =
        co_await m_slots[slot]->MarkSeen(announced.messages, &result.serverText);
    switch (outcome) {
    case MarkSeenOutcome::Stored:
        result.outcome = MarkAsReadOutcome::Marked;
        break;
    case MarkSeenOutcome::UidValidityChanged:
        result.outcome = MarkAsReadOutcome::MailboxChanged;
        break;
    case MarkSeenOutcome::Refused:
        result.outcome = MarkAsReadOutcome::Refused;
        break;
    case MarkSeenOutcome::NotSelected:
    case MarkSeenOutcome::Disconnected:
        result.outcome = MarkAsReadOutcome::NotConnected;
        break;
    }
    // The counts follow what the server now holds; the table may have been reloaded meanwhile.
    if (result.outcome == MarkAsReadOutcome::Marked && SlotWatching(announced) == slot)
        co_await CheckOneMailbox(slot);
    co_return result;
}

QCoro::Task<std::optional<QList<quint32>>>
CMailboxTable::UnseenAmong(CAnnouncedMessages announced) {
    const int slot = SlotWatching(announced);
    if (slot < 0 || m_bClosing)
        co_return std::nullopt;
    co_return co_await m_slots[slot]->UnseenAmong(announced.messages);
}

void CMailboxTable::AcknowledgeNewMail(int slot) {
    m_slots[slot]->AcknowledgeNewMail();
    emit newMailAcknowledged(slot);
}

QCoro::Task<> CMailboxTable::Close() {
    if (std::exchange(m_bClosing, true)) {
        while (!m_bClosed)
            co_await qCoro(this, &CMailboxTable::closed);
        co_return;
    }
    m_pollTimer.stop();
    m_tasks.Close();          // a sign-in in the browser is not waited for
    RecordPendingUidValues(); // while the sessions still tell them
    // The slots close side by side, each within the time limit; the cycles that wait on them
    // end as their connections do.
    CTaskScope closing;
    for (const std::unique_ptr<CMailboxSlot>& slot : m_slots)
        closing.Start(slot->Close(CloseTimeLimit));
    co_await closing.Drained();
    co_await m_tasks.Drained();
    m_bClosed = true;
    emit closed();
}
