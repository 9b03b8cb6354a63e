#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// The SHA-256 of the certificate's DER encoding as 64 lower-case hexadecimal digits.
QString CertificateFingerprint(const QSslCertificate& certificate);

// Whether two fingerprints name the same certificate, ignoring case, colons and spaces.
// An empty fingerprint matches nothing.
bool SameFingerprint(const QString& a, const QString& b);

// Certificate authorities trusted on top of the system's store: those added with
// AddExtraCaCertificates, and those in the PEM file that KERBO_EXTRA_CA_FILE names, read once.
QList<QSslCertificate> ExtraCaCertificates();
void AddExtraCaCertificates(const QList<QSslCertificate>& certificates);
