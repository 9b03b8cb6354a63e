/*
 * Turns values into the text of IMAP commands and mailbox names to and from modified UTF-7.
 * ImapCommand grows a list of pieces: text goes onto the last piece, and a string that needs a
 * literal closes that piece and opens the next. A value that cannot be sent only clears the valid
 * flag, so IsValid has to be asked before the pieces are used. Decoding is strict: a name is
 * accepted only in the form the encoder would write, so that it survives the round trip.
 */
#include "imap/ImapQuoting.h"

#include <algorithm>

namespace {

enum class StringForm { Quoted, Literal, Impossible };

// The scan goes on after a byte that needs a literal, because a later NUL still makes the string
// impossible to send.
StringForm FormOf(QByteArrayView bytes) {
    StringForm form = StringForm::Quoted;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return StringForm::Impossible;
        if (byte == '\r' || byte == '\n' || byte >= 0x80)
            form = StringForm::Literal;
    }
    return form;
}

// Expects bytes that FormOf found Quoted; CR, LF and 8-bit bytes would pass through unchanged.
QByteArray Quoted(QByteArrayView bytes) {
    QByteArray quoted;
    quoted.reserve(bytes.size() + 2);
    quoted.append('"');
    for (char c : bytes) {
        if (c == '"' || c == '\\')
            quoted.append('\\');
        quoted.append(c);
    }
    quoted.append('"');
    return quoted;
}

// Base64 of UTF-16 big-endian code units with "," in place of "/" and no padding.
QByteArray ModifiedBase64(const QString& run) {
    // Each UTF-16 unit gives two bytes, high one first, so a surrogate pair is four. U+00E9
    // becomes 00 E9 and then "AOk".
    QByteArray utf16;
    utf16.reserve(run.size() * 2);
    for (QChar c : run) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xff));
    }
    QByteArray encoded = utf16.toBase64(QByteArray::OmitTrailingEquals);
    encoded.replace('/', ',');
    return encoded;
}

// The UTF-16 text of a run between "&" and "-"; nothing when it is not the canonical form that
// ModifiedBase64 gives.
std::optional<QString> FromModifiedBase64(QByteArrayView run) {
    // fromBase64 skips characters it does not know by default, so foreign ones, "/" and "="
    // included, are refused beforehand.
    static constexpr QByteArrayView alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";
    for (char c : run) {
        if (!alphabet.contains(c))
            return std::nullopt;
    }
    QByteArray base64 = run.toByteArray();
    base64.replace(',', '/');
    const QByteArray utf16 = QByteArray::fromBase64(base64);
    // An odd byte count leaves half a UTF-16 unit: "AA" decodes to a single byte and is refused.
    if (utf16.isEmpty() || utf16.size() % 2 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < utf16.size(); i += 2)
        text.append(QChar(char16_t((uchar(utf16[i]) << 8) | uchar(utf16[i + 1]))));
    // Printable ASCII stands for itself, and leftover bits make another encoding of the same.
    if (ModifiedBase64(text) != run)
        return std::nullopt;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7e)
            return std::nullopt;
    }
    return text;
}

} // namespace

// Nothing is escaped or checked here, so the caller must pass bytes that are valid in a command as
// they stand. The constructor adds the first piece, so there is one to append to.
ImapCommand& ImapCommand::Atom(QByteArrayView atom) {
    m_pieces.last().text.append(' ').append(atom);
    return *this;
}

ImapCommand& ImapCommand::String(QByteArrayView bytes) {
    switch (FormOf(bytes)) {
    case StringForm::Quoted:
        m_pieces.last().text.append(' ').append(Quoted(bytes));
        break;
    case StringForm::Literal:
        // The space belongs before the literal's marker. The fresh empty piece takes whatever
        // follows, which must go out after the literal's bytes.
        m_pieces.last().text.append(' ');
        m_pieces.last().literal = bytes.toByteArray();
        m_pieces.last().hasLiteral = true;
        m_pieces.append(Piece{});
        break;
    case StringForm::Impossible:
        m_valid = false;
        break;
    }
    return *this;
}

ImapCommand& ImapCommand::StringList(const QList<QByteArray>& strings) {
    QByteArray list;
    for (const QByteArray& string : strings) {
        if (FormOf(string) != StringForm::Quoted)
            m_valid = false;
        // A quoted empty string is still two characters long, so an empty list really means that
        // no string came before and no space is needed.
        list += (list.isEmpty() ? "" : " ") + Quoted(string);
    }
    m_pieces.last().text.append(" (").append(list).append(')');
    return *this;
}

QByteArray ImapCommand::Flattened(bool nonSynchronising) const {
    QByteArray line;
    for (const Piece& piece : m_pieces) {
        line.append(piece.text);
        if (piece.hasLiteral)
            line.append(LiteralMarker(piece.literal.size(), nonSynchronising))
                .append(piece.literal);
    }
    return line;
}

QByteArray LiteralMarker(qsizetype length, bool nonSynchronising) {
    return '{' + QByteArray::number(length) + (nonSynchronising ? "+}\r\n" : "}\r\n");
}

QByteArray EncodeMailboxName(const QString& name) {
    QByteArray encoded;
    QString run;
    // An empty run must write nothing, since "&-" would be read back as a plain "&". "Entwürfe"
    // flushes once, before the "r", and gives "Entw&APw-rfe".
    auto flushRun = [&] {
        if (run.isEmpty())
            return;
        encoded.append('&').append(ModifiedBase64(run)).append('-');
        run.clear();
    };
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) {
            flushRun();
            encoded.append(char(u));
            if (u == '&')
                encoded.append('-');
        } else {
            run.append(c);
        }
    }
    // A name that ends in other characters still has its last run open here.
    flushRun();
    return encoded;
}

std::optional<QString> DecodeMailboxName(QByteArrayView encoded) {
    QString name;
    qsizetype i = 0;
    bool afterRun = false;
    while (i < encoded.size()) {
        const char c = encoded[i];
        if (c != '&') {
            if (uchar(c) < 0x20 || uchar(c) > 0x7e)
                return std::nullopt;
            name.append(QLatin1Char(c));
            ++i;
            afterRun = false;
            continue;
        }
        // "-" is not in the base64 alphabet, so the first one after "&" closes the run.
        const qsizetype end = encoded.indexOf('-', i + 1);
        if (end < 0)
            return std::nullopt;
        if (end == i + 1) {
            name.append(QLatin1Char('&'));
            afterRun = false;
        } else {
            // Two runs side by side ("-&") are one run written in two pieces.
            const std::optional<QString> run =
                afterRun ? std::nullopt : FromModifiedBase64(encoded.sliced(i + 1, end - i - 1));
            if (!run)
                return std::nullopt;
            name += *run;
            afterRun = true;
        }
        i = end + 1;
    }
    return name;
}

QByteArray SequenceSet(QList<quint32> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QByteArray set;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype last = i;
        // Duplicates have to be gone by now, as a repeated number would break a run. For 4, 5, 6,
        // 9 the first pass stops at 6 and writes "4:6", the second adds ",9".
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        set += (set.isEmpty() ? "" : ",") + QByteArray::number(numbers[i]);
        if (last > i)
            set += ':' + QByteArray::number(numbers[last]);
        i = last + 1;
    }
    return set;
}
