#include "imap/ImapLineReader.h"

#include <limits>

namespace {

// The length n of a literal announcement "{n}" that ends `line`, or -1 when it ends otherwise.
// n is a number of at most ten digits that fits in 32 bits, as the protocol has it; any other
// brace group, however close to the end, is text.
qsizetype LiteralLength(QByteArrayView line) {
    constexpr qsizetype maxDigits = 10;
    if (!line.endsWith('}'))
        return -1;
    const QByteArrayView head = line.first(line.size() - 1);
    qsizetype digits = 0;
    while (digits < head.size() && digits <= maxDigits) {
        const char c = head[head.size() - 1 - digits];
        if (c < '0' || c > '9')
            break;
        ++digits;
    }
    if (digits == 0 || digits > maxDigits || digits == head.size() ||
        head[head.size() - 1 - digits] != '{')
        return -1;
    const quint64 n = head.last(digits).toULongLong();
    return n <= std::numeric_limits<quint32>::max() ? qsizetype(n) : -1;
}

} // namespace

ImapLineReader::ImapLineReader(qsizetype maxResponseLength, qsizetype maxLiteralKept)
    : m_maxResponseLength(maxResponseLength), m_maxLiteralKept(maxLiteralKept) {}

void ImapLineReader::Append(QByteArrayView bytes) {
    Compact();
    m_buffer.append(bytes);
}

ImapLineReader::Result ImapLineReader::Next(ImapResponseLine& response) {
    for (;;) {
        if (m_literalLength >= 0 && !TakeLiteral())
            return Result::NeedMore;
        const Result result = NextText(response);
        // After a literal marker the response goes on behind the literal.
        if (result != Result::Response || m_literalLength < 0)
            return result;
    }
}

void ImapLineReader::SkipLines(bool (*unwanted)(QByteArrayView line)) {
    while (m_partialSize == 0 && m_literalLength < 0) {
        const qsizetype lf = m_buffer.indexOf('\n', m_scan);
        if (lf < 0) {
            m_scan = m_buffer.size();
            break;
        }
        const qsizetype end = lf > m_start && m_buffer[lf - 1] == '\r' ? lf - 1 : lf;
        const QByteArrayView line(m_buffer.constData() + m_start, end - m_start);
        if (TooLong(line.size()) || LiteralLength(line) >= 0 || !unwanted(line))
            break;
        m_start = m_scan = lf + 1;
    }
    if (m_start == m_buffer.size())
        Compact(); // nothing left: the buffer goes
}

ImapLineReader::Result ImapLineReader::NextText(ImapResponseLine& response) {
    const qsizetype lf = m_buffer.indexOf('\n', m_scan);
    if (lf < 0) {
        m_scan = m_buffer.size();
        // A CR at the end may be the start of the line end.
        const qsizetype waiting = m_buffer.size() - m_start - (m_buffer.endsWith('\r') ? 1 : 0);
        return TooLong(waiting) ? Result::TooLong : Result::NeedMore;
    }
    qsizetype end = lf;
    if (end > m_start && m_buffer[end - 1] == '\r')
        --end;
    if (TooLong(end - m_start))
        return Result::TooLong;
    const QByteArrayView line(m_buffer.constData() + m_start, end - m_start);
    m_partial.text.append(line);
    m_partialSize += line.size();
    m_start = m_scan = lf + 1;

    const qsizetype literal = LiteralLength(line);
    if (literal >= 0) {
        if (TooLong(literal))
            return Result::TooLong;
        m_literalLength = literal;
        m_droppingLiteral = m_maxLiteralKept >= 0 && literal > m_maxLiteralKept;
        if (m_droppingLiteral)
            m_partial.literals.append(QByteArray());
        return Result::Response;
    }
    response = std::move(m_partial);
    m_partial = {};
    m_partialSize = 0;
    return Result::Response;
}

bool ImapLineReader::TakeLiteral() {
    const qsizetype available = m_buffer.size() - m_start;
    if (m_droppingLiteral) {
        // Skipped as it comes, so the buffer never holds more of it than one read brought.
        const qsizetype skipped = qMin(available, m_literalLength);
        m_start = m_scan = m_start + skipped;
        m_partialSize += skipped;
        m_literalLength -= skipped;
        if (m_literalLength > 0)
            return false;
    } else {
        if (available < m_literalLength)
            return false;
        m_partial.literals.append(m_buffer.sliced(m_start, m_literalLength));
        m_partialSize += m_literalLength;
        m_start = m_scan = m_start + m_literalLength;
    }
    m_literalLength = -1;
    m_droppingLiteral = false;
    return true;
}

void ImapLineReader::Compact() {
    if (m_start == 0)
        return;
    // Dropping the taken bytes only once they are at least half the buffer keeps the copying
    // linear in what arrives.
    if (m_start == m_buffer.size())
        m_buffer.clear();
    else if (m_start * 2 >= m_buffer.size())
        m_buffer.remove(0, m_start);
    else
        return;
    m_scan -= m_start;
    m_start = 0;
}

void ImapLineReader::Clear() {
    m_buffer.clear();
    m_start = m_scan = 0;
    m_partial = {};
    m_partialSize = 0;
    m_literalLength = -1;
    m_droppingLiteral = false;
}
