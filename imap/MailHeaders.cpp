#include "imap/MailHeaders.h"

#include "imap/Charsets.h"

#include <QByteArray>
#include <QCoreApplication>

namespace {

// A charset name longer than this is taken for garbage, not looked up.
constexpr qsizetype maxCharsetLength = 64;

struct EncodedWord {
    qsizetype end = 0; // just past its "?="
    QByteArray charset;
    QByteArray bytes; // the decoded bytes, still in the charset
};

bool IsWhiteSpace(QByteArrayView bytes) {
    for (char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

bool HasWhiteSpace(QByteArrayView bytes) {
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray DecodeQ(QByteArrayView text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int high = c == '=' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(c == '_' ? ' ' : c); // a stray "=" stands for itself
        }
    }
    return bytes;
}

std::optional<QByteArray> DecodeB(QByteArrayView text) {
    const auto result =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

// The encoded word "=?charset?B|Q?text?=" that starts at `from`; nothing when the bytes there
// are not one, its text does not decode, or its charset is not known, so that it is shown as it
// stands.
std::optional<EncodedWord> EncodedWordAt(QByteArrayView text, qsizetype from) {
    const qsizetype charsetEnd = text.indexOf('?', from + 2);
    if (charsetEnd < 0 || charsetEnd - from - 2 > maxCharsetLength || charsetEnd + 2 >= text.size())
        return std::nullopt;
    const char encoding = text[charsetEnd + 1];
    if (text[charsetEnd + 2] != '?')
        return std::nullopt;
    const qsizetype textStart = charsetEnd + 3;
    const qsizetype textEnd = text.indexOf('?', textStart);
    if (textEnd < 0 || textEnd + 1 >= text.size() || text[textEnd + 1] != '=')
        return std::nullopt;
    const QByteArrayView encoded = text.sliced(textStart, textEnd - textStart);
    QByteArrayView charset = text.sliced(from + 2, charsetEnd - from - 2);
    if (charset.isEmpty() || HasWhiteSpace(charset) || HasWhiteSpace(encoded))
        return std::nullopt;
    // RFC 2231 adds a language after "*".
    if (const qsizetype star = charset.indexOf('*'); star >= 0)
        charset = charset.first(star);
    EncodedWord word{textEnd + 2, charset.toByteArray(), {}};
    if (!Charsets::IsKnown(word.charset))
        return std::nullopt;
    if (encoding == 'Q' || encoding == 'q') {
        word.bytes = DecodeQ(encoded);
    } else if (encoding == 'B' || encoding == 'b') {
        const std::optional<QByteArray> bytes = DecodeB(encoded);
        if (!bytes)
            return std::nullopt;
        word.bytes = *bytes;
    } else {
        return std::nullopt;
    }
    return word;
}

bool IsDirectionControl(char16_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Whether text[i] is half of a surrogate pair that lacks its other half.
bool IsLoneSurrogate(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    return c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate());
}

// One line of plain text: white space runs become one space, control and text-direction
// characters go, a lone surrogate (some converters make them) becomes U+FFFD, and a value too
// long is cut, never inside a surrogate pair.
QString Cleaned(const QString& text) {
    QString out;
    out.reserve(qMin(text.size(), MailHeaders::maxLength + 1));
    bool space = false;
    for (qsizetype i = 0; i < text.size() && out.size() <= MailHeaders::maxLength; ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            space = true;
        } else if (c.category() != QChar::Other_Control && !IsDirectionControl(c.unicode())) {
            if (space && !out.isEmpty())
                out += QLatin1Char(' ');
            space = false;
            out += IsLoneSurrogate(text, i) ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    if (out.size() <= MailHeaders::maxLength)
        return out;
    qsizetype cut = MailHeaders::maxLength - 1;
    if (out[cut - 1].isHighSurrogate())
        --cut;
    return out.left(cut) + QChar(0x2026);
}

// The words of one charset decoded together: a character may be split between two of them.
class TextBuilder {
public:
    void AddRaw(QByteArrayView bytes) {
        Flush();
        m_text += QString::fromUtf8(bytes);
    }
    void AddEncoded(const EncodedWord& word) {
        if (word.charset.compare(m_charset, Qt::CaseInsensitive) != 0)
            Flush();
        m_charset = word.charset;
        m_bytes += word.bytes;
    }
    QString Take() {
        Flush();
        return Cleaned(m_text);
    }

private:
    void Flush() {
        if (m_bytes.isEmpty())
            return;
        // A charset the system knows but cannot read these bytes in leaves one stand-in.
        m_text += Charsets::Decode(m_charset, m_bytes).value_or(QChar(QChar::ReplacementCharacter));
        m_bytes.clear();
    }

    QString m_text;
    QByteArray m_charset;
    QByteArray m_bytes;
};

struct Mailbox {
    QByteArray phrase;  // the display name, or the address where there are no angle brackets
    QByteArray address; // between the angle brackets
    QByteArray comment; // the first comment
    bool angle = false;
};

// Reads the quoted string or comment that starts at `i` into `into` and returns where it ends.
// Comments nest; a backslash escapes the character after it.
qsizetype ReadDelimited(QByteArrayView v, qsizetype i, QByteArray& into) {
    const char open = v[i];
    const char close = open == '"' ? '"' : ')';
    int depth = 1;
    for (++i; i < v.size(); ++i) {
        char c = v[i];
        if (c == '\\' && i + 1 < v.size()) {
            c = v[++i];
        } else if (c == close && --depth == 0) {
            return i;
        } else if (open == '(' && c == '(') {
            ++depth;
        }
        into.append(c);
    }
    return i;
}

Mailbox FirstMailbox(QByteArrayView v) {
    Mailbox box;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '"') {
            i = ReadDelimited(v, i, box.phrase);
        } else if (c == '(') {
            QByteArray comment;
            i = ReadDelimited(v, i, comment);
            if (box.comment.isEmpty())
                box.comment = comment;
            box.phrase += ' ';
        } else if (c == '<' && !box.angle) {
            const qsizetype close = v.indexOf('>', i + 1);
            const qsizetype end = close < 0 ? v.size() : close;
            box.address = v.sliced(i + 1, end - i - 1).toByteArray();
            box.angle = true;
            i = end;
        } else if (c == ':' && !box.angle) {
            box = {}; // a group's name: its first member follows
        } else if ((c == ',' || c == ';') && (box.angle || !box.phrase.trimmed().isEmpty())) {
            break;
        } else {
            box.phrase += c;
        }
    }
    return box;
}

} // namespace

namespace MailHeaders {

MessageSummary Summarize(QByteArrayView header) {
    MessageSummary summary;
    if (const std::optional<QByteArray> from = FieldValue(header, "From"))
        summary.sender = SenderName(*from);
    if (const std::optional<QByteArray> subject = FieldValue(header, "Subject"))
        summary.subject = DecodeText(*subject);
    if (summary.subject.isEmpty())
        summary.subject = QCoreApplication::translate("MailHeaders", "(no subject)");
    return summary;
}

std::optional<QByteArray> FieldValue(QByteArrayView header, QByteArrayView name) {
    std::optional<QByteArray> value;
    qsizetype start = 0;
    while (start < header.size()) {
        qsizetype end = header.indexOf('\n', start);
        if (end < 0)
            end = header.size();
        QByteArrayView line = header.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        const bool continuation = line.startsWith(' ') || line.startsWith('\t');
        if (value && continuation) {
            value->append(line); // unfolding drops only the line break
            continue;
        }
        if (value)
            return value;
        const qsizetype colon = line.indexOf(':');
        if (!continuation && colon >= 0 &&
            line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            value = line.sliced(colon + 1).toByteArray();
    }
    return value;
}

QString DecodeText(QByteArrayView value) {
    TextBuilder text;
    qsizetype rawStart = 0;
    bool afterEncodedWord = false;
    for (qsizetype at = value.indexOf("=?"); at >= 0; at = value.indexOf("=?", at + 1)) {
        const std::optional<EncodedWord> word = EncodedWordAt(value, at);
        if (!word)
            continue;
        // White space between two encoded words is not part of the text.
        const QByteArrayView between = value.sliced(rawStart, at - rawStart);
        if (!afterEncodedWord || !IsWhiteSpace(between))
            text.AddRaw(between);
        text.AddEncoded(*word);
        afterEncodedWord = true;
        rawStart = word->end;
        at = word->end - 1;
    }
    text.AddRaw(value.sliced(rawStart));
    return text.Take();
}

QString SenderName(QByteArrayView value) {
    const Mailbox box = FirstMailbox(value);
    const QString address = DecodeText(box.angle ? box.address : box.phrase);
    const QString name = DecodeText(box.angle ? box.phrase : box.comment);
    return name.isEmpty() ? address : name;
}

} // namespace MailHeaders
