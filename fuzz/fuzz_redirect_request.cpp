// The loopback listener's reading of a browser's request: bytes as they came on a connection.
// Wherever the head ends is the first empty line; a request that parses reads back the same
// when its parameters are sent again, encoded as a browser encodes them.
#include "fuzz/FuzzCheck.h"
#include "oauth/RedirectRequest.h"

#include <QUrl>

#include <cstdint>

namespace {

QByteArray Parameter(const char* name, const QString& value) {
    return '&' + QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, qsizetype(size));
    const qsizetype end = RequestHeadEnd(bytes);
    const qsizetype emptyLine = bytes.indexOf(QByteArrayView("\r\n\r\n"));
    FUZZ_CHECK(end == (emptyLine < 0 ? -1 : emptyLine + 4));

    const std::optional<RedirectRequest> request = ParseRedirectRequest(bytes);
    if (!request)
        return 0;
    FUZZ_CHECK(bytes.startsWith(QByteArrayView("GET ")));
    const QByteArray again = "GET /?x" + Parameter("state", request->state) +
                             Parameter("code", request->code) + Parameter("error", request->error) +
                             Parameter("error_description", request->errorDescription) +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::optional<RedirectRequest> reread = ParseRedirectRequest(again);
    FUZZ_CHECK(reread);
    FUZZ_CHECK(reread->state == request->state);
    FUZZ_CHECK(reread->code == request->code);
    FUZZ_CHECK(reread->error == request->error);
    FUZZ_CHECK(reread->errorDescription == request->errorDescription);
    return 0;
}
