#include "tests/support/TestTlsIdentity.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

std::optional<TestTlsIdentity> TestTlsIdentity::Make() {
    QTemporaryDir dir;
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                   dir.filePath("cert.pem")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        qWarning() << "openssl failed:" << openssl.readAll();
        return std::nullopt;
    }
    TestTlsIdentity identity;
    identity.certificate = QSslCertificate(ReadAll(dir.filePath("cert.pem")), QSsl::Pem);
    identity.key = QSslKey(ReadAll(dir.filePath("key.pem")), QSsl::Ec, QSsl::Pem);
    identity.fingerprint =
        QString::fromLatin1(identity.certificate.digest(QCryptographicHash::Sha256).toHex());
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}
