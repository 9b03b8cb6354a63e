/*
 * Looks up Qt's converter by name afresh on each call; an unknown name gives false or nullopt,
 * never a fallback charset.
 */
#include "imap/Charsets.h"

#include <QByteArray>
#include <QStringDecoder>

namespace Charsets {

bool IsKnown(QByteArrayView charset) {
    return QStringDecoder(charset.toByteArray().constData()).isValid();
}

std::optional<QString> Decode(QByteArrayView charset, QByteArrayView bytes) {
    QStringDecoder decoder(charset.toByteArray().constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decoder.decode(bytes);
}

} // namespace Charsets
