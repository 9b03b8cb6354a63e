// The header decoder: whatever the bytes, the sender and subject are one line of plain text
// within the length limit, with no control or text-direction characters and no white space at
// either end or twice in a row, and the subject is never empty.
#include "fuzz/FuzzCheck.h"
#include "imap/MailHeaders.h"

#include <cstdint>

namespace {

bool IsDirectionControl(char16_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

void CheckPlainLine(const QString& text) {
    FUZZ_CHECK(text.size() <= MailHeaders::maxLength);
    FUZZ_CHECK(text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        FUZZ_CHECK(c.category() != QChar::Other_Control && !IsDirectionControl(c.unicode()));
        FUZZ_CHECK(!c.isSpace() || c == QLatin1Char(' '));
        FUZZ_CHECK(!(c.isSpace() && i > 0 && text[i - 1].isSpace()));
        // A surrogate pair is never cut in two.
        FUZZ_CHECK(!c.isHighSurrogate() || (i + 1 < text.size() && text[i + 1].isLowSurrogate()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    const MessageSummary summary = MailHeaders::Summarize(bytes);
    CheckPlainLine(summary.sender);
    CheckPlainLine(summary.subject);
    FUZZ_CHECK(!summary.subject.isEmpty());
    // The bytes as one field's value, as the subject and as an address list.
    CheckPlainLine(MailHeaders::DecodeText(bytes));
    CheckPlainLine(MailHeaders::SenderName(bytes));
    return 0;
}
