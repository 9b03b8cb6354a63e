#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Who wrote a message and about what, as plain text to show the user.
struct MessageSummary {
    QString sender;  // the display name, or the bare address when there is none
    QString subject; // "(no subject)" when the message has none
    bool operator==(const MessageSummary&) const = default;
};

// Reads the From and Subject fields of a message's header as a server hands them out. Encoded
// words (RFC 2047, B and Q, in any charset the system's converters know) are decoded, folded
// lines unfolded; bytes not valid in their charset become U+FFFD, control and text-direction
// characters go, runs of white space become one space, and a value longer than maxLength is cut.
// Whatever the bytes, the result is plain text: markup stays as the characters it is made of.
namespace MailHeaders {

constexpr qsizetype maxLength = 200;

MessageSummary Summarize(QByteArrayView header);
// The unfolded value of the first field called `name` (without its colon); nothing when the
// header has none.
std::optional<QByteArray> FieldValue(QByteArrayView header, QByteArrayView name);
// An unstructured value such as a subject.
QString DecodeText(QByteArrayView value);
// The display name of the first address of an address list, else its bare address; a comment
// after a bare address stands for the name.
QString SenderName(QByteArrayView value);

} // namespace MailHeaders
