// A mailbox check: SELECT or NOOP, the search for new mail above the UID baseline, and the
// deleted and unseen counts, plain or through ESEARCH and CONDSTORE.
#include "imap/ImapLimits.h"
#include "imap/ImapQuoting.h"
#include "imap/ImapSessionImpl.h"

#include <algorithm>

namespace {

CheckResult LostCheck() {
    CheckResult result;
    result.TotalCount = -1;
    result.Disconnected = true;
    return result;
}

// Calls `found` with every message number the "* SEARCH" responses among `lines` list.
template <typename Found>
void ForEachSearchResult(const QList<ImapResponseLine>& lines, Found found) {
    for (const ImapResponseLine& line : lines) {
        ImapResponse::ForEachSearchNumber(line.text, [&](quint64 n) {
            if (n > 0 && n <= ImapLimits::maxMessageNumber)
                found(unsigned(n));
        });
    }
}

int CountSearchResults(const QList<ImapResponseLine>& lines) {
    int count = 0;
    ForEachSearchResult(lines, [&](unsigned) { ++count; });
    return count;
}

// The COUNT that the "* ESEARCH" responses among `lines` give for the command tagged `tag`.
int EsearchCount(const QList<ImapResponseLine>& lines, const QByteArray& tag) {
    int count = 0;
    for (const ImapResponseLine& line : lines) {
        if (const auto n = ImapResponse::EsearchCount(line.text, tag))
            count = int(qMin<quint32>(*n, INT_MAX));
    }
    return count;
}

QByteArray SequenceSet(QList<unsigned> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QByteArray set;
    for (unsigned n : numbers)
        set += (set.isEmpty() ? "" : ",") + QByteArray::number(n);
    return set;
}

} // namespace

QCoro::Task<CheckResult> CImapSession::CheckMailbox(QString mailbox) {
    const auto turn = co_await d->TakeTurn(this);
    if (!IsConnected())
        co_return LostCheck();
    if (!d->authenticated) {
        d->SetError(SessionError::NotAuthenticated, tr("The session is not logged in"));
        co_return LostCheck();
    }
    const bool sameMailbox = d->selected && d->selectedMailbox == mailbox;
    bool stillConnected = false;
    if (sameMailbox)
        stillConnected = co_await Noop();
    else
        stillConnected = co_await Select(mailbox);
    if (!stillConnected)
        co_return LostCheck();
    co_return co_await UpdateMailboxState();
}

QCoro::Task<bool> CImapSession::Select(QString mailbox) {
    if (d->selectedMailbox != mailbox) {
        // Sequence numbers of another mailbox say nothing about this one.
        d->newMessages.RemoveAll();
        d->acknowledgedMessages.RemoveAll();
        d->reportedMessages.RemoveAll();
    }
    d->uidValidity = d->uidNext = d->uidBaseline = 0;
    d->messageCount = d->reportedTotal = -1;
    d->highestModSeq.reset();
    ImapCommand select("SELECT");
    select.String(EncodeMailboxName(mailbox));
    if (d->UsesCondstore())
        select.Atom("(CONDSTORE)");
    if (!co_await SendCommand(select))
        co_return false;
    // A refused SELECT is tried again on the next check, in case the mailbox appears.
    d->selected = d->status == StatusOk;
    d->selectedMailbox = mailbox;
    d->mailboxChanged = true;
    if (!d->selected)
        co_return true;
    co_return co_await FixUidBaseline();
}

QCoro::Task<bool> CImapSession::FixUidBaseline() {
    // A server that gives no [UIDNEXT] still tells the UID of its last message.
    if (d->uidNext == 0 && d->messageCount > 0) {
        const QList<unsigned> last(1, unsigned(d->messageCount));
        if (!co_await FetchUids(last))
            co_return false;
    }
    const bool recordedHere = d->recordedUidNext != 0 && d->recordedUidValidity != 0 &&
                              d->recordedUidValidity == d->uidValidity;
    // With nothing known at all, every message counts: better one announcement too many at
    // the start than none ever.
    d->uidBaseline = recordedHere ? d->recordedUidNext : qMax(d->uidNext, 1u);
    d->recordedUidValidity = d->recordedUidNext = 0;
    d->lastUidWanted = false;
    co_return true;
}

QCoro::Task<bool> CImapSession::Noop() {
    co_return co_await SendCommand(ImapCommand("NOOP"));
}

bool CImapSession::CanSkipSearches() const {
    return d->selected && d->UsesCondstore() && d->highestModSeq && !d->mailboxChanged;
}

QCoro::Task<CheckResult> CImapSession::UpdateMailboxState() {
    CheckResult result;
    if (CanSkipSearches()) {
        result.NewCount = d->newMessages.CountMembers();
        result.DeletedCount = d->lastDeletedCount;
        result.UnseenCount = d->lastUnseenCount;
        result.TotalCount = std::exchange(d->reportedTotal, -1);
        co_return result;
    }
    // What the server reports from here on is news for the next check.
    d->mailboxChanged = false;
    const std::optional<bool> arrived = co_await SearchNewMessages();
    if (!arrived)
        co_return LostCheck();
    result.NewMail = *arrived ? 1 : 0;
    result.NewCount = d->newMessages.CountMembers();

    const std::optional<int> deleted = co_await CountMessages("Deleted", "DELETED");
    if (!deleted)
        co_return LostCheck();
    const std::optional<int> unseen = co_await CountMessages("UNSEEN", "UNSEEN");
    if (!unseen)
        co_return LostCheck();
    result.DeletedCount = d->lastDeletedCount = *deleted;
    result.UnseenCount = d->lastUnseenCount = *unseen;
    result.TotalCount = std::exchange(d->reportedTotal, -1);
    co_return result;
}

QCoro::Task<std::optional<bool>> CImapSession::SearchNewMessages() {
    const int countBefore = d->messageCount;
    ImapCommand search("SEARCH");
    search.Atom("UNSEEN UID " + QByteArray::number(qMax(d->uidBaseline, 1u)) + ":*");
    if (!co_await SendCommand(search))
        co_return std::nullopt;
    QList<unsigned> found;
    ForEachSearchResult(d->replyLines, [&](unsigned n) { found.append(n); });
    const auto numbers = co_await VerifiedNewNumbers(found, countBefore);
    if (!numbers)
        co_return std::nullopt;
    if (numbers->isEmpty()) {
        d->newMessages.RemoveAll();
        co_return false;
    }
    bool arrived = false;
    for (unsigned n : *numbers) {
        d->newMessages.Add(n);
        arrived = d->reportedMessages.Add(n) == 2 || arrived;
    }
    co_return arrived;
}

QCoro::Task<std::optional<QList<unsigned>>>
CImapSession::VerifiedNewNumbers(QList<unsigned> numbers, int countBefore) {
    // A UID range n:* always holds the mailbox's last message, even when its UID is below n.
    // Only the highest number found can be that message, and only when it is the last one.
    const unsigned highest =
        numbers.isEmpty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    const bool suspect =
        highest != 0 && d->uidBaseline > 1 && (countBefore < 0 || highest >= unsigned(countBefore));
    // Messages arrived: the last one's UID keeps UidNext current.
    const bool wantLast = d->lastUidWanted && d->messageCount > 0;
    const unsigned last = unsigned(qMax(d->messageCount, 0));
    QList<unsigned> wanted;
    if (suspect)
        wanted.append(highest);
    if (wantLast)
        wanted.append(last);
    if (wanted.isEmpty())
        co_return numbers;

    d->lastUidWanted = false; // an EXISTS during the FETCH asks again
    const auto uids = co_await FetchUids(wanted);
    if (!uids)
        co_return std::nullopt;
    if (wantLast && !uids->contains(last))
        d->lastUidWanted = true;
    // A message whose UID the server does not tell is not taken for new mail.
    if (suspect && uids->value(highest, 0) < d->uidBaseline)
        numbers.removeAll(highest);
    co_return numbers;
}

QCoro::Task<std::optional<QHash<unsigned, quint32>>>
CImapSession::FetchUids(QList<unsigned> numbers) {
    ImapCommand fetch("FETCH");
    fetch.Atom(SequenceSet(numbers)).Atom("(UID)");
    if (!co_await SendCommand(fetch))
        co_return std::nullopt;
    QHash<unsigned, quint32> uids;
    for (const ImapResponseLine& line : d->replyLines) {
        if (const auto data = ImapResponse::FetchData(line.text); data && data->uid)
            uids.insert(data->number, *data->uid);
    }
    co_return uids;
}

QCoro::Task<std::optional<int>> CImapSession::CountMessages(QByteArray plainCriterion,
                                                            QByteArray criterion) {
    const bool esearch = d->UsesEsearch();
    ImapCommand search("SEARCH");
    if (esearch)
        search.Atom("RETURN (COUNT)").Atom(criterion);
    else
        search.Atom(plainCriterion);
    if (!co_await SendCommand(search))
        co_return std::nullopt;
    if (esearch)
        co_return EsearchCount(d->replyLines, d->LastTag());
    co_return CountSearchResults(d->replyLines);
}

void CImapSession::SetUidBaseline(quint32 uidValidity, quint32 uidNext) {
    d->recordedUidValidity = uidValidity;
    d->recordedUidNext = uidNext;
}

quint32 CImapSession::UidBaseline() const {
    return d->uidBaseline;
}

quint32 CImapSession::UidValidity() const {
    return d->uidValidity;
}

quint32 CImapSession::UidNext() const {
    return d->uidNext;
}

MessageNumberSet& CImapSession::GetNewMessages() {
    return d->newMessages;
}

MessageNumberSet& CImapSession::GetAcknowledgedMessages() {
    return d->acknowledgedMessages;
}

int CImapSession::AcknowledgeMessages(const MessageNumberSet& set) {
    return d->acknowledgedMessages.Merge(set);
}
