#pragma once

#include "imap/ImapResponse.h"

// Cuts the bytes a server sends into responses. A response ends at LF (a CR before it is
// dropped); a line that ends in a literal marker "{n}" goes on after the n literal bytes. Bytes
// may arrive in pieces split anywhere. A response larger than the cap is refused rather than
// collected, so a server cannot make the client exhaust its memory. A literal longer than the
// kept cap is read and dropped as it arrives: it stands as an empty literal, while its marker
// still tells its length.
class ImapLineReader {
public:
    enum class Result { Response, NeedMore, TooLong };

    explicit ImapLineReader(qsizetype maxResponseLength, qsizetype maxLiteralKept = -1);

    void Append(QByteArrayView bytes);
    // Takes the next complete response into `response`.
    Result Next(ImapResponseLine& response);
    // Drops the complete lines ahead that `unwanted` matches, as long as no response is in
    // progress and none of them announces a literal; the rest stays for Next.
    void SkipLines(bool (*unwanted)(QByteArrayView line));
    // Bytes received that are not part of a response taken so far.
    qsizetype PendingBytes() const { return m_buffer.size() - m_start + m_partialSize; }
    void Clear();

private:
    Result NextText(ImapResponseLine& response);
    bool TakeLiteral();
    bool TooLong(qsizetype more) const { return m_partialSize + more > m_maxResponseLength; }
    void Compact();

    qsizetype m_maxResponseLength;
    qsizetype m_maxLiteralKept; // -1: every literal is kept
    QByteArray m_buffer;
    qsizetype m_start = 0; // first byte not yet taken
    qsizetype m_scan = 0;  // where the search for the next LF resumes
    ImapResponseLine m_partial;
    qsizetype m_partialSize = 0;
    qsizetype m_literalLength = -1; // length of the literal being waited for, or -1
    bool m_droppingLiteral = false; // its bytes are skipped, not kept
};
