#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

// A self-signed certificate for 127.0.0.1 with its key, made by openssl at test time, for a
// scripted server that speaks TLS; clients accept it by its fingerprint.
struct TestTlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
    QString fingerprint; // SHA-256, lower-case hex

    // Nothing, with a warning, when openssl failed.
    static std::optional<TestTlsIdentity> Make();
};
