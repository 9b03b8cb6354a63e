// The messages a user was told of, by UID: which they are, whether they are still unseen, and
// setting \Seen on them at the user's word.
#include "imap/ImapLogging.h"
#include "imap/ImapQuoting.h"
#include "imap/ImapSessionImpl.h"

#include <algorithm>

namespace {

// Whether the UIDs still name the messages they named in the mailbox: it is the one selected,
// and its UIDVALIDITY is theirs.
bool NamesTheSameMessages(const Conversation& conversation, const QString& mailbox,
                          const MessageUids& messages) {
    // Two sides that never got a UIDVALIDITY both hold 0 and would compare equal, so 0 is ruled
    // out as a match.
    return conversation.authenticated && conversation.selected &&
           conversation.selectedMailbox == mailbox && messages.uidValidity != 0 &&
           conversation.uidValidity == messages.uidValidity;
}

} // namespace

// Gathers the numbers in newMessages that are not acknowledged, asks for their UIDs and returns
// these with the UIDVALIDITY they belong to. No value means the session could not tell; a value
// with an empty list means nothing is pending.
QCoro::Task<std::optional<MessageUids>> CImapSession::FetchPendingUids() {
    const auto turn = co_await d->TakeTurn(this);
    if (!IsAuthenticated() || !d->selected)
        co_return std::nullopt;
    MessageUids pending{d->uidValidity, {}};
    QList<unsigned> numbers;
    for (unsigned n : d->newMessages.Members()) {
        if (!d->acknowledgedMessages.Contains(n))
            numbers.append(n);
    }
    if (numbers.isEmpty())
        co_return pending;
    const auto uids = co_await FetchUids(numbers);
    if (!uids)
        co_return std::nullopt;
    // A number without a UID in the answer is left out and does not fail the call: asked for 4, 5
    // and 6 and told of 4 and 6, it returns two UIDs.
    for (unsigned n : numbers) {
        if (const quint32 uid = uids->value(n, 0); uid != 0)
            pending.uids.append(uid);
    }
    std::sort(pending.uids.begin(), pending.uids.end());
    pending.uids.erase(std::unique(pending.uids.begin(), pending.uids.end()), pending.uids.end());
    co_return pending;
}

QCoro::Task<MarkSeenOutcome> CImapSession::MarkSeen(QString mailbox, MessageUids messages,
                                                    QString* serverText) {
    // StoreSeen takes no turn itself, so MarkSeen and SelectAndMarkSeen each take one first and
    // hold it in a local across the call.
    const auto turn = co_await d->TakeTurn(this);
    co_return co_await StoreSeen(mailbox, messages, serverText);
}

QCoro::Task<MarkSeenOutcome> CImapSession::SelectAndMarkSeen(QString mailbox, MessageUids messages,
                                                             QString* serverText) {
    const auto turn = co_await d->TakeTurn(this);
    if (!IsConnected())
        co_return MarkSeenOutcome::Disconnected;
    if (!d->authenticated)
        co_return MarkSeenOutcome::NotSelected;
    // A false result is reported as a lost connection; a mailbox the server would not open shows
    // in d->selected below.
    if (!co_await Select(mailbox))
        co_return MarkSeenOutcome::Disconnected;
    if (!d->selected) {
        if (serverText)
            *serverText = ImapResponse::HumanText(d->replyLines.last().text);
        co_return MarkSeenOutcome::Refused;
    }
    co_return co_await StoreSeen(mailbox, messages, serverText);
}

QCoro::Task<MarkSeenOutcome> CImapSession::StoreSeen(QString mailbox, MessageUids messages,
                                                     QString* serverText) {
    if (!IsConnected())
        co_return MarkSeenOutcome::Disconnected;
    if (!d->authenticated || !d->selected || d->selectedMailbox != mailbox)
        co_return MarkSeenOutcome::NotSelected;
    // Another mailbox is already ruled out above, so only the UIDVALIDITY can fail here. Under a
    // new one the same UIDs may name other messages, and the wrong mail would be marked.
    if (!NamesTheSameMessages(*d, mailbox, messages)) {
        qCInfo(lcImap).noquote() << d->LogName() << "nothing marked seen: UIDVALIDITY"
                                 << messages.uidValidity << "is now" << d->uidValidity;
        co_return MarkSeenOutcome::UidValidityChanged;
    }
    // With no UIDs SequenceSet gives empty text, and the STORE would go out without its message
    // set.
    if (messages.uids.isEmpty())
        co_return MarkSeenOutcome::Stored;
    ImapCommand store("UID");
    // "+FLAGS" adds \Seen and keeps the other flags; ".SILENT" asks the server not to send the new
    // flags back. UIDs 3, 4, 5 and 9 give "UID STORE 3:5,9 +FLAGS.SILENT (\Seen)".
    store.Atom("STORE").Atom(SequenceSet(messages.uids)).Atom("+FLAGS.SILENT (\\Seen)");
    if (!co_await SendCommand(store))
        co_return MarkSeenOutcome::Disconnected;
    if (d->status != StatusOk) {
        if (serverText)
            *serverText = ImapResponse::HumanText(d->replyLines.last().text);
        co_return MarkSeenOutcome::Refused;
    }
    qCInfo(lcImap).noquote() << d->LogName() << messages.uids.size() << "messages marked seen";
    co_return MarkSeenOutcome::Stored;
}

// No value means there is no answer to rely on; an empty list means the server named none of these
// UIDs as unseen.
QCoro::Task<std::optional<QList<quint32>>> CImapSession::UnseenAmong(QString mailbox,
                                                                     MessageUids messages) {
    const auto turn = co_await d->TakeTurn(this);
    if (!IsConnected() || !NamesTheSameMessages(*d, mailbox, messages))
        co_return std::nullopt;
    if (messages.uids.isEmpty())
        co_return QList<quint32>();
    ImapCommand search("UID");
    search.Atom("SEARCH UNSEEN UID").Atom(SequenceSet(messages.uids));
    // The binary search below needs ascending order, and SequenceSet sorts only its own copy.
    QList<quint32> asked = messages.uids;
    std::sort(asked.begin(), asked.end());
    if (!co_await SendCommand(search) || d->status != StatusOk)
        co_return std::nullopt;
    QList<quint32> unseen;
    for (const ImapResponseLine& line : d->replyLines) {
        ImapResponse::ForEachSearchNumber(line.text, [&](quint64 uid) {
            // Only what was asked about: a careless server may list others.
            if (std::binary_search(asked.cbegin(), asked.cend(), uid))
                unseen.append(quint32(uid));
        });
    }
    // Results may be spread over several lines, so order and uniqueness are made only once all are
    // read.
    std::sort(unseen.begin(), unseen.end());
    unseen.erase(std::unique(unseen.begin(), unseen.end()), unseen.end());
    co_return unseen;
}
