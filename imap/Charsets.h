#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Text in a charset a message names (RFC 2047's encoded words): UTF-8, UTF-16 and UTF-32 on
// every system; the others through Qt's converters (ICU) on Linux, through the system's code
// pages on Windows (WinCharsets.cpp), which Qt there is built without.
namespace Charsets {

// Whether text in the charset can be decoded here; names compare without regard to case.
bool IsKnown(QByteArrayView charset);
// The bytes as text; bytes not valid in the charset become U+FFFD or the system's stand-in
// character. Nothing when the charset is not known.
std::optional<QString> Decode(QByteArrayView charset, QByteArrayView bytes);

} // namespace Charsets
