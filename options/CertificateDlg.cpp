/*
 * Builds the dialog that shows a certificate which failed verification and turns the user's answer
 * into a bool. AskTrustCertificate makes the dialog, shows it and suspends until it finishes; the
 * constructor fills it from the CertificateFailure. CertificateProblems passes the errors through
 * Problem, which picks a sentence by error code, and FormatFingerprint makes the stored hex
 * readable. Nothing here stores the decision: the caller gets true for Trust and false for Cancel,
 * and has to act on it.
 */
#include "options/CertificateDlg.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Joins common name, organization and country of the subject, or of the issuer when subject is
// false, leaving out empty ones. With mail.example.org, no organization and country DE it gives
// "mail.example.org, DE".
QString Names(const QSslCertificate& certificate, bool subject) {
    const auto info = [&](QSslCertificate::SubjectInfo field) {
        return (subject ? certificate.subjectInfo(field) : certificate.issuerInfo(field))
            .join(QStringLiteral(", "));
    };
    QStringList parts;
    for (const QString& part :
         {info(QSslCertificate::CommonName), info(QSslCertificate::Organization),
          info(QSslCertificate::CountryName)}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.isEmpty() ? QCoreApplication::translate("CCertificateDlg", "(none)")
                           : parts.join(QStringLiteral(", "));
}

// The label has no parent yet; the dialog becomes its parent once the form joins the dialog's
// layout.
QLabel* Selectable(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The host names a certificate was issued for, as a reader would list them.
QString IssuedFor(const QSslCertificate& certificate) {
    // The DNS alternative names come first, as host name checks go by them; the common name is
    // used just when there are none.
    QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    return names.isEmpty() ? QCoreApplication::translate("CCertificateDlg", "no host name")
                           : names.join(QStringLiteral(", "));
}

QString Problem(const QSslError& error, const QSslCertificate& shown, const QLocale& locale) {
    // An error can concern another certificate of the chain, such as an expired intermediate, so
    // names and dates are taken from that one. When the error carries no certificate, the one the
    // dialog shows stands in.
    const QSslCertificate& certificate = error.certificate().isNull() ? shown : error.certificate();
    switch (error.error()) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QCoreApplication::translate(
            "CCertificateDlg", "It was issued by an authority this computer does not know.");
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QCoreApplication::translate(
            "CCertificateDlg", "It is self-signed: no authority this computer knows vouches "
                               "for it.");
    case QSslError::HostNameMismatch:
        return QCoreApplication::translate("CCertificateDlg",
                                           "It was issued for another host name: %1.")
            .arg(IssuedFor(certificate));
    case QSslError::CertificateExpired:
        return QCoreApplication::translate("CCertificateDlg", "It expired on %1.")
            .arg(locale.toString(certificate.expiryDate(), QLocale::LongFormat));
    case QSslError::CertificateNotYetValid:
        return QCoreApplication::translate("CCertificateDlg", "It is not valid before %1.")
            .arg(locale.toString(certificate.effectiveDate(), QLocale::LongFormat));
    case QSslError::CertificateRevoked:
        return QCoreApplication::translate("CCertificateDlg", "Its issuer has revoked it.");
    // Codes without a sentence of their own share this one, which relies on the dialog showing
    // failure.reason in its details label.
    default:
        return QCoreApplication::translate("CCertificateDlg",
                                           "It failed a check named in the details below.");
    }
}

QLabel* Paragraph(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // The height of a wrapped label depends on its width, so the width is fixed to let the layout
    // work out a definite dialog size.
    label->setFixedWidth(480);
    return label;
}
} // namespace

CCertificateDlg::CCertificateDlg(const CertificateFailure& failure, const QString& configName,
                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Kerbo - Certificate"));
    const QSslCertificate& certificate = failure.certificate;
    const QLocale locale;

    auto* intro =
        Paragraph(tr("The certificate of the server for configuration \"%1\" could not be "
                     "verified.")
                      .arg(configName));
    auto* problems = Paragraph(CertificateProblems(failure).join(QLatin1Char('\n')));
    problems->setObjectName(QStringLiteral("problems"));
    problems->setHidden(problems->text().isEmpty());
    auto* details = Paragraph(tr("Details: %1").arg(failure.reason));
    details->setObjectName(QStringLiteral("details"));
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont smaller = details->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
    details->setFont(smaller);
    auto* form = new QFormLayout;
    form->addRow(tr("Subject:"), Selectable(Names(certificate, true)));
    form->addRow(tr("Issuer:"), Selectable(Names(certificate, false)));
    form->addRow(tr("Valid from:"),
                 Selectable(locale.toString(certificate.effectiveDate(), QLocale::LongFormat)));
    form->addRow(tr("Valid until:"),
                 Selectable(locale.toString(certificate.expiryDate(), QLocale::LongFormat)));
    // Two rows of sixteen byte pairs.
    QString pairs = FormatFingerprint(failure.fingerprint);
    // A SHA-256 digest has 64 hex digits, so 32 pairs and 31 colons make 95 characters. Sixteen
    // pairs with their colons fill indexes 0 to 47, so the colon at 47 becomes the line break. A
    // text of 48 characters or fewer stays on one row.
    if (pairs.size() > 48)
        pairs[47] = QLatin1Char('\n');
    auto* digest = Selectable(pairs);
    digest->setObjectName(QStringLiteral("fingerprint"));
    digest->setFont(QFont(QStringLiteral("monospace")));
    form->addRow(tr("SHA-256 fingerprint:"), digest);
    auto* question = Paragraph(
        tr("Trust this certificate only if the fingerprint is the one your mail provider gives. "
           "Kerbo then accepts it for this configuration until you forget it on the Server "
           "Information page of the options."));

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(tr("&Trust"), QDialogButtonBox::AcceptRole);
    // Cancel is the default button, so pressing Enter at once does not trust the certificate.
    buttons->addButton(QDialogButtonBox::Cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(problems);
    layout->addWidget(details);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(question);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QCoro::Task<bool> AskTrustCertificate(QWidget* parent, CertificateFailure failure,
                                      QString configName) {
    // The parent owns the dialog and may delete it during the wait; the QPointer then turns null
    // and the check below skips deleteLater().
    QPointer<CCertificateDlg> dialog = new CCertificateDlg(failure, configName, parent);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    // Deleted after the answer is in: the wait resumes through a queued call on the dialog.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

QStringList CertificateProblems(const CertificateFailure& failure) {
    const QLocale locale;
    QStringList problems;
    for (const QSslError& error : failure.errors) {
        const QString problem = Problem(error, failure.certificate, locale);
        // Several codes lead to the same sentence: an unknown issuer often brings both
        // UnableToGetLocalIssuerCertificate and UnableToVerifyFirstCertificate, which are then
        // listed once. The order of the errors is kept.
        if (!problems.contains(problem))
            problems << problem;
    }
    return problems;
}

QString FormatFingerprint(const QString& hex) {
    QStringList pairs;
    // Takes two digits at a time: "0a1bff" becomes "0A:1B:FF". An empty string gives an empty one,
    // and an odd last digit stands alone.
    for (int i = 0; i < hex.size(); i += 2)
        pairs << hex.mid(i, 2).toUpper();
    return pairs.join(QLatin1Char(':'));
}
