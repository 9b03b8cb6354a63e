#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A self-signed certificate for 127.0.0.1 with its key, for a scripted server that speaks
// TLS; clients accept it by its fingerprint.
struct TestTlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
    QString fingerprint; // SHA-256, lower-case hex

    static TestTlsIdentity Make();
};
