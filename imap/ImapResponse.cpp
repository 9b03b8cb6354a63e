#include "imap/ImapResponse.h"

#include <QString>

namespace {

// The token after the first one and the position just past it.
QByteArrayView SecondToken(QByteArrayView text, qsizetype* after = nullptr) {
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

bool Equals(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsNumber(QByteArrayView token) {
    if (token.isEmpty() || token.size() > 10)
        return false;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
    }
    return token.toULongLong() <= 0xffffffffull;
}

} // namespace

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

bool IsCompletionOf(QByteArrayView text, QByteArrayView tag) {
    return !tag.isEmpty() && FirstToken(text) == tag;
}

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
        return Capabilities(ImapResponseLine{"* CAPABILITY " + code->arguments, {}});
    } else {
        return std::nullopt;
    }
    QSet<QByteArray> capabilities;
    for (const QByteArray& word : list.toByteArray().split(' ')) {
        if (!word.isEmpty())
            capabilities.insert(word.toUpper());
    }
    return capabilities;
}

QString HumanText(QByteArrayView text) {
    qsizetype after = 0;
    SecondToken(text, &after);
    QByteArrayView rest = text.sliced(qMin(after + 1, text.size()));
    if (rest.startsWith('[')) {
        const qsizetype close = rest.indexOf(']');
        rest = close < 0 ? QByteArrayView() : rest.sliced(close + 1).trimmed();
    }
    return QString::fromUtf8(rest).left(200);
}

} // namespace ImapResponse
