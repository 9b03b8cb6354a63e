#pragma once

#include "imap/ConnectionSecurity.h"

#include <QCoroTask>
#include <QDialog>

// Shows a server certificate that failed verification (subject, issuer, validity, SHA-256
// fingerprint and, in plain words, why it failed) and lets the user trust it for one
// configuration. The failure's fingerprint is shown as the session gave it.
class CCertificateDlg : public QDialog {
    Q_OBJECT
public:
    CCertificateDlg(const CertificateFailure& failure, const QString& configName,
                    QWidget* parent = nullptr);
};

// Asks the user, without blocking the event loop, whether to trust the certificate for the
// named configuration; true when the user chose to trust it.
QCoro::Task<bool> AskTrustCertificate(QWidget* parent, CertificateFailure failure,
                                      QString configName);

// What verification found, one plain sentence for each kind of fault (the TLS library's own
// texts are in failure.reason).
QStringList CertificateProblems(const CertificateFailure& failure);

// A stored fingerprint for reading: upper-case byte pairs joined by colons.
QString FormatFingerprint(const QString& hex);
