#include "imap/ImapMailboxState.h"

#include "imap/ImapLimits.h"

#include <algorithm>

void ImapMailboxState::Apply(const ImapResponseLine& response) {
    const QByteArray& text = response.text;
    if (const auto exists = ImapResponse::NumberedResponse(text, "EXISTS")) {
        ++mailboxReports;
        Exists(*exists);
    } else if (const auto expunged = ImapResponse::NumberedResponse(text, "EXPUNGE")) {
        ++mailboxReports;
        Expunge(*expunged);
    } else if (const auto fetch = ImapResponse::FetchData(text)) {
        ++mailboxReports;
        Fetch(*fetch);
    } else if (ImapResponse::NumberedResponse(text, "RECENT")) {
        ++mailboxReports;
    } else if (const auto code = ImapResponse::ResponseCode(text)) {
        ResponseCode(*code);
    }
}

void ImapMailboxState::Exists(quint32 count) {
    const int total = int(qMin<quint32>(count, INT_MAX));
    reportedTotal = total;
    if (total == messageCount)
        return;
    if (messageCount >= 0 && total > messageCount)
        lastUidWanted = true;
    // A count that goes down without EXPUNGEs is not what the protocol allows: which message
    // each number stands for is lost. The numbers above the count go, and from here on only
    // messages above the highest UID known are new, as after a new connection.
    if (total < messageCount) {
        for (MessageNumberSet* set : {&newMessages, &acknowledgedMessages, &reportedMessages})
            set->Truncate(qsizetype(total) + 1);
        uidBaseline = qMax(uidBaseline, uidNext);
        oldMessages = 0;
        firstNewMessage = INT_MAX;
    }
    messageCount = total;
    mailboxChanged = true;
}

void ImapMailboxState::Expunge(quint32 number) {
    // Only a message that exists can go.
    if (number == 0 || messageCount < 0 || number > quint32(messageCount))
        return;
    newMessages.Remove(number);
    acknowledgedMessages.Remove(number);
    reportedMessages.Remove(number);
    if (int(number) <= oldMessages)
        --oldMessages;
    if (int(number) < firstNewMessage && firstNewMessage != INT_MAX)
        --firstNewMessage;
    // The server need not send EXISTS after an EXPUNGE: the count it implies is the total.
    reportedTotal = --messageCount;
    mailboxChanged = true;
}

void ImapMailboxState::Fetch(const ImapFetchData& fetch) {
    if (fetch.uid && *fetch.uid < UINT_MAX)
        uidNext = qMax(uidNext, *fetch.uid + 1);
    // Only flag changes and new mod-sequences tell of a change; a FETCH of UIDs the session
    // asked for itself does not.
    const bool newModSeq = fetch.modSeq && highestModSeq && *fetch.modSeq > *highestModSeq;
    if (newModSeq)
        highestModSeq = fetch.modSeq;
    if (fetch.hasFlags || newModSeq)
        mailboxChanged = true;
}

void ImapMailboxState::ResponseCode(const ImapResponseCode& code) {
    bool ok = false;
    const quint64 value = code.arguments.toULongLong(&ok);
    if (code.name == "NOMODSEQ") {
        highestModSeq.reset();
    } else if (ok && code.name == "HIGHESTMODSEQ") {
        if (highestModSeq != value)
            mailboxChanged = true;
        highestModSeq = value;
    } else if (!ok || value > UINT_MAX) {
        return;
    } else if (code.name == "UIDNEXT") {
        uidNext = qMax(uidNext, quint32(value));
    } else if (code.name == "UIDVALIDITY") {
        uidValidity = quint32(value);
    }
}

QList<unsigned> ImapMailboxState::SearchResults(const QList<ImapResponseLine>& lines) const {
    const quint64 highest = quint64(qMax(messageCount, 0));
    QList<unsigned> numbers;
    for (const ImapResponseLine& line : lines) {
        ImapResponse::ForEachSearchNumber(line.text, [&](quint64 n) {
            if (n > 0 && n <= highest && n <= ImapLimits::maxMessageNumber)
                numbers.append(unsigned(n));
        });
    }
    // Servers list the numbers in order; sorting is for those that do not.
    if (!std::is_sorted(numbers.begin(), numbers.end()))
        std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

int ImapMailboxState::EsearchCount(const QList<ImapResponseLine>& lines,
                                   const QByteArray& tag) const {
    int count = 0;
    for (const ImapResponseLine& line : lines) {
        if (const auto n = ImapResponse::EsearchCount(line.text, tag))
            count = int(qMin<quint32>(*n, INT_MAX));
    }
    return qBound(0, count, qMax(messageCount, 0));
}
