/*
 * Builds IMAP commands out of pieces and encodes mailbox names for them. Atom and String append to
 * the last piece; a string that needs a literal completes that piece and opens an empty one, so
 * later text lands behind the literal. The split is kept because a sender may have to wait between
 * a literal's marker and its bytes.
 */
#include "imap/ImapQuoting.h"

namespace {

enum class StringForm { Quoted, Literal, Impossible };

// NUL ends the scan at once, as neither form can carry it. A byte that calls for a literal does
// not, because a NUL may still follow.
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
    // "é" is U+00E9: the bytes 00 E9 give "AOk=" in base64, "AOk" without padding, and so "&AOk-"
    // in the mailbox name.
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

} // namespace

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
        m_pieces.last().text.append(' ');
        // "pä" in UTF-8 is a literal of 3 bytes, which Flattened writes as "{3}", a line end and
        // the bytes.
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
    // A run that reaches the end of the name has no printable character after it to flush it.
    flushRun();
    return encoded;
}
