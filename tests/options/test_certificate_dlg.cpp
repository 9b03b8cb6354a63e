// The certificate dialog over a certificate made at test time by openssl (a server certificate
// signed by a test authority) and over the one a private Dovecot gives for another host name,
// and the stored trust it leads to.

#include "SheetTestSupport.h"
#include "config/PasswordProtection.h"
#include "config/StoredValues.h"
#include "imap/ImapSession.h"
#include "options/CertificateDlg.h"
#include "tests/support/DovecotFixture.h"

#include <QCoroTask>
#include <QLabel>
#include <QProcess>

using namespace SheetTest;

namespace {
// Runs openssl in dir; its standard output, or a fatal error.
QByteArray OpenSsl(const QTemporaryDir& dir, const QStringList& arguments) {
    // A missing openssl and a run over 30 seconds both make waitForFinished return false, so the
    // exit code is read only after a process that ended. qFatal stops the whole test program,
    // because no later test could work without the files.
    QProcess openssl;
    openssl.setWorkingDirectory(dir.path());
    openssl.start("openssl", arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(arguments.join(' ')),
               openssl.readAllStandardError().constData());
    return openssl.readAllStandardOutput();
}

// Takes the labels at every depth below the dialog, hidden ones included, so a caller can look for
// a text without knowing which label holds it.
QStringList Texts(const QWidget* dialog) {
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}
} // namespace

// initTestCase makes the certificate once and the other tests share it, so a test that needs
// different errors must change a copy of m_failure.
class TestCertificateDlg : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled by initTestCase from server.pem, with a single unknown-issuer error; askTrust relies
    // on the text of that error.
    CertificateFailure m_failure;
    QString m_opensslFingerprint; // as openssl prints it: upper-case pairs and colons

    // Runs the event loop for up to 5 seconds until a certificate dialog is visible. A timeout
    // ends the program, so callers get a usable pointer and need no null check. The visibility
    // test passes over a closed dialog that has not been destroyed yet.
    CCertificateDlg* WaitForDialog() {
        CCertificateDlg* found = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    for (QWidget* widget : QApplication::topLevelWidgets()) {
                        if (auto* dialog = qobject_cast<CCertificateDlg*>(widget);
                            dialog && dialog->isVisible())
                            found = dialog;
                    }
                    return found != nullptr;
                },
                5000))
            qFatal("no certificate dialog appeared");
        return found;
    }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        // "-nodes" leaves the keys unencrypted; otherwise openssl would ask for a passphrase and
        // the run could not finish unattended.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                "-nodes"};
        // The order matters: signing needs the authority's key and certificate from this step and
        // the request from the next one.
        OpenSsl(m_dir, QStringList{"req", "-x509"} + ec +
                           QStringList{"-days", "30", "-subj", "/CN=Kerbo Test Authority",
                                       "-keyout", "ca.key", "-out", "ca.pem"});
        OpenSsl(m_dir, QStringList{"req"} + ec +
                           QStringList{"-subj", "/CN=imap.test.example/O=Test Mail", "-keyout",
                                       "server.key", "-out", "server.csr"});
        // "-CAcreateserial" makes the authority's serial number file, which does not exist yet in
        // the fresh directory.
        OpenSsl(m_dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                        "-CAcreateserial", "-days", "10", "-out", "server.pem"});
        const QByteArray printed =
            OpenSsl(m_dir, {"x509", "-in", "server.pem", "-noout", "-fingerprint", "-sha256"});
        // openssl prints a label, "=" and the pairs on one line, so the part after the last "="
        // without the line end is the fingerprint.
        m_opensslFingerprint = QString::fromLatin1(printed.trimmed().split('=').last());

        const auto certificates = QSslCertificate::fromPath(m_dir.filePath("server.pem"));
        // fromPath gives an empty list for a file it cannot read, and first() on that list would
        // be undefined.
        QCOMPARE(certificates.size(), 1);
        m_failure.certificate = certificates.first();
        // As the session fills it in: SHA-256 of the DER form in lower-case hex.
        m_failure.fingerprint =
            QString::fromLatin1(m_failure.certificate.digest(QCryptographicHash::Sha256).toHex());
        const QSslError unknownIssuer(QSslError::UnableToGetLocalIssuerCertificate,
                                      m_failure.certificate);
        m_failure.errors = {unknownIssuer};
        m_failure.reason = unknownIssuer.errorString();
    }

    // Builds the dialog without showing it and reads one label by its object name. The name must
    // exist, since findChild returns null otherwise. QTest does not run this slot as a test
    // because it takes parameters.
    QString Shown(const CertificateFailure& failure, const char* label) {
        const CCertificateDlg dialog(failure, "Home");
        return dialog.findChild<QLabel*>(label)->text();
    }

    // Each fault the TLS library reports is told in plain words, once for each kind, with
    // the library's own texts below.
    void faultsInPlainWords_data() {
        QTest::addColumn<QList<QSslError::SslError>>("errors");
        QTest::addColumn<QStringList>("problems");
        // Shared by the rows for different issuer errors, which must lead to the same sentence.
        const QString unknown = "It was issued by an authority this computer does not know.";
        // The dates differ on every run, so the expected text is built from the certificate itself
        // in the current locale.
        const QString expired =
            "It expired on " +
            QLocale().toString(m_failure.certificate.expiryDate(), QLocale::LongFormat) + ".";
        QTest::newRow("unknown issuer")
            << QList{QSslError::UnableToGetLocalIssuerCertificate} << QStringList{unknown};
        // Two errors of one kind give a single sentence, not the same one twice.
        QTest::newRow("issuer missing from the chain")
            << QList{QSslError::UnableToGetIssuerCertificate,
                     QSslError::UnableToVerifyFirstCertificate}
            << QStringList{unknown};
        QTest::newRow("self-signed")
            << QList{QSslError::SelfSignedCertificate}
            << QStringList{"It is self-signed: no authority this computer knows vouches for it."};
        // The host in the sentence comes from the certificate's subject, not from the server that
        // was asked for.
        QTest::newRow("another host, named")
            << QList{QSslError::HostNameMismatch}
            << QStringList{"It was issued for another host name: imap.test.example."};
        QTest::newRow("expired") << QList{QSslError::CertificateExpired} << QStringList{expired};
        QTest::newRow("not yet valid")
            << QList{QSslError::CertificateNotYetValid}
            << QStringList{
                   "It is not valid before " +
                   QLocale().toString(m_failure.certificate.effectiveDate(), QLocale::LongFormat) +
                   "."};
        QTest::newRow("revoked") << QList{QSslError::CertificateRevoked}
                                 << QStringList{"Its issuer has revoked it."};
        QTest::newRow("several, in the library's order")
            << QList{QSslError::CertificateExpired, QSslError::UnableToGetLocalIssuerCertificate,
                     QSslError::HostNameMismatch}
            << QStringList{expired, unknown,
                           "It was issued for another host name: imap.test.example."};
        // An error without a sentence of its own still gives one, pointing to the library's text
        // in the details.
        QTest::newRow("another fault")
            << QList{QSslError::InvalidPurpose}
            << QStringList{"It failed a check named in the details below."};
    }
    void faultsInPlainWords() {
        QFETCH(QList<QSslError::SslError>, errors);
        QFETCH(QStringList, problems);
        // The row's errors replace those of a copy, so the shared failure stays as askTrust needs
        // it.
        CertificateFailure failure = m_failure;
        failure.errors.clear();
        QStringList reasons;
        for (const QSslError::SslError code : errors) {
            failure.errors << QSslError(code, m_failure.certificate);
            reasons << failure.errors.last().errorString();
        }
        // The errors' texts are joined with "; ", as the details label must repeat them unchanged,
        // while the problems label has one sentence per line.
        failure.reason = reasons.join("; ");
        QCOMPARE(CertificateProblems(failure), problems);
        QCOMPARE(Shown(failure, "problems"), problems.join('\n'));
        QCOMPARE(Shown(failure, "details"), "Details: " + failure.reason);
    }

    // The certificate a real server gives for another host name is told as such, naming the
    // host it was issued for.
    void dovecotCertificateForAnotherHost() {
        DovecotFixture dovecot;
        QVERIFY2(dovecot.IsRunning(), qPrintable(dovecot.Error()));
        CImapSession session;
        // waitFor runs the event loop until the coroutine ends, since a test slot cannot await it.
        // The connection has to fail for the session to hold a certificate failure.
        QCOMPARE(QCoro::waitFor(session.Connect("127.0.0.3", dovecot.OtherHostPort(),
                                                {Encryption::ImplicitTls, {}})),
                 -1);
        const CertificateFailure& failure = session.LastCertificateFailure();
        QVERIFY(!failure.errors.isEmpty());
        // Looks for the one sentence instead of comparing the list, because this certificate may
        // have other faults too.
        QVERIFY2(CertificateProblems(failure).contains(
                     "It was issued for another host name: mail.other.example."),
                 qPrintable(CertificateProblems(failure).join('|')));
        QCOMPARE(Shown(failure, "details"), "Details: " + failure.reason);
    }

    // A stored fingerprint reads as openssl prints it.
    void fingerprintForReading() {
        // The stored form is 64 lower-case digits without separators; for instance "0aff" at its
        // start reads "0A:FF".
        QCOMPARE(FormatFingerprint(m_failure.fingerprint), m_opensslFingerprint);
    }

    // The user sees subject, issuer, validity, fingerprint and the reason, and decides.
    void askTrust_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("Trust") << "&Trust" << true;
        QTest::newRow("Cancel") << "Cancel" << false;
        // An empty answer stands for the Escape key, as there is no button to name.
        QTest::newRow("Escape") << "" << false;
    }
    void askTrust() {
        QFETCH(QString, answer);
        QFETCH(bool, trusted);
        // Empty until the dialog is answered, which keeps "no answer yet" apart from a refusal.
        std::optional<bool> result;
        // The captures live in the lambda object, not in the coroutine, so it is kept in a
        // variable that outlasts the question.
        auto ask = [&]() -> QCoro::Task<> {
            result = co_await AskTrustCertificate(nullptr, m_failure, "Home");
        };
        // Not awaited: the coroutine runs until it waits for the answer, then control returns here
        // with the dialog open.
        ask();
        CCertificateDlg* dialog = WaitForDialog();
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        const QString shown = Texts(dialog).join('\n');
        // These are the subject's name and organisation, the issuer, the configuration's name and
        // part of the error text in m_failure.reason.
        for (const QString expected : {"imap.test.example, Test Mail", "Kerbo Test Authority",
                                       "\"Home\"", "could not be found"})
            QVERIFY2(shown.contains(expected), qPrintable(expected));
        QVERIFY(shown.contains(
            QLocale().toString(m_failure.certificate.expiryDate(), QLocale::LongFormat)));
        QVERIFY(shown.contains(
            QLocale().toString(m_failure.certificate.effectiveDate(), QLocale::LongFormat)));
        auto* fingerprint = dialog->findChild<QLabel*>("fingerprint");
        // The label breaks the fingerprint over lines, each break standing in place of a colon:
        // "AA:BB", newline, "CC:DD" becomes "AA:BB:CC:DD".
        QCOMPARE(fingerprint->text().split('\n').join(':'), m_opensslFingerprint);

        if (answer.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // Button texts keep their "&" mnemonic, so the answers must too. If none matches,
            // nothing is clicked and the wait below fails.
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == answer)
                    Click(button);
            }
        }
        // The click only closes the dialog; the waiting coroutine may need the event loop before
        // it sets the result.
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        QCOMPARE(*result, trusted);
    }

    // The trust is stored for that configuration alone, and the options show it.
    void storedTrustShowsOnTheServerPage() {
        Fixture f;
        f.AddConfiguration("Home", {{"Server", "imap.test.example"}});
        f.AddConfiguration("Work", {{"Server", "imap.work.example"}});
        const QString& fingerprint = m_failure.fingerprint;
        QVERIFY(StoreTrustedCertificate(f.Store(), "Home", fingerprint));
        // A name with a slash is refused here as well, and the call reports it by returning false.
        QVERIFY(!StoreTrustedCertificate(f.Store(), "Ho/me", fingerprint));
        const QString section = CSettingsStore::ConfigurationsPrefix;
        QCOMPARE(f.Store().GetProfileString(section + "Home", "TrustedCertificate"), fingerprint);
        QCOMPARE(f.Store().GetProfileString(section + "Work", "TrustedCertificate"), QString());
        // Storing the trust must leave the configuration's other values alone.
        QCOMPARE(f.Store().GetProfileString(section + "Home", "Server"), "imap.test.example");

        CMyPropertySheet& sheet = f.Show();
        // "Home" sorts before "Work", so the sheet opens with it loaded and the server page shows
        // its fingerprint, in the form for reading.
        ClickTab(sheet, 1);
        QCOMPARE(Control<QLineEdit>(&sheet.m_pageServer, "certificate")->text(),
                 m_opensslFingerprint);
    }
};

// The dialogs are widgets and need the QApplication this macro creates; a guiless main would not
// do.
QTEST_MAIN(TestCertificateDlg)
#include "test_certificate_dlg.moc"
