#include "imap/ProtocolMask.h"

namespace {

const QByteArray Masked = QByteArrayLiteral("***");

// The literal marker "{n}" or "{n+}" that ends a line.
struct LiteralMarker {
    qsizetype start = -1; // -1: the line ends otherwise
    qint64 length = 0;
    bool nonSynchronising = false;
};

LiteralMarker LiteralAtEnd(QByteArrayView line) {
    if (!line.endsWith('}'))
        return {};
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return {};
    QByteArrayView digits = line.sliced(open + 1, line.size() - open - 2);
    const bool plus = digits.endsWith('+');
    if (plus)
        digits.chop(1);
    bool isNumber = false;
    const qint64 length = digits.toLongLong(&isNumber);
    if (!isNumber || length < 0 || digits.startsWith('+') || digits.startsWith('-'))
        return {};
    return {open, length, plus};
}

// Where the argument that starts at `from` ends: after the closing quote of a quoted string (a
// backslash takes the character after it along), else at the next space.
qsizetype ArgumentEnd(QByteArrayView line, qsizetype from) {
    if (line[from] != '"') {
        const qsizetype space = line.indexOf(' ', from);
        return space < 0 ? line.size() : space;
    }
    for (qsizetype i = from + 1; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            return i + 1;
    }
    return line.size();
}

// Takes the tag and the command word of a line that begins a command into the entry; returns
// where the arguments begin.
qsizetype StartCommand(QByteArrayView line, ClientMaskState& state) {
    const qsizetype tagEnd = line.indexOf(' ');
    qsizetype wordEnd = tagEnd < 0 ? -1 : line.indexOf(' ', tagEnd + 1);
    if (wordEnd < 0)
        wordEnd = line.size();
    const QByteArrayView word =
        tagEnd < 0 ? QByteArrayView() : line.sliced(tagEnd + 1, wordEnd - tagEnd - 1);
    using Command = ClientMaskState::Command;
    state.command = word.compare("LOGIN", Qt::CaseInsensitive) == 0          ? Command::Login
                    : word.compare("AUTHENTICATE", Qt::CaseInsensitive) == 0 ? Command::Authenticate
                                                                             : Command::Other;
    state.arguments = 0;
    state.entry += line.first(wordEnd);
    return wordEnd;
}

// Takes the arguments of LOGIN or AUTHENTICATE from `from` on into the entry, all but the
// first masked (the user name; the mechanism).
void MaskArguments(QByteArrayView line, qsizetype from, const LiteralMarker& marker,
                   ClientMaskState& state) {
    for (qsizetype pos = from; pos < line.size();) {
        if (line[pos] == ' ') {
            state.entry += ' ';
            ++pos;
            continue;
        }
        const bool secret = state.arguments++ >= 1;
        if (pos == marker.start) {
            state.literalSecret = secret;
            if (secret)
                state.entry += marker.nonSynchronising ? "{***+}" : "{***}";
            else
                state.entry += line.sliced(pos);
            return;
        }
        const qsizetype end = ArgumentEnd(line, pos);
        state.entry += secret ? QByteArrayView(Masked) : line.sliced(pos, end - pos);
        pos = end;
    }
}

void TakeLine(QByteArrayView line, ClientMaskState& state, QList<QByteArray>& entries) {
    qsizetype from = 0;
    if (!state.inCommand) {
        // The responses of a SASL exchange are base64 (or "*"), which holds no space.
        if (state.sasl && !line.contains(' ')) {
            entries.append(state.entry + Masked);
            state.entry.clear();
            return;
        }
        state.sasl = false;
        from = StartCommand(line, state);
    }
    const LiteralMarker marker = LiteralAtEnd(line);
    state.literalSecret = false;
    if (state.command == ClientMaskState::Command::Other)
        state.entry += line.sliced(from);
    else
        MaskArguments(line, from, marker, state);
    entries.append(std::exchange(state.entry, {}));
    if (marker.start >= 0) {
        state.literal = marker.length;
        state.inCommand = true;
        if (state.literalSecret)
            state.entry = Masked;
        return;
    }
    state.inCommand = false;
    state.sasl = state.command == ClientMaskState::Command::Authenticate;
}

} // namespace

QList<QByteArray> MaskClientLines(QByteArrayView bytes, ClientMaskState& state) {
    QList<QByteArray> entries;
    while (!bytes.isEmpty() || state.literal == 0) {
        if (state.literal >= 0) {
            const qsizetype taken = qsizetype(qMin<qint64>(state.literal, bytes.size()));
            if (!state.literalSecret)
                state.entry += bytes.first(taken);
            bytes = bytes.sliced(taken);
            state.literal -= taken;
            if (state.literal == 0)
                state.literal = -1;
            continue;
        }
        const qsizetype lf = bytes.indexOf('\n');
        if (lf < 0) {
            state.pending += bytes;
            break;
        }
        QByteArray line = std::exchange(state.pending, {});
        line += bytes.first(lf);
        bytes = bytes.sliced(lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        TakeLine(line, state, entries);
    }
    return entries;
}
