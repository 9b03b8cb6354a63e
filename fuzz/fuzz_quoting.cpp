// Quoting and modified UTF-7: a string argument never carries a line end or an 8-bit byte in
// the command text and reads back as the bytes given; a mailbox name encodes to printable
// ASCII that decodes back to the name; a name a server sends decodes only where it is the
// canonical encoding of what it decodes to. The first input byte chooses which is fuzzed.
#include "fuzz/FuzzCheck.h"
#include "imap/ImapQuoting.h"

#include <QString>

#include <optional>

#include <cstdint>

namespace {

// The bytes an IMAP quoted string stands for; nothing when it is not one.
std::optional<QByteArray> Unquoted(QByteArrayView quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '\\') {
            c = quoted[++i];
            if (i + 1 >= quoted.size() || (c != '\\' && c != '"'))
                return std::nullopt;
        } else if (c == '"') {
            return std::nullopt;
        }
        bytes.append(c);
    }
    return bytes;
}

void CheckString(QByteArrayView bytes) {
    ImapCommand command("LOGIN");
    command.String(bytes);
    if (bytes.contains('\0')) {
        FUZZ_CHECK(!command.IsValid());
        return;
    }
    FUZZ_CHECK(command.IsValid());
    const QList<ImapCommand::Piece>& pieces = command.Pieces();
    for (const ImapCommand::Piece& piece : pieces) {
        FUZZ_CHECK(!piece.text.contains('\r') && !piece.text.contains('\n'));
        for (char c : piece.text)
            FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    }
    if (pieces.first().hasLiteral) {
        FUZZ_CHECK(pieces.first().literal == bytes);
        return;
    }
    const QByteArray text = command.Flattened(false);
    const auto unquoted = Unquoted(QByteArrayView(text).sliced(text.indexOf(' ') + 1));
    FUZZ_CHECK(unquoted && *unquoted == bytes);
}

void CheckMailboxName(QByteArrayView bytes) {
    // UTF-16 code units taken straight from the bytes: lone surrogates included.
    QString name;
    for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
        name.append(QChar(char16_t((uchar(bytes[k]) << 8) | uchar(bytes[k + 1]))));
    const QByteArray encoded = EncodeMailboxName(name);
    for (char c : encoded)
        FUZZ_CHECK(c >= 0x20 && c <= 0x7e);
    const auto decoded = DecodeMailboxName(encoded);
    FUZZ_CHECK(decoded && *decoded == name);
}

// A name as a server may send it: what the decoder accepts is canonical, so it encodes back to
// the very bytes that came.
void CheckServerName(QByteArrayView bytes) {
    const auto decoded = DecodeMailboxName(bytes);
    if (decoded)
        FUZZ_CHECK(EncodeMailboxName(*decoded) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView bytes(data + 1, qsizetype(size) - 1);
    switch (data[0] % 3) {
    case 0:
        CheckString(bytes);
        break;
    case 1:
        CheckMailboxName(bytes);
        break;
    default:
        CheckServerName(bytes);
    }
    return 0;
}
