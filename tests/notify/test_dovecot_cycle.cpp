// The main window against a private Dovecot over STARTTLS: mail delivered by doveadm is
// announced once, resets acknowledge it, and a wrong password asks Retry or Cancel.
#include "imap/ImapSession.h"
#include "imap/dialogs/ImapErrorDlg.h"
#include "notify/NewMailDlg.h"
#include "options/CertificateDlg.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/window/KerboFixture.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

class TestDovecotCycle : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<KerboFixture> k;

    TestConfig Account(const QString& password) {
        TestConfig c(QStringLiteral("Dovecot"), m_dovecot->ImapPort());
        c.username = QStringLiteral("kerbo");
        c.password = password;
        c.encryption = 2; // STARTTLS
        c.beep = c.displayMBox = 1;
        c.useIdle = 0; // the checks come when the test polls
        return c;
    }

    bool Deliver(const QString& subject) {
        return m_dovecot->Deliver(QStringLiteral("kerbo"), DovecotFixture::Message(subject));
    }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{QStringLiteral("kerbo"), QStringLiteral("p\"w d")}});
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void init() { k = std::make_unique<KerboFixture>(); }
    void cleanup() { k.reset(); }
    void cleanupTestCase() { m_dovecot.reset(); }

    // Mail that arrived while the program was not running is announced at its start; arrivals
    // are announced once each; pending mail stays shown until a reset, after which the same
    // messages announce nothing; flags and expunges show in the counts.
    void deliveredMailIsAnnouncedOnce() {
        k->AddConfig(Account(QStringLiteral("p\"w d")));
        k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(k->desktop->Take(), QStringList());
        k->Close();
        const QString section = CSettingsStore::ConfigurationsPrefix + QStringLiteral("Dovecot");
        QVERIFY(k->store->GetProfileString(section, QStringLiteral("UidValidity")).toUInt() != 0);
        QCOMPARE(k->store->GetProfileString(section, QStringLiteral("UidNext")),
                 QStringLiteral("1"));
        QVERIFY(Deliver(QStringLiteral("first")));
        QVERIFY(Deliver(QStringLiteral("second")));
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));
        QCOMPARE(dlg.Status(0).GetTotal(), 2);
        QCOMPARE(dlg.Status(0).GetUnread(), 2);
        QCOMPARE(k->desktop->Take(), QStringList{"beep 400 400"});
        QCOMPARE(dlg.NewMailWindows().size(), 1);
        QCOMPARE(dlg.NewMailWindows().first()->ShownMessage(),
                 QStringLiteral("New Mail on \nSERVER: 127.0.0.1\nMAILBOX: INBOX"));

        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NEW Mail"));

        QVERIFY(Deliver(QStringLiteral("third")));
        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList{"beep 400 400"});
        QCOMPARE(dlg.Status(0).GetTotal(), 3);

        dlg.OnCommand(Id::ResetAll, false);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - No New Mail"));
        QVERIFY(k->Poll());
        QCOMPARE(k->desktop->Take(), QStringList());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Kerbo - NO NEW Mail"));
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo = No New Mail"));

        QVERIFY(m_dovecot->AddFlags(QStringLiteral("kerbo"), QStringLiteral("INBOX"),
                                    QStringLiteral("\\Seen"), QStringLiteral("1")));
        QVERIFY(m_dovecot->AddFlags(QStringLiteral("kerbo"), QStringLiteral("INBOX"),
                                    QStringLiteral("\\Deleted"), QStringLiteral("2")));
        QVERIFY(k->Poll());
        QCOMPARE(dlg.Status(0).GetUnread(), 2);
        QCOMPARE(dlg.Status(0).GetDeleted(), 1);
        QVERIFY(m_dovecot->Expunge(QStringLiteral("kerbo"), QStringLiteral("INBOX"),
                                   QStringLiteral("2")));
        QVERIFY(k->Poll());
        QCOMPARE(dlg.Status(0).GetDeleted(), 0);
        QCOMPARE(dlg.Status(0).GetUnread(), 1);
        QCOMPARE(k->desktop->Take(), QStringList());
    }

    // While new mail is pending the tip names the sender and subject of the newest message on
    // a line after its usual text, cut to the tip's 63 characters, where no tray host takes its
    // markup for formatting; with "Show sender and subject" off, from the start or turned off
    // while the mail is pending, the tip is the usual text alone.
    void senderAndSubjectInTheTip_data() {
        QTest::addColumn<int>("show");
        QTest::addColumn<QString>("tip");
        QTest::newRow("on") << 1
                            << QStringLiteral(" Kerbo - NEW Mail\nAnn Example: <b>Lunch</b> on "
                                              "Frühling street…");
        QTest::newRow("off") << 0 << QStringLiteral(" Kerbo - NEW Mail");
    }
    void senderAndSubjectInTheTip() {
        QFETCH(int, show);
        QFETCH(QString, tip);
        TestConfig account = Account(QStringLiteral("p\"w d"));
        account.beep = account.displayMBox = 0;
        k->AddConfig(account);
        k->SetApp(QStringLiteral("ShowMailHeaders"), show);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        QVERIFY(m_dovecot->Deliver(QStringLiteral("kerbo"),
                                   "From: \"Ann Example\" <ann@example.org>\r\n"
                                   "Subject: <b>Lunch</b> on =?UTF-8?Q?Fr=C3=BChling?= street,\r\n"
                                   " which is a long way from here\r\n\r\nBody\r\n"));
        QVERIFY(k->Poll());
        QCOMPARE(dlg.Tray().Tip(), tip);
        QVERIFY(dlg.Tray().Tip().size() <= 63);
        QVERIFY(!Qt::mightBeRichText(dlg.Tray().Tip()));
        // Turned off while the mail is pending, the line goes at once.
        k->SetApp(QStringLiteral("ShowMailHeaders"), 0);
        dlg.LoadConfigurations();
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral(" Kerbo - NEW Mail"));
        dlg.OnCommand(Id::ResetAll, false);
        QCOMPARE(dlg.Tray().Tip(), QStringLiteral("Kerbo - No New Mail"));
    }

    // A server that accepts no password without encryption gets no LOGIN, and the box says
    // that, not that the password was wrong.
    void loginDisabledSaysWhy() {
        TestConfig config = Account(QStringLiteral("p\"w d"));
        config.server = QStringLiteral("127.0.0.2");
        config.port = m_dovecot->LoginDisabledPort();
        config.encryption = 3; // none
        k->AddConfig(config);
        CNotifierDlg& dlg = k->Open();
        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QVERIFY2(box->text().contains(QStringLiteral("accepts no password on a connection "
                                                     "without encryption")),
                 qPrintable(box->text()));
        QCOMPARE(box->standardButtons(), QMessageBox::Retry | QMessageBox::Cancel);
        QVERIFY(!dlg.Status(0).IsLoggedIn());
        KerboFixture::Answer(box, QMessageBox::Cancel);
    }

    // A wrong password is refused: the box offers Retry and Cancel, and Cancel ends the
    // program once the cycle is over; nothing is checked on that connection.
    void wrongPasswordIsCancelled() {
        k->AddConfig(Account(QStringLiteral("wrong")));
        CNotifierDlg& dlg = k->Open();
        QSignalSpy finished(&dlg, &QDialog::finished);
        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QCOMPARE(box->text(),
                 QStringLiteral("Unable to login.  Please check your user name and password."));
        QVERIFY(!dlg.Status(0).IsLoggedIn());
        KerboFixture::Answer(box, QMessageBox::Cancel);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), -4);
        QCOMPARE(dlg.Status(0).GetName(), QString());
    }

    // The configuration's encryption and trusted certificate reach the connection: a
    // certificate for another host is shown to the user, who may trust it (stored, and the
    // connection made at once) or not; one trusted before is accepted without asking; TLS
    // that cannot start gets the IMAP error box.
    void connectionSecurity_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("trustOtherCertificate");
        // "logged in", "refused", "trusted in the dialog" or "imap error"
        QTest::addColumn<QString>("outcome");
        QTest::newRow("STARTTLS, the test CA") << "127.0.0.1" << 2 << false << "logged in";
        QTest::newRow("another host's certificate, refused")
            << "127.0.0.3" << 1 << false << "refused";
        QTest::newRow("another host's certificate, trusted in the dialog")
            << "127.0.0.3" << 1 << false << "trusted in the dialog";
        QTest::newRow("another host's certificate, trusted")
            << "127.0.0.3" << 1 << true << "logged in";
        QTest::newRow("implicit TLS on the STARTTLS port")
            << "127.0.0.1" << 1 << false << "imap error";
    }
    void connectionSecurity() {
        QFETCH(QString, server);
        QFETCH(int, encryption);
        QFETCH(bool, trustOtherCertificate);
        QFETCH(QString, outcome);
        TestConfig config = Account(QStringLiteral("p\"w d"));
        config.server = server;
        config.encryption = encryption;
        config.port = server == QLatin1String("127.0.0.3") ? m_dovecot->OtherHostPort()
                                                           : m_dovecot->ImapPort();
        k->AddConfig(config);
        if (trustOtherCertificate) {
            const QByteArray fingerprint =
                m_dovecot->OtherHostCertificate().digest(QCryptographicHash::Sha256).toHex();
            k->store->WriteProfileString(CSettingsStore::ConfigurationsPrefix + config.name,
                                         QStringLiteral("TrustedCertificate"),
                                         QString::fromLatin1(fingerprint));
        }
        CNotifierDlg& dlg = k->Open();
        QSignalSpy polls(&dlg.Table(), &CMailboxTable::pollFinished);
        const QString fingerprint = QString::fromLatin1(
            m_dovecot->OtherHostCertificate().digest(QCryptographicHash::Sha256).toHex());
        const bool asked = outcome == QLatin1String("refused") ||
                           outcome == QLatin1String("trusted in the dialog");
        if (asked) {
            CCertificateDlg* question = nullptr;
            QVERIFY(QTest::qWaitFor([&] {
                question = dlg.findChild<CCertificateDlg*>();
                return question && question->isVisible();
            }));
            const auto* shown = question->findChild<QLabel*>(QStringLiteral("fingerprint"));
            QVERIFY(shown);
            // Shown in two lines for reading.
            QCOMPARE(shown->text().replace(QLatin1Char('\n'), QLatin1Char(':')),
                     FormatFingerprint(fingerprint));
            if (outcome == QLatin1String("refused"))
                question->reject();
            else
                question->accept();
        } else if (outcome == QLatin1String("imap error")) {
            CImapErrorDlg* error = nullptr;
            QVERIFY(QTest::qWaitFor([&] {
                error = dlg.findChild<CImapErrorDlg*>();
                return error && error->isVisible();
            }));
            QVERIFY(!error->Text().isEmpty());
            error->accept();
        }
        // The IMAP error box holds back no poll: the cycle may have ended already.
        QVERIFY(polls.size() > 0 || polls.wait());
        const bool trustedNow = outcome == QLatin1String("trusted in the dialog");
        QCOMPARE(dlg.Status(0).IsLoggedIn(), trustedNow || outcome == QLatin1String("logged in"));
        if (asked) {
            QCOMPARE(k->store->GetProfileString(CSettingsStore::ConfigurationsPrefix + config.name,
                                                QStringLiteral("TrustedCertificate")),
                     trustedNow ? fingerprint : QString());
        }
    }

    // The message window offers "Mark as read" beside OK: it marks exactly the messages the
    // window told of, not the one that came after it, closes the window, and the counts follow.
    void messageWindowMarksItsMailRead() {
        (void)m_dovecot->Doveadm({"mailbox", "create", "-u", "kerbo", "Marks"}); // may exist
        TestConfig account = Account(QStringLiteral("p\"w d"));
        account.mailbox = QStringLiteral("Marks");
        k->AddConfig(account);
        CNotifierDlg& dlg = k->Open();
        QVERIFY(k->WaitForPoll());
        for (const char* subject : {"first", "second"})
            QVERIFY(m_dovecot->Deliver("kerbo", DovecotFixture::Message(subject), "Marks"));
        QVERIFY(k->Poll());
        QCOMPARE(dlg.NewMailWindows().size(), 1);
        CNewMailDlg* window = dlg.NewMailWindows().first();
        QStringList buttons;
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            buttons << button->text();
        QCOMPARE(buttons, (QStringList{"&OK", "Mark as read"}));
        QVERIFY(m_dovecot->Deliver("kerbo", DovecotFixture::Message("after"), "Marks"));
        QCOMPARE(k->desktop->Take(), QStringList{"beep 400 400"});

        window->findChildren<QPushButton*>().last()->click();
        QVERIFY(!dlg.IsMessageWindowShown() || dlg.NewMailWindows().first() != window);
        QTRY_COMPARE(m_dovecot->SeenSubjects("kerbo", "Marks"), (QStringList{"first", "second"}));
        // The check that follows counts the one left, and announces it.
        QTRY_COMPARE(dlg.Status(0).GetUnread(), 1);
        QTRY_COMPARE(k->desktop->Events, QStringList{"beep 400 400"});
    }
};

QTEST_MAIN(TestDovecotCycle)
#include "test_dovecot_cycle.moc"
