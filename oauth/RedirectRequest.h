#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What the browser's request to the loopback redirect URI carries (RFC 6749 section 4.1.2):
// the query parameters of "GET /?... HTTP/1.x", decoded; a parameter that is absent is empty.
struct RedirectRequest {
    QString state;
    QString code;
    QString error;
    QString errorDescription;
};

// Where the head of an HTTP request ends, just past its empty line; -1 while it has not come.
qsizetype RequestHeadEnd(QByteArrayView bytes);

// The parameters of a request head whose first line is "GET <target> HTTP/1.x" with the path
// "/" and a target of printable ASCII; nothing for any other request.
std::optional<RedirectRequest> ParseRedirectRequest(QByteArrayView head);
