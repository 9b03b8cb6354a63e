// The table of slots: loading it from the store, what it tells of them, the counter resets, and
// its end.
#include "engine/MailboxTable.h"

#include "config/SettingsStore.h"
#include "engine/FolderListing.h"

#include <QCoroSignal>
#include <limits>

namespace {
using namespace std::chrono_literals;
// Being qint64, this makes the product in PollInterval() a 64-bit one, so a large number of
// minutes is multiplied without overflow before it is capped.
constexpr qint64 MillisecondsPerMinute = 60000;
// Marking further folders' mail, on a connection of its own: connecting, signing in, each
// folder's SELECT and STORE, all together.
constexpr auto MarkTimeLimit = 30s;
} // namespace

CMailboxTable::CMailboxTable(CSettingsStore& store, CMailboxTableUser& user, QObject* parent)
    : QObject(parent), m_store(store), m_user(user) {
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &CMailboxTable::OnPollTimer);
    // All MaxSlots slots are made here, not only the configured ones, so any index below MaxSlots
    // can be dereferenced whatever m_nConfigCount is.
    for (int i = 0; i < MaxSlots; ++i) {
        m_slots[i] = std::make_unique<CMailboxSlot>(store);
        WatchSlot(i);
    }
    WatchSystemState();
}

// A table that goes without a finished Close() still writes the pending UID values here; after
// Close() they have been written already.
CMailboxTable::~CMailboxTable() {
    // Not closed: each slot ends its connections as it goes, and what waits on them is never
    // resumed.
    if (!m_bClosed)
        RecordPendingUidValues();
}

bool CMailboxTable::LoadConfigurations() {
    // What the table holds stands until the file changes.
    const quint64 version = m_store.Version();
    // m_loadedVersion starts empty and so differs from any version: the first call always reads. A
    // failed read counts as loaded too, and further calls return false until the version changes.
    if (std::exchange(m_loadedVersion, version) != version)
        m_bTableFound = ReadTable();
    if (!m_bTableFound)
        return false;
    // This runs on every successful call, even where nothing was read again, and covers the slots
    // without a configuration as well.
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
    // Leaving before anything is assigned keeps the earlier configurations, their count and the
    // program's values as they were.
    if (!names)
        return false;
    int i = 0;
    // Names past MaxSlots are ignored. With 3 names, slots 0 to 2 are filled and the loop below
    // releases 3 to 31; with 40, i stops at 32 and nothing is released.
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

// Minutes become milliseconds, capped at what an int holds: 0 or -5 gives 60000, 10 gives 600000,
// and 40000 would be 2400000000 and so gives 2147483647.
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

// Looks at the slot of the last arrival first, then at all in table order: with 3 configurations
// and the last arrival in slot 1, the order is 1, 0, 1, 2. The second look at slot 1 happens only
// if the first found nothing.
std::optional<CPendingMail> CMailboxTable::NewestPendingMail() const {
    QList<int> order;
    // The table may have shrunk since that arrival, so the remembered slot must be checked against
    // the present count.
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
        // The bit alone is not enough: a slot that is connected again is left out even if its bit
        // is still set.
        if (m_unreachableTold.test(size_t(i)) && !m_slots[i]->IsConnected())
            names << Config(i).Name();
    }
    return names;
}

int CMailboxTable::CheckedSlotNamed(const QString& name) const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        // Where two slots carry the same name, the lower one wins, so ResetCounter() never reaches
        // the second.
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

int CMailboxTable::SlotWatching(const QString& section, const QString& folder) const {
    const int slot = SlotOf(section);
    if (slot < 0)
        return -1;
    const CMailConfig& config = Config(slot);
    // Folder names are compared exactly, unlike the section. The conditional applies to the whole
    // "or": either match gives the slot.
    return config.MailBoxName == folder || config.MoreMailBoxes().contains(folder) ? slot : -1;
}

namespace {
CMailboxTable::MarkAsReadOutcome MarkAsReadOutcomeOf(MarkSeenOutcome outcome) {
    using Outcome = CMailboxTable::MarkAsReadOutcome;
    // There is no default case, so a compiler can warn when MarkSeenOutcome gains a value that is
    // not handled here.
    switch (outcome) {
    case MarkSeenOutcome::Stored:
        return Outcome::Marked;
    case MarkSeenOutcome::UidValidityChanged:
        return Outcome::MailboxChanged;
    case MarkSeenOutcome::Refused:
        return Outcome::Refused;
    case MarkSeenOutcome::NotSelected:
    case MarkSeenOutcome::Disconnected:
        break;
    }
    return Outcome::NotConnected;
}
} // namespace

QCoro::Task<CMailboxTable::MarkAsReadResult>
CMailboxTable::MarkAsRead(CAnnouncedMessages announced) {
    const int slot = SlotOf(announced.section);
    if (slot < 0 || m_bClosing)
        co_return MarkAsReadResult{MarkAsReadOutcome::NotWatched, {}, {}};
    // A copy, since the table may be reloaded during the waits below and the slot's configuration
    // replaced.
    const QString firstFolder = Config(slot).MailBoxName;
    QList<MarkAsReadResult> results;
    QList<CFolderMessages> moreFolders;
    for (const CFolderMessages& folder : announced.folders) {
        // Looked up anew for each folder, because marking the first folder suspends. Comparing
        // with slot catches both -1 and a configuration that has moved to another slot.
        if (SlotWatching(announced.section, folder.mailbox) != slot)
            results.append({MarkAsReadOutcome::NotWatched, {}, folder.mailbox});
        else if (folder.mailbox == firstFolder)
            results.append(co_await MarkInFirstFolder(slot, folder));
        else
            moreFolders.append(folder);
    }
    if (!moreFolders.isEmpty())
        results += co_await MarkInMoreFolders(slot, moreFolders);
    // The counts follow what the server now holds; the table may have been reloaded meanwhile.
    const bool anyMarked = std::any_of(results.cbegin(), results.cend(), [](const auto& r) {
        return r.outcome == MarkAsReadOutcome::Marked;
    });
    // The slot number is used again only if the same section still sits there after the waits.
    if (anyMarked && !m_bClosing && SlotOf(announced.section) == slot)
        co_await CheckOneMailbox(slot);
    // The order is that of the results, not of the announcement: a refused further folder listed
    // before an unwatched one comes after it, as further folders are marked last, so the unwatched
    // one is told. With no folders at all the result is Marked.
    const auto failed = std::find_if(results.cbegin(), results.cend(), [](const auto& r) {
        return r.outcome != MarkAsReadOutcome::Marked;
    });
    co_return failed == results.cend() ? MarkAsReadResult{} : *failed;
}

QCoro::Task<CMailboxTable::MarkAsReadResult>
CMailboxTable::MarkInFirstFolder(int slot, CFolderMessages folder) {
    MarkAsReadResult result;
    // The server's text is written into a local of this coroutine, which lives on while it is
    // suspended. result.folder stays empty, which tells the caller it was the first folder.
    result.outcome =
        MarkAsReadOutcomeOf(co_await m_slots[slot]->MarkSeen(folder.messages, &result.serverText));
    co_return result;
}

QCoro::Task<QList<CMailboxTable::MarkAsReadResult>>
CMailboxTable::MarkInMoreFolders(int slot, QList<CFolderMessages> folders) {
    // Copied, so that the marking, the section looked up afterwards and the token handed back all
    // belong to the same configuration even if the table is reloaded meanwhile.
    const CMailConfig config = Config(slot);
    // The table does not wait for it when it closes: the connection is the marking's own.
    const std::optional<CFolderMarking> marking =
        co_await m_tasks.UnlessClosed(MarkSeenInFolders(m_store, config, folders, MarkTimeLimit));
    QList<MarkAsReadResult> results;
    for (const CFolderMessages& folder : folders) {
        // Each folder starts as NotConnected and keeps that where the table closed during the
        // marking, or where the marking has no entry for it and the login was not rejected.
        results.append({MarkAsReadOutcome::NotConnected, {}, folder.mailbox});
        if (!marking)
            continue;
        MarkAsReadResult& result = results.last();
        const auto marked =
            std::find_if(marking->folders.cbegin(), marking->folders.cend(),
                         [&](const CFolderMarked& m) { return m.folder == folder.mailbox; });
        if (marked != marking->folders.cend()) {
            result.outcome = MarkAsReadOutcomeOf(marked->outcome);
            result.serverText = marked->serverText;
        } else if (marking->error == SessionError::LoginRejected) {
            result.outcome = MarkAsReadOutcome::Refused;
            result.serverText = marking->errorText;
        }
    }
    // The slot takes the token only while it still holds the section the marking ran for.
    if (marking && !m_bClosing && SlotOf(config.Section) == slot)
        m_slots[slot]->TakeRefreshToken(config, marking->refreshToken);
    co_return results;
}

QCoro::Task<std::optional<CMailboxTable::StillNewMessages>>
CMailboxTable::StillNew(QString section, CFolderMessages folder) {
    const int slot = SlotWatching(section, folder.mailbox);
    if (slot < 0 || m_bClosing)
        co_return std::nullopt;
    const CMailboxSlot& s = *m_slots[slot];
    // A further folder is answered from the slot's own count, without asking the server or
    // suspending.
    if (folder.mailbox != s.Config().MailBoxName) {
        const auto watched =
            std::find_if(s.MoreFolders().cbegin(), s.MoreFolders().cend(),
                         [&](const CWatchedFolder& f) { return f.Name() == folder.mailbox; });
        if (watched == s.MoreFolders().cend())
            co_return std::nullopt;
        // Acknowledged, or made anew since: none is new any more.
        const int count = qMin(int(folder.messages.uids.size()), watched->NewCount());
        // With 5 announced messages and 2 still counted new, the count is 2 but all 5 UIDs are
        // returned; with 3 announced and 7 new it is 3.
        co_return StillNewMessages{folder, count};
    }
    const std::optional<QList<quint32>> unseen =
        co_await m_slots[slot]->UnseenAmong(folder.messages);
    // No answer differs from an empty list: the latter returns a result with a count of 0.
    if (!unseen)
        co_return std::nullopt;
    folder.messages.uids = *unseen;
    co_return StillNewMessages{folder, int(unseen->size())};
}

void CMailboxTable::AcknowledgeNewMail(int slot) {
    // The slot is changed before the signal, so that whoever handles it directly reads the
    // acknowledged state.
    m_slots[slot]->AcknowledgeNewMail();
    emit newMailAcknowledged(slot);
}

QCoro::Task<> CMailboxTable::Close() {
    // Only the first call does the closing. A later one waits for closed() while that runs, or
    // returns at once when it is over.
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
    // Every slot is started before any is waited for, so the whole takes about one CloseTimeLimit
    // rather than one per slot.
    for (const std::unique_ptr<CMailboxSlot>& slot : m_slots)
        closing.Start(slot->Close(CloseTimeLimit));
    co_await closing.Drained();
    co_await m_tasks.Drained();
    // Set before the signal, because the calls waiting above test it when closed() resumes them
    // and would otherwise wait again.
    m_bClosed = true;
    emit closed();
}
