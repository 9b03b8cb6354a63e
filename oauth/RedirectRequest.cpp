#include "oauth/RedirectRequest.h"

#include <QList>
#include <QUrl>
#include <QUrlQuery>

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
