/*
 * Compares certificates by normalised SHA-256 fingerprints and keeps one process-wide list of
 * extra certificate authorities. The getter and the adder both reach that list through a
 * function-local static, so whichever runs first loads the PEM file.
 */
#include "imap/ImapTls.h"

#include <QCryptographicHash>

namespace {

QString Normalised(const QString& fingerprint) {
    QString normal = fingerprint.toLower();
    normal.remove(QLatin1Char(':'));
    normal.remove(QLatin1Char(' '));
    return normal;
}

QList<QSslCertificate>& ExtraCas() {
    static QList<QSslCertificate> certificates = [] {
        const QString file = qEnvironmentVariable("KERBO_EXTRA_CA_FILE");
        return file.isEmpty() ? QList<QSslCertificate>{}
                              : QSslCertificate::fromPath(file, QSsl::Pem);
    }();
    return certificates;
}

} // namespace

QString CertificateFingerprint(const QSslCertificate& certificate) {
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

bool SameFingerprint(const QString& a, const QString& b) {
    const QString normalA = Normalised(a);
    // "AB:CD" and "ab cd" both normalise to "abcd"; a string of separators alone counts as empty.
    return !normalA.isEmpty() && normalA == Normalised(b);
}

QList<QSslCertificate> ExtraCaCertificates() {
    return ExtraCas();
}

void AddExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    ExtraCas().append(certificates);
}
