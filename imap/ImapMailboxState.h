#pragma once

#include "imap/ImapResponse.h"
#include "imap/MessageNumberSet.h"

#include <QList>

#include <climits>
#include <optional>

// The selected mailbox as the server's responses tell it, and the message numbers a session
// holds about it. However the responses lie, no set holds a number above the message count,
// and each response costs its own length and a logarithmic factor.
struct ImapMailboxState {
    MessageNumberSet acknowledgedMessages;
    MessageNumberSet newMessages;
    // Every number the search for new mail has reported on this connection, renumbered by
    // expunges like the other sets but never emptied: a number reported again after the user
    // read and unread its message is no arrival.
    MessageNumberSet reportedMessages;
    quint32 uidValidity = 0;    // 0: not reported
    quint32 uidNext = 0;        // [UIDNEXT] or the highest UID seen + 1; 0: not known
    quint32 uidBaseline = 0;    // messages from this UID on are new; fixed by SELECT
    int messageCount = -1;      // EXISTS less the EXPUNGEs since; -1 before any EXISTS
    int reportedTotal = -1;     // the count the last EXISTS or EXPUNGE implies, for the next check
    bool lastUidWanted = false; // messages arrived since the highest UID was last learnt
    // UIDs grow with the message numbers, so the messages below the baseline are the first ones:
    // messages 1 to oldMessages are known to be below it, and messages from firstNewMessage on
    // (INT_MAX: none known) at or above it. Expunges renumber both.
    int oldMessages = 0;
    int firstNewMessage = INT_MAX;
    std::optional<quint64> highestModSeq;
    // Something the searches would see differently may have happened since they last ran.
    bool mailboxChanged = true;
    quint64 mailboxReports = 0; // EXISTS, EXPUNGE, RECENT and FETCH responses handled

    // Takes in what a response says about the mailbox; other responses change nothing.
    void Apply(const ImapResponseLine& response);
    void Exists(quint32 count);
    void Expunge(quint32 number);
    void Fetch(const ImapFetchData& fetch);
    void ResponseCode(const ImapResponseCode& code);

    // The message numbers the "* SEARCH" responses among `lines` list, ascending, each once;
    // numbers outside 1..messageCount name no message and are left out.
    QList<unsigned> SearchResults(const QList<ImapResponseLine>& lines) const;
    // The COUNT the "* ESEARCH" responses among `lines` give for the command tagged `tag`; no
    // more than the mailbox holds.
    int EsearchCount(const QList<ImapResponseLine>& lines, const QByteArray& tag) const;
};
