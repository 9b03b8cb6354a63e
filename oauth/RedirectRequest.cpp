#include "oauth/RedirectRequest.h"

#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

qsizetype RequestHeadEnd(QByteArrayView bytes) {
    const qsizetype emptyLine = bytes.indexOf(QByteArrayView("\r\n\r\n"));
    return emptyLine < 0 ? -1 : emptyLine + 4;
}

std::optional<RedirectRequest> ParseRedirectRequest(QByteArrayView head) {
    const qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
    const QList<QByteArray> words =
        head.first(lineEnd < 0 ? head.size() : lineEnd).toByteArray().split(' ');
    if (words.size() != 3 || words[0] != "GET" || !words[2].startsWith("HTTP/1."))
        return std::nullopt;
    // A browser sends the target percent-encoded; raw bytes would be read otherwise than the
    // same text encoded (Qt takes a raw noncharacter as it is, an encoded one as U+FFFD).
    if (std::any_of(words[1].cbegin(), words[1].cend(),
                    [](char c) { return uchar(c) <= 0x20 || uchar(c) >= 0x7f; }))
        return std::nullopt;
    const QUrl target = QUrl::fromEncoded(words[1]);
    if (!target.isValid() || target.path() != QStringLiteral("/"))
        return std::nullopt;
    const QUrlQuery query(target);
    const auto value = [&query](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    return RedirectRequest{value("state"), value("code"), value("error"),
                           value("error_description")};
}
