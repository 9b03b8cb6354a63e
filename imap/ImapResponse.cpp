/*
 * Reads the server's response lines into typed values without changing any session state. Lines
 * are first split at spaces into tokens; where lists, quoted strings or bracketed sections can
 * occur, Elements cuts the rest into whole elements that are then read by position or as name and
 * value pairs. Literals are not in the text: a marker such as "{12}" stands there, and the bytes
 * are looked up in the line's own list. A line that does not have the expected shape gives no
 * value, so callers can try one reader after another.
 */
#include "imap/ImapResponse.h"

#include <QString>

#include <algorithm>

namespace {

// The token after the first one and the position just past it.
QByteArrayView SecondToken(QByteArrayView text, qsizetype* after = nullptr) {
    // `after` ends up on the space behind the token, or at the end of the text: "* OK done" gives
    // "OK" and 4. It never exceeds the size, so callers can slice from it.
    const qsizetype space = text.indexOf(' ');
    if (space < 0) {
        if (after)
            *after = text.size();
        return {};
    }
    qsizetype end = text.indexOf(' ', space + 1);
    if (end < 0)
        end = text.size();
    if (after)
        *after = end;
    return text.sliced(space + 1, end - space - 1);
}

// For keywords, which IMAP lets a server write in either case. Tags are compared exactly instead.
bool Equals(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Ten digits at most cannot overflow the 64-bit conversion, and the last check keeps the value
// within 32 bits: 4294967295 passes, 4294967296 does not. Callers rely on this when they narrow to
// quint32.
bool IsNumber(QByteArrayView token) {
    if (token.isEmpty() || token.size() > 10)
        return false;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
    }
    return token.toULongLong() <= 0xffffffffull;
}

// For values wider than 32 bits, such as mod-sequences. Any 19 digits fit into 64 bits, so the
// conversion cannot overflow; 20 digits are refused even where they would fit.
std::optional<quint64> ToNumber(QByteArrayView token) {
    if (token.isEmpty() || token.size() > 19)
        return std::nullopt;
    for (char c : token) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return token.toULongLong();
}

// Where the element that starts at `from` ends: a quoted string or a parenthesised list as a
// whole, or an atom, which may hold a bracketed section with spaces ("BODY[HEADER (TO)]").
qsizetype ElementEnd(QByteArrayView text, qsizetype from) {
    // `from` must lie inside the text. Brackets and parentheses share one depth count, and a space
    // ends an atom only at depth 0: in "BODY[HEADER (TO)] x" the depth goes 1, 2, 1, 0 and the
    // element ends at the space before "x".
    const char first = text[from];
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Skips the escaped character, so that \" does not close the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            if (!quoted && first == '"' && depth == 0)
                return i + 1;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            // A closing mark at depth 0 belongs to an enclosing list, so the element ends before
            // it.
            if (depth == 0)
                return i;
            if (--depth == 0 && first == '(')
                return i + 1;
        } else if (c == ' ' && depth == 0) {
            return i;
        }
    }
    // An element left open, such as a list without its ")", takes the rest of the text.
    return text.size();
}

// The space-separated elements of `text` up to the first unmatched ")".
QList<QByteArrayView> Elements(QByteArrayView text) {
    QList<QByteArrayView> elements;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (text[i] == ')')
            break;
        // ElementEnd returns `i` itself when the element starts with a stray "]". Taking at least
        // one character keeps the loop moving.
        const qsizetype end = qMax(ElementEnd(text, i), i + 1);
        elements.append(text.sliced(i, end - i));
        i = end;
    }
    return elements;
}

// Only the outer pair is removed; an element without one comes back unchanged, so "(917)" and
// "917" read alike.
QByteArrayView Unparenthesised(QByteArrayView element) {
    if (element.size() >= 2 && element.front() == '(' && element.back() == ')')
        return element.sliced(1, element.size() - 2).trimmed();
    return element;
}

QByteArrayView Unquoted(QByteArrayView element) {
    // The size check keeps a lone double quote from counting as both the opening and the closing
    // one.
    if (element.size() >= 2 && element.front() == '"' && element.back() == '"')
        return element.sliced(1, element.size() - 2);
    return element;
}

// n of a literal marker "{n}"; nothing for any other element.
std::optional<qsizetype> LiteralMarker(QByteArrayView element) {
    if (element.size() < 3 || element.front() != '{' || element.back() != '}')
        return std::nullopt;
    const auto n = ToNumber(element.sliced(1, element.size() - 2));
    if (!n)
        return std::nullopt;
    return qsizetype(*n);
}

QByteArray UnescapedQuoted(QByteArrayView element) {
    QByteArray bytes;
    const QByteArrayView inside = Unquoted(element);
    // A backslash is dropped and the character after it kept as it is; one at the very end has
    // nothing to escape and stays.
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (inside[i] == '\\' && i + 1 < inside.size())
            ++i;
        bytes.append(inside[i]);
    }
    return bytes;
}

// An astring element: an atom, a quoted string, or a literal marker standing for the line's
// literal of that index.
std::optional<QByteArray> AString(QByteArrayView element, const ImapResponseLine& line,
                                  qsizetype literalIndex) {
    if (element.isEmpty())
        return std::nullopt;
    if (const std::optional<qsizetype> length = LiteralMarker(element)) {
        // The literal must exist and be as long as its marker says, otherwise marker and bytes do
        // not belong together and no value is given.
        if (literalIndex >= line.literals.size() || line.literals[literalIndex].size() != *length)
            return std::nullopt;
        return line.literals[literalIndex];
    }
    if (element.front() == '"')
        return UnescapedQuoted(element);
    if (element.front() == '(' || element.front() == ')')
        return std::nullopt;
    return element.toByteArray();
}

// The elements after "* WORD" of an untagged response whose word is `word`.
std::optional<QList<QByteArrayView>> UntaggedElements(QByteArrayView text, QByteArrayView word) {
    // The text after the word is cut into elements, so for "* LIST () NIL box" they are "()",
    // "NIL" and "box".
    if (ImapResponse::FirstToken(text) != "*" || !Equals(SecondToken(text), word))
        return std::nullopt;
    qsizetype after = 0;
    SecondToken(text, &after);
    return Elements(text.sliced(after));
}

} // namespace

bool ImapListData::HasAttribute(QByteArrayView attribute) const {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const QByteArray& a) { return Equals(a, attribute); });
}

namespace ImapResponse {

QByteArrayView FirstToken(QByteArrayView text) {
    const qsizetype space = text.indexOf(' ');
    return space < 0 ? text : text.first(space);
}

bool IsUntagged(QByteArrayView text) {
    return FirstToken(text) == "*";
}

bool IsContinuation(QByteArrayView text) {
    return FirstToken(text) == "+";
}

// An empty text has an empty first token, which would match an empty tag; such a tag therefore
// completes nothing.
bool IsCompletionOf(QByteArrayView text, QByteArrayView tag) {
    return !tag.isEmpty() && FirstToken(text) == tag;
}

// Looks at the second token whatever the first is, so tagged completions and untagged lines are
// both read. Anything else, PREAUTH included, is StatusOther.
ImapStatus StatusOf(QByteArrayView text) {
    const QByteArrayView word = SecondToken(text);
    if (Equals(word, "OK"))
        return StatusOk;
    if (Equals(word, "NO"))
        return StatusNo;
    if (Equals(word, "BAD"))
        return StatusBad;
    if (Equals(word, "BYE"))
        return StatusBye;
    return StatusOther;
}

bool IsBye(QByteArrayView text) {
    return IsUntagged(text) && StatusOf(text) == StatusBye;
}

bool IsPreauth(QByteArrayView text) {
    return IsUntagged(text) && Equals(SecondToken(text), "PREAUTH");
}

// An untagged OK with a response code carries news of its own, so only one without counts: "* OK
// Still here" does, "* OK [UIDNEXT 5] Next" does not.
bool IsKeepAlive(QByteArrayView text) {
    qsizetype after = 0;
    const QByteArrayView status = SecondToken(text, &after);
    return IsUntagged(text) && Equals(status, "OK") && !text.sliced(after).startsWith(" [");
}

// For "* 23 EXISTS" and the keyword EXISTS this gives 23. The keyword must be the whole third
// token, so a longer word that merely starts with it does not match.
std::optional<quint32> NumberedResponse(QByteArrayView text, QByteArrayView keyword) {
    if (!IsUntagged(text))
        return std::nullopt;
    qsizetype after = 0;
    const QByteArrayView number = SecondToken(text, &after);
    if (!IsNumber(number))
        return std::nullopt;
    QByteArrayView rest = text.sliced(after);
    if (!rest.startsWith(' '))
        return std::nullopt;
    rest = FirstToken(rest.sliced(1));
    if (!Equals(rest, keyword))
        return std::nullopt;
    return quint32(number.toULongLong());
}

std::optional<ImapFetchData> FetchData(QByteArrayView text) {
    const auto number = NumberedResponse(text, "FETCH");
    if (!number)
        return std::nullopt;
    ImapFetchData data;
    data.number = *number;
    const qsizetype open = text.indexOf('(');
    // The message number alone is still a valid result, with no UID, mod-sequence or flags set.
    if (open < 0)
        return data;
    // Starting behind the "(" leaves its ")" unmatched, which is where Elements stops. "(UID 40
    // FLAGS (\Seen))" gives four elements, read as two pairs.
    const QList<QByteArrayView> items = Elements(text.sliced(open + 1));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QByteArrayView name = items[i];
        const QByteArrayView value = items[i + 1];
        if (Equals(name, "UID") && IsNumber(value))
            data.uid = quint32(value.toULongLong());
        else if (Equals(name, "MODSEQ"))
            data.modSeq = ToNumber(Unparenthesised(value));
        else if (Equals(name, "FLAGS"))
            data.hasFlags = true;
    }
    return data;
}

// Returns the bytes of the first BODY[...] item, whether sent as a literal or quoted. No value
// means there is no such item or its literal does not fit.
std::optional<QByteArray> FetchBodySection(const ImapResponseLine& line) {
    const QByteArrayView text = line.text;
    if (!NumberedResponse(text, "FETCH"))
        return std::nullopt;
    const qsizetype open = text.indexOf('(');
    if (open < 0)
        return std::nullopt;
    const QList<QByteArrayView> items = Elements(text.sliced(open + 1));
    qsizetype literalIndex = 0; // the literals of the items before, in order
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QByteArrayView value = items[i + 1];
        const std::optional<qsizetype> length = LiteralMarker(value);
        // Only the start of the name is compared, because the section inside the brackets differs
        // from request to request. The size is checked first, as first(5) needs five characters.
        if (items[i].size() >= 5 && Equals(items[i].first(5), "BODY[")) {
            if (length) {
                if (literalIndex >= line.literals.size())
                    return std::nullopt;
                const QByteArray& literal = line.literals[literalIndex];
                if (literal.size() != *length)
                    return std::nullopt;
                return literal;
            }
            if (value.startsWith('"'))
                return UnescapedQuoted(value);
            // NIL or another bare atom means the section is there but has no content, which
            // differs from no value.
            return QByteArray();
        }
        if (length)
            ++literalIndex;
    }
    return std::nullopt;
}

// Reads lines such as "* ESEARCH (TAG "a5") UID COUNT 7". A correlator naming another tag gives no
// value; a line without a correlator is accepted for any tag.
std::optional<quint32> EsearchCount(QByteArrayView text, QByteArrayView tag) {
    if (!IsUntagged(text) || !Equals(SecondToken(text), "ESEARCH"))
        return std::nullopt;
    qsizetype after = 0;
    SecondToken(text, &after);
    QList<QByteArrayView> elements = Elements(text.sliced(after));
    if (!elements.isEmpty() && elements.front().startsWith('(')) {
        const QList<QByteArrayView> correlator = Elements(Unparenthesised(elements.front()));
        if (correlator.size() != 2 || !Equals(correlator[0], "TAG") ||
            Unquoted(correlator[1]) != tag)
            return std::nullopt;
        elements.removeFirst();
    }
    // UID stands alone, without a value. Left in, it would shift the pairs by one and COUNT would
    // be taken for a value.
    if (!elements.isEmpty() && Equals(elements.front(), "UID"))
        elements.removeFirst();
    for (qsizetype i = 0; i + 1 < elements.size(); i += 2) {
        if (Equals(elements[i], "COUNT") && IsNumber(elements[i + 1]))
            return quint32(elements[i + 1].toULongLong());
    }
    // The line answers the search but has no usable COUNT, which is reported as 0 and not as no
    // value.
    return 0;
}

// Expects the mailbox and then a parenthesised list: "* STATUS box (MESSAGES 3 UNSEEN 1)" sets
// messages to 3 and unseen to 1. The fields of items that are not sent stay as they were
// constructed.
std::optional<ImapStatusData> StatusData(const ImapResponseLine& line) {
    const auto elements = UntaggedElements(line.text, "STATUS");
    if (!elements || elements->size() < 2 || !elements->at(1).startsWith('('))
        return std::nullopt;
    const std::optional<QByteArray> mailbox = AString(elements->at(0), line, 0);
    if (!mailbox)
        return std::nullopt;
    ImapStatusData data;
    data.mailbox = *mailbox;
    const QList<QByteArrayView> items = Elements(Unparenthesised(elements->at(1)));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        // A value that is no 32-bit number costs only its own pair; the loop still steps by two
        // and reads the others.
        if (!IsNumber(items[i + 1]))
            continue;
        const quint32 value = quint32(items[i + 1].toULongLong());
        if (Equals(items[i], "MESSAGES"))
            data.messages = value;
        else if (Equals(items[i], "UIDNEXT"))
            data.uidNext = value;
        else if (Equals(items[i], "UIDVALIDITY"))
            data.uidValidity = value;
        else if (Equals(items[i], "UNSEEN"))
            data.unseen = value;
    }
    return data;
}

// Takes three elements: attributes, delimiter and mailbox. The mailbox stays in the server's
// bytes, still in whatever encoding the name was sent.
std::optional<ImapListData> ListData(const ImapResponseLine& line) {
    const auto elements = UntaggedElements(line.text, "LIST");
    if (!elements || elements->size() < 3 || !elements->at(0).startsWith('('))
        return std::nullopt;
    ImapListData data;
    for (const QByteArrayView attribute : Elements(Unparenthesised(elements->at(0))))
        data.attributes.append(attribute.toByteArray());
    // NIL means the server has no hierarchy delimiter and is stored as 0. Otherwise it must be one
    // quoted character once unescaped: a backslash arrives as "\\" and counts as one.
    const QByteArrayView delimiter = elements->at(1);
    if (Equals(delimiter, "NIL"))
        data.delimiter = 0;
    else if (const QByteArray quoted = UnescapedQuoted(delimiter);
             delimiter.startsWith('"') && quoted.size() == 1)
        data.delimiter = quoted.front();
    else
        return std::nullopt;
    const std::optional<QByteArray> mailbox = AString(elements->at(2), line, 0);
    if (!mailbox)
        return std::nullopt;
    data.mailbox = *mailbox;
    return data;
}

// For "* OK [UIDVALIDITY 77] Ok" `after` is 4, the bracket is at 5, the name is UIDVALIDITY and
// the arguments are "77". Tagged lines work the same way.
std::optional<ImapResponseCode> ResponseCode(QByteArrayView text) {
    qsizetype after = 0;
    SecondToken(text, &after);
    if (after + 1 >= text.size() || text[after] != ' ' || text[after + 1] != '[')
        return std::nullopt;
    const qsizetype open = after + 1;
    const qsizetype close = text.indexOf(']', open);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView inside = text.sliced(open + 1, close - open - 1);
    const QByteArrayView name = FirstToken(inside);
    ImapResponseCode code;
    // Upper case lets callers compare the name with plain ==.
    code.name = name.toByteArray().toUpper();
    if (name.size() < inside.size())
        code.arguments = inside.sliced(name.size() + 1).toByteArray();
    return code;
}

std::optional<QSet<QByteArray>> Capabilities(const ImapResponseLine& line) {
    QByteArrayView list;
    if (IsUntagged(line.text) && Equals(SecondToken(line.text), "CAPABILITY")) {
        qsizetype after = 0;
        SecondToken(line.text, &after);
        list = QByteArrayView(line.text).sliced(after);
    } else if (const auto code = ResponseCode(line.text); code && code->name == "CAPABILITY") {
        // The rebuilt line is untagged and starts with CAPABILITY, so the inner call takes the
        // first branch and goes no deeper.
        return Capabilities(ImapResponseLine{"* CAPABILITY " + code->arguments, {}});
    } else {
        return std::nullopt;
    }
    QSet<QByteArray> capabilities;
    for (const QByteArray& word : list.toByteArray().split(' ')) {
        // The list starts with the space behind the keyword, so splitting gives at least one empty
        // word to skip.
        if (!word.isEmpty())
            capabilities.insert(word.toUpper());
    }
    return capabilities;
}

QString HumanText(QByteArrayView text) {
    qsizetype after = 0;
    SecondToken(text, &after);
    // `after` may already be the end of the text, when nothing follows the status word; the
    // minimum keeps the slice in range.
    QByteArrayView rest = text.sliced(qMin(after + 1, text.size()));
    if (rest.startsWith('[')) {
        const qsizetype close = rest.indexOf(']');
        // A code that is never closed leaves no text to show. "a3 NO [ALERT] Try later" gives "Try
        // later".
        rest = close < 0 ? QByteArrayView() : rest.sliced(close + 1).trimmed();
    }
    // Cutting after decoding counts UTF-16 units, so a multi-byte UTF-8 sequence is not split in
    // its bytes.
    return QString::fromUtf8(rest).left(200);
}

} // namespace ImapResponse
