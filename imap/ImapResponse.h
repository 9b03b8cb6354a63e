#pragma once

#include "imap/ImapStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>

#include <optional>

// One server response as it came off the wire: the text without its line end, in which each
// literal stands as its "{n}" marker, and the literals' bytes apart, so that no literal byte is
// ever read as protocol text.
struct ImapResponseLine {
    QByteArray text;
    QList<QByteArray> literals;
};

// A bracketed response code such as [UIDNEXT 42] or [CAPABILITY IMAP4rev1 STARTTLS].
struct ImapResponseCode {
    QByteArray name; // upper case
    QByteArray arguments;
};

// The items of a "* n FETCH (...)" response that tell what changed in a mailbox.
struct ImapFetchData {
    quint32 number = 0; // message sequence number
    std::optional<quint32> uid;
    std::optional<quint64> modSeq;
    bool hasFlags = false;
};

// The items of a "* STATUS mailbox (...)" response; those the server left out stay unset.
struct ImapStatusData {
    QByteArray mailbox; // as the server wrote it: modified UTF-7
    std::optional<quint32> messages;
    std::optional<quint32> uidNext;
    std::optional<quint32> uidValidity;
    std::optional<quint32> unseen;
};

// A "* LIST (attributes) delimiter mailbox" response.
struct ImapListData {
    QList<QByteArray> attributes; // as written (\Noselect, \Junk); compare without case
    char delimiter = 0;           // the hierarchy delimiter; 0 for NIL, a flat name space
    QByteArray mailbox;           // as the server wrote it: modified UTF-7
    bool HasAttribute(QByteArrayView attribute) const;
};

namespace ImapResponse {

// The text up to the first space (the whole text when there is none).
QByteArrayView FirstToken(QByteArrayView text);

bool IsUntagged(QByteArrayView text);     // "* ..."
bool IsContinuation(QByteArrayView text); // "+ ..." or a bare "+"
// The tagged completion of the command tagged `tag`: its first token is the tag itself.
bool IsCompletionOf(QByteArrayView text, QByteArrayView tag);

// The status word after the first token: OK, NO, BAD, BYE, or anything else.
ImapStatus StatusOf(QByteArrayView text);
// "* BYE ..."
bool IsBye(QByteArrayView text);
// "* PREAUTH ..."
bool IsPreauth(QByteArrayView text);
// "* OK text" without a response code: a server's sign of life, which tells nothing.
bool IsKeepAlive(QByteArrayView text);

// n of "* n KEYWORD", e.g. EXISTS or EXPUNGE; nothing for any other response.
std::optional<quint32> NumberedResponse(QByteArrayView text, QByteArrayView keyword);

// Calls `found` with each message number of a "* SEARCH ..." response and returns true; returns
// false for every other response. Parenthesised additions such as (MODSEQ 5) are skipped.
template <typename Found> bool ForEachSearchNumber(QByteArrayView text, Found&& found);

// The data of a "* n FETCH (...)" response; nothing for any other response.
std::optional<ImapFetchData> FetchData(QByteArrayView text);

// The value of the BODY[...] item of a "* n FETCH (...)" response: the bytes of its literal or
// quoted string, empty for NIL. Nothing when the response holds no such item or its literal was
// dropped for its length.
std::optional<QByteArray> FetchBodySection(const ImapResponseLine& line);

// The COUNT of a "* ESEARCH" response that answers the command tagged `tag`, 0 when it holds no
// COUNT; nothing for any other response, an ESEARCH correlated to another tag included.
std::optional<quint32> EsearchCount(QByteArrayView text, QByteArrayView tag);

// The data of a "* STATUS ..." or "* LIST ..." response; nothing for any other response. The
// mailbox may come as an atom, a quoted string or a literal.
std::optional<ImapStatusData> StatusData(const ImapResponseLine& line);
std::optional<ImapListData> ListData(const ImapResponseLine& line);

// The response code of a status response ("* OK [...]", "a1 OK [...]"), if it carries one.
std::optional<ImapResponseCode> ResponseCode(QByteArrayView text);

// The capabilities listed by "* CAPABILITY ..." or a [CAPABILITY ...] code, upper case.
std::optional<QSet<QByteArray>> Capabilities(const ImapResponseLine& line);

// The human-readable text of a status response, for messages to the user.
QString HumanText(QByteArrayView text);

} // namespace ImapResponse

template <typename Found>
bool ImapResponse::ForEachSearchNumber(QByteArrayView text, Found&& found) {
    constexpr QByteArrayView prefix = "* SEARCH";
    if (text.size() < prefix.size() ||
        text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
        return false;
    if (text.size() > prefix.size() && text[prefix.size()] != ' ')
        return false;
    qsizetype i = prefix.size();
    const qsizetype end = text.size();
    int depth = 0;
    while (i < end) {
        const char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (depth == 0 && c >= '0' && c <= '9' && text[i - 1] == ' ') {
            quint64 n = 0;
            qsizetype j = i;
            for (; j < end && text[j] >= '0' && text[j] <= '9'; ++j) {
                if (n <= 0xffffffffull)
                    n = n * 10 + unsigned(text[j] - '0');
            }
            if (j == end || text[j] == ' ')
                found(n);
            i = j;
            continue;
        }
        ++i;
    }
    return true;
}
