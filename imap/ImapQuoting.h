#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A command line in the pieces it goes out in: each piece's text is followed by its literal,
// if it has one, for which the server's go-ahead ("+") is awaited unless LITERAL+ is used.
class ImapCommand {
public:
    struct Piece {
        QByteArray text;
        QByteArray literal;
        bool hasLiteral = false;
    };

    explicit ImapCommand(QByteArrayView word) { m_pieces.append({word.toByteArray(), {}, false}); }

    // Appends a space and the bytes as they stand: for atoms and numbers.
    ImapCommand& Atom(QByteArrayView atom);
    // Appends a space and the bytes as an IMAP string: quoted, with a backslash before each
    // double quote and backslash, or a literal when they hold CR, LF or 8-bit bytes. A string
    // holding NUL cannot be sent at all: the command is then marked invalid.
    ImapCommand& String(QByteArrayView bytes);
    // Appends a space and the strings, quoted, as a parenthesised list. One that would need a
    // literal marks the command invalid.
    ImapCommand& StringList(const QList<QByteArray>& strings);

    bool IsValid() const { return m_valid; }
    const QList<Piece>& Pieces() const { return m_pieces; }
    // The command as one text, literals inline, for logs of tests and for comparison.
    QByteArray Flattened(bool nonSynchronising) const;

private:
    QList<Piece> m_pieces;
    bool m_valid = true;
};

// The marker that announces a literal of `length` bytes.
QByteArray LiteralMarker(qsizetype length, bool nonSynchronising);

// An IMAP sequence set of message numbers or UIDs, in ascending order with runs as ranges:
// "1:3,7,9:10". Numbers given twice count once; no number is 0.
QByteArray SequenceSet(QList<quint32> numbers);

// A mailbox name in modified UTF-7: printable ASCII stands for itself ("&" as "&-"), every
// other run of characters is UTF-16 in a base64 variant between "&" and "-".
QByteArray EncodeMailboxName(const QString& name);
// The name a server gave in modified UTF-7, as text; nothing when the bytes are not the
// canonical modified UTF-7 of a name (8-bit bytes, a run left open, padding bits), since such a
// name would not come back the same when encoded again.
std::optional<QString> DecodeMailboxName(QByteArrayView encoded);
