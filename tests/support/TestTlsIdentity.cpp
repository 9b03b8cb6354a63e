#include "tests/support/TestTlsIdentity.h"

#include <QCryptographicHash>

namespace {
// Made once with "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
// -days 36500 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"; it protects nothing.
const char certificatePem[] = "-----BEGIN CERTIFICATE-----\n"
                              "MIIBkDCCATagAwIBAgIUOvv7Pfk2JKYrBDMYNcEWEJtEAQAwCgYIKoZIzj0EAwIw\n"
                              "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxODIwMDEwMVoYDzIxMjYxMTI0\n"
                              "MjAwMTAxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                              "PQMBBwNCAAT19cPtHHvF5qCdv/XHJ/waflEaDKuNpsl3xN0Ld0xo3FiwC0U9UEFO\n"
                              "+ol1hd/hRLkUDb4p9k8inQ72DZxnRbKlo2QwYjAdBgNVHQ4EFgQUic5MAq4r5abn\n"
                              "U0TzUvqxFNFFKhgwHwYDVR0jBBgwFoAUic5MAq4r5abnU0TzUvqxFNFFKhgwDwYD\n"
                              "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC\n"
                              "ICA5V93Ir+3sc0zzMLyKrK1ZJd63DWwhjEq2ZhP6hXgiAiEAtymZk0Q/Yue3vihX\n"
                              "1g0P+0hicp64HFd8uEDsm6N8hno=\n"
                              "-----END CERTIFICATE-----\n";
const char keyPem[] = "-----BEGIN PRIVATE KEY-----\n"
                      "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgvwdeqc9i/9jZkcpG\n"
                      "2mrtsL/tgfr641KVgjbla93PlyWhRANCAAT19cPtHHvF5qCdv/XHJ/waflEaDKuN\n"
                      "psl3xN0Ld0xo3FiwC0U9UEFO+ol1hd/hRLkUDb4p9k8inQ72DZxnRbKl\n"
                      "-----END PRIVATE KEY-----\n";
} // namespace

TestTlsIdentity TestTlsIdentity::Make() {
    TestTlsIdentity identity;
    identity.certificate = QSslCertificate(QByteArray(certificatePem), QSsl::Pem);
    identity.key = QSslKey(QByteArray(keyPem), QSsl::Ec, QSsl::Pem);
    identity.fingerprint =
        QString::fromLatin1(identity.certificate.digest(QCryptographicHash::Sha256).toHex());
    return identity;
}
