// A mailbox check: SELECT or NOOP, the search for new mail above the UID baseline, and the
// deleted and unseen counts, plain or through ESEARCH and CONDSTORE.
#include "imap/ImapLimits.h"
#include "imap/ImapQuoting.h"
#include "imap/ImapSessionImpl.h"
#include "imap/MailHeaders.h"

#include <algorithm>

namespace {

// FETCHes that one search for new mail may send to find where the new numbers begin: enough to
// halve a mailbox of the largest size down to one number.
constexpr int maxUidRounds = 32;

CheckResult LostCheck() {
    CheckResult result;
    result.TotalCount = -1;
    result.Disconnected = true;
    return result;
}

// The largest UID there can be: a range up to it holds every message from its start on.
constexpr quint32 largestUid = 4294967295u;

// "UID n:*" as most servers take it, or with the largest UID in place of "*" for one that finds
// nothing in "n:*" (GNU Mailutils' imap4d).
ImapCommand NewMailSearch(quint32 baseline, bool explicitUpperBound) {
    ImapCommand search("SEARCH");
    const QByteArray upper = explicitUpperBound ? QByteArray::number(largestUid) : "*";
    search.Atom("UNSEEN UID " + QByteArray::number(qMax(baseline, 1u)) + ':' + upper);
    return search;
}

ImapCommand CountSearch(bool esearch, QByteArrayView plainCriterion, QByteArrayView criterion) {
    ImapCommand search("SEARCH");
    if (esearch)
        search.Atom("RETURN (COUNT)").Atom(criterion);
    else
        search.Atom(plainCriterion);
    return search;
}

// The deleted and unseen counts. Neither depends on a reply, but a server may answer two
// searches at once: only ESEARCH responses, which name their search, let both go out together;
// otherwise the unseen one follows the deleted one's reply.
QList<ImapCommand> CountSearches(bool esearch) {
    QList<ImapCommand> counts;
    counts.append(CountSearch(esearch, "Deleted", "DELETED"));
    if (esearch)
        counts.append(CountSearch(esearch, "UNSEEN", "UNSEEN"));
    return counts;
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
    // The watched folders' commands go out with the first write.
    d->folderRequestsDue = true;
    const CheckResult result = co_await CheckSelected(mailbox);
    d->folderRequestsDue = false;
    if (!result.Disconnected && !co_await AwaitFolderReplies())
        co_return LostCheck();
    co_return result;
}

QCoro::Task<CheckResult> CImapSession::CheckSelected(QString mailbox) {
    const bool sameMailbox = d->selected && d->selectedMailbox == mailbox;
    // The IDLE that reported a change is still to be ended, and the searches will run whatever
    // the NOOP brings: they go out with its DONE and the NOOP.
    if (sameMailbox && !d->idleToEnd.isEmpty() && !CanSkipSearches())
        co_return co_await UpdateMailboxState(true);
    bool stillConnected = false;
    if (sameMailbox)
        stillConnected = co_await Noop();
    else
        stillConnected = co_await Select(mailbox);
    if (!stillConnected)
        co_return LostCheck();
    co_return co_await UpdateMailboxState(false);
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
    d->oldMessages = 0;
    d->firstNewMessage = INT_MAX;
    d->arrivedSinceRecorded = d->selectedEmpty = false;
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
    // A server that gives no [UIDNEXT] still tells the UID of its last message. In an empty
    // mailbox every message to come is new: it counts from UID 1, and that is recorded, so
    // that mail arriving while the connection is down is announced when it comes back.
    if (d->uidNext == 0 && d->messageCount > 0) {
        const QList<unsigned> last(1, unsigned(d->messageCount));
        if (!co_await FetchUids(last))
            co_return false;
    } else if (d->uidNext == 0 && d->messageCount == 0) {
        d->uidNext = 1;
    }
    // A mailbox recorded empty (next UID 1) had no message then: every message it holds now
    // came later, whatever UIDVALIDITY it has now (some servers give an empty mailbox a new one
    // at each SELECT).
    const bool recordedHere = d->recordedUidNext != 0 && d->recordedUidValidity != 0 &&
                              (d->recordedUidValidity == d->uidValidity ||
                               d->recordedUidNext == 1 || d->recordedValidityMayChange);
    d->selectedEmpty = d->messageCount == 0;
    // With nothing known at all, every message counts: better one announcement too many at
    // the start than none ever.
    d->uidBaseline = recordedHere ? d->recordedUidNext : qMax(d->uidNext, 1u);
    d->arrivedSinceRecorded = recordedHere && d->uidNext > d->uidBaseline;
    d->recordedUidValidity = d->recordedUidNext = 0;
    d->recordedValidityMayChange = false;
    d->lastUidWanted = false;
    // Where the mailbox's next UID is known, the messages there now lie below the baseline when
    // it is at least that UID, and the messages to come lie above it when it is at most that.
    const int count = qMax(d->messageCount, 0);
    const bool nextKnown = d->uidNext != 0;
    if (d->uidBaseline <= 1) {
        d->firstNewMessage = 1;
    } else if (nextKnown) {
        d->oldMessages = d->uidBaseline >= d->uidNext ? count : 0;
        d->firstNewMessage = d->uidBaseline <= d->uidNext ? count + 1 : INT_MAX;
    }
    co_return true;
}

QCoro::Task<bool> CImapSession::Noop() {
    co_return co_await SendCommand(ImapCommand("NOOP"));
}

bool CImapSession::CanSkipSearches() const {
    return d->selected && d->UsesCondstore() && d->highestModSeq && !d->mailboxChanged;
}

QCoro::Task<CheckResult> CImapSession::UpdateMailboxState(bool withNoop) {
    CheckResult result;
    if (!withNoop && CanSkipSearches()) {
        result.NewCount = d->newMessages.CountMembers();
        result.DeletedCount = d->lastDeletedCount;
        result.UnseenCount = d->lastUnseenCount;
        result.TotalCount = std::exchange(d->reportedTotal, -1);
        co_return result;
    }
    // What the server reports from here on is news for the next check.
    d->mailboxChanged = false;
    d->newestLearntNew = 0;
    const bool esearch = d->UsesEsearch();
    // The searches name no message numbers, so no reply to the NOOP can change them.
    const bool countsAhead = withNoop && esearch;
    QList<ImapCommand> commands;
    if (withNoop)
        commands.append(ImapCommand("NOOP"));
    commands.append(NewMailSearch(d->uidBaseline, d->explicitUidRange));
    if (countsAhead)
        commands += CountSearches(esearch);
    const QList<QByteArray> tags = SendTogether(commands);
    if (tags.isEmpty()) {
        NoteLoss();
        co_return LostCheck();
    }
    bool replied = true;
    if (withNoop) {
        // What the IDLE reported up to its completion, the searches see.
        replied = co_await FinishEndedIdle();
        d->mailboxChanged = false;
        if (replied)
            replied = co_await AwaitReply(tags.first());
    }
    if (replied)
        replied = co_await AwaitReply(tags[withNoop ? 1 : 0]);
    // Dovecot may run a search sent with a NOOP ahead of the NOOP's sync: what that sync
    // reported, the search may have missed.
    const bool missed = withNoop && d->mailboxChanged;
    // Read before the replies that follow, which may renumber the messages.
    const QList<unsigned> found = d->SearchResults(d->replyLines);
    std::optional<MailboxCounts> counts;
    if (replied && countsAhead) {
        counts = co_await ReadCounts(tags.mid(2), esearch);
        replied = counts.has_value();
    }
    if (!replied) {
        NoteLoss();
        co_return LostCheck();
    }
    if (missed)
        co_return co_await UpdateMailboxState(false);

    const std::optional<bool> arrived = co_await TakeNewMessages(found);
    if (!arrived)
        co_return LostCheck();
    result.NewMail = *arrived ? 1 : 0;
    result.NewCount = d->newMessages.CountMembers();
    if (!countsAhead) {
        const QList<QByteArray> countTags = SendTogether(CountSearches(esearch));
        if (countTags.isEmpty())
            NoteLoss();
        else
            counts = co_await ReadCounts(countTags, esearch);
        if (!counts)
            co_return LostCheck();
    }
    // The unseen messages the plain search lists show what the search for new mail missed.
    if (!esearch) {
        const std::optional<bool> missedArrived =
            co_await TakeMissedNewMessages(counts->unseenNumbers);
        if (!missedArrived)
            co_return LostCheck();
        result.NewMail = result.NewMail || *missedArrived ? 1 : 0;
        result.NewCount = d->newMessages.CountMembers();
    }
    result.DeletedCount = d->lastDeletedCount = counts->deleted;
    result.UnseenCount = d->lastUnseenCount = counts->unseen;
    result.TotalCount = std::exchange(d->reportedTotal, -1);
    co_return result;
}

QCoro::Task<std::optional<CImapSession::MailboxCounts>>
CImapSession::ReadCounts(QList<QByteArray> tags, bool esearch) {
    bool replied = co_await AwaitReply(tags[0]);
    const int deleted = CountIn(tags[0], esearch);
    if (replied && esearch)
        replied = co_await AwaitReply(tags[1]);
    else if (replied)
        replied = co_await SendCommand(CountSearch(esearch, "UNSEEN", "UNSEEN"));
    if (!replied)
        co_return std::nullopt;
    MailboxCounts counts{deleted, CountIn(d->LastTag(), esearch), {}};
    if (!esearch)
        counts.unseenNumbers = d->SearchResults(d->replyLines);
    co_return counts;
}

QCoro::Task<std::optional<bool>> CImapSession::TakeMissedNewMessages(QList<unsigned> unseen) {
    // UIDs grow with the numbers: the newest unseen message is new when any unseen one is, and
    // then the search for new mail must have found it. It is shown new by a UID learnt in this
    // check, or where the SELECT showed mail arrived since the UID values recorded, by where it
    // stands against the baseline (its UID is asked when that is in doubt).
    if (unseen.isEmpty() || d->explicitUidRange)
        co_return false;
    const unsigned newest = unseen.last();
    if (d->newMessages.Contains(newest))
        co_return false;
    bool shownNew = d->newestLearntNew >= newest;
    if (!shownNew && d->arrivedSinceRecorded) {
        if (newest > unsigned(d->oldMessages) && int(newest) < d->firstNewMessage) {
            const QList<unsigned> asked(1, newest);
            const auto uids = co_await FetchUids(asked);
            if (!uids)
                co_return std::nullopt;
            LearnUid(newest, uids->value(newest, 0));
        }
        shownNew = int(newest) >= d->firstNewMessage;
    }
    if (!shownNew)
        co_return false;
    // A UID learnt in this check shows it new, and the search missed it: this server finds
    // nothing in "n:*" (GNU Mailutils' imap4d). Asked with the largest UID in its place, as
    // from now on on this connection, it tells the new messages.
    d->explicitUidRange = true;
    if (!co_await SendCommand(NewMailSearch(d->uidBaseline, true)))
        co_return std::nullopt;
    const auto missed = co_await VerifiedNewNumbers(d->SearchResults(d->replyLines));
    if (!missed)
        co_return std::nullopt;
    bool arrived = false;
    for (unsigned n : *missed) {
        d->newMessages.Add(n);
        arrived = d->reportedMessages.Add(n) == 2 || arrived;
    }
    co_return arrived;
}

QCoro::Task<std::optional<bool>> CImapSession::TakeNewMessages(QList<unsigned> found) {
    const auto numbers = co_await VerifiedNewNumbers(std::move(found));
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
CImapSession::VerifiedNewNumbers(QList<unsigned> numbers) {
    // A UID range n:* always holds the mailbox's last message, even when its UID is below n, and
    // a careless server may list other messages below n too. Since UIDs grow with the numbers,
    // the first FETCH asks the lowest number in doubt, which in the first case is the only one,
    // and every later one halves the numbers still in doubt. Every UID a FETCH tells, the last
    // message's included, is taken in.
    const bool wantLast = d->lastUidWanted && d->messageCount > 0;
    const unsigned last = unsigned(qMax(d->messageCount, 0));
    QList<unsigned> doubtful = InDoubt(numbers);
    QList<unsigned> wanted;
    if (!doubtful.isEmpty())
        wanted.append(doubtful.first());
    // Messages arrived: the last one's UID keeps UidNext current.
    if (wantLast) {
        wanted.append(last);
        d->lastUidWanted = false; // an EXISTS during the FETCH asks again
    }
    for (int round = 0; !wanted.isEmpty(); ++round) {
        const auto uids = co_await FetchUids(wanted);
        if (!uids)
            co_return std::nullopt;
        if (round == 0 && wantLast && !uids->contains(last))
            d->lastUidWanted = true;
        for (unsigned n : wanted) {
            // A number in doubt whose UID the server does not tell is not taken for new mail.
            const quint32 uid = uids->value(n, 0);
            if (uid != 0 || std::binary_search(doubtful.begin(), doubtful.end(), n))
                LearnUid(n, uid);
        }
        doubtful = InDoubt(numbers);
        wanted.clear();
        // A server whose UIDs do not grow with the numbers could keep this going.
        if (round == maxUidRounds)
            numbers.remove(0, doubtful.size());
        else if (!doubtful.isEmpty())
            wanted.append(doubtful[doubtful.size() / 2]);
    }
    co_return numbers;
}

QList<unsigned> CImapSession::InDoubt(QList<unsigned>& numbers) const {
    numbers.erase(numbers.begin(),
                  std::upper_bound(numbers.begin(), numbers.end(), unsigned(d->oldMessages)));
    const auto known =
        std::lower_bound(numbers.begin(), numbers.end(), unsigned(d->firstNewMessage));
    return QList<unsigned>(numbers.begin(), known);
}

void CImapSession::LearnUid(unsigned number, quint32 uid) {
    const int n = int(number);
    if (uid != 0 && uid >= d->uidBaseline) {
        d->newestLearntNew = qMax(d->newestLearntNew, number);
        d->firstNewMessage = qMin(d->firstNewMessage, n);
        d->oldMessages = qMin(d->oldMessages, n - 1);
    } else {
        d->oldMessages = qMax(d->oldMessages, n);
        // What was taken for above the baseline was wrong: nothing above is known any more.
        if (d->firstNewMessage <= n)
            d->firstNewMessage = INT_MAX;
    }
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

QCoro::Task<NewestHeaders> CImapSession::FetchNewestHeaders(int count) {
    const auto turn = co_await d->TakeTurn(this);
    NewestHeaders result;
    if (!IsAuthenticated() || !d->selected || count <= 0)
        co_return result;
    QList<unsigned> pending;
    for (unsigned n : d->newMessages.Members()) {
        if (!d->acknowledgedMessages.Contains(n))
            pending.append(n);
    }
    const QList<unsigned> newest(pending.rbegin(), pending.rbegin() + qMin(count, pending.size()));
    if (newest.isEmpty())
        co_return result;
    ImapCommand fetch("FETCH");
    fetch.Atom(SequenceSet(newest)).Atom("(UID BODY.PEEK[HEADER.FIELDS (FROM SUBJECT)])");
    // A refusal or a lost connection leaves the headers out; the counts are the check's.
    if (co_await SendCommand(fetch) && d->status == StatusOk)
        result.messages = SummariesOf(newest);
    result.moreCount = int(pending.size() - result.messages.size());
    co_return result;
}

QList<MessageSummary> CImapSession::SummariesOf(const QList<unsigned>& numbers) const {
    QHash<unsigned, QByteArray> headers;
    for (const ImapResponseLine& line : d->replyLines) {
        const auto data = ImapResponse::FetchData(line.text);
        const auto header = ImapResponse::FetchBodySection(line);
        if (data && header && !headers.contains(data->number))
            headers.insert(data->number, *header);
    }
    QList<MessageSummary> summaries;
    qsizetype budget = ImapLimits::Current().maxHeaderBytes;
    for (unsigned n : numbers) {
        const auto header = headers.constFind(n);
        if (header == headers.cend() || header->size() > budget)
            continue;
        budget -= header->size();
        summaries.append(MailHeaders::Summarize(*header));
    }
    return summaries;
}

int CImapSession::CountIn(const QByteArray& tag, bool esearch) const {
    if (esearch)
        return d->EsearchCount(d->replyLines, tag);
    return int(d->SearchResults(d->replyLines).size());
}

void CImapSession::SetUidBaseline(quint32 uidValidity, quint32 uidNext) {
    d->recordedUidValidity = uidValidity;
    d->recordedUidNext = uidNext;
    d->recordedValidityMayChange = false;
}

quint32 CImapSession::UidBaseline() const {
    return d->uidBaseline;
}

quint32 CImapSession::UidValidity() const {
    // Not to be recorded when it may not last: what was recorded stands.
    return d->ValidityMayNotLast() ? 0 : d->uidValidity;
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
