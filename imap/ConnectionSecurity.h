#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

// Connection security of a configuration, as stored in its "Encryption" value.
enum class Encryption { Automatic = 0, ImplicitTls = 1, StartTls = 2, None = 3 };

// The certificate that failed verification, for the user to inspect and trust.
struct CertificateFailure {
    QSslCertificate certificate;
    QString fingerprint;     // SHA-256 of the DER encoding, 64 lower-case hex digits
    QString reason;          // the TLS library's texts of errors, joined
    QList<QSslError> errors; // what verification found, for telling the user in plain words
};
