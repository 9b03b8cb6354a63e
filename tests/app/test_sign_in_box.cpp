// A lapsed OAuth 2.0 sign-in in the main window: a box that does not hold up the other
// configurations, and a new sign-in through the browser from it, with a real Dovecot and the
// test's provider.
#include "imap/ImapSession.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/OAuthServerFixture.h"
#include "tests/support/window/KerboFixture.h"

// The provider and the Dovecot server start once and serve the whole run, while k is built anew
// for each test. m_provider is declared first and so destroyed last, after the server that was
// given its address.
class TestSignInBox : public QObject {
    Q_OBJECT
    std::unique_ptr<OAuthServerFixture> m_provider;
    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<KerboFixture> k;

    TestConfig Account(const QString& name) {
        TestConfig c(name, m_dovecot->ImapPort());
        c.password = QStringLiteral("kerbo");
        c.encryption = 2; // STARTTLS
        c.useIdle = 0;
        return c;
    }
    // A configuration that signs in with OAuth 2.0 and holds a refresh token the provider
    // does not know (revoked).
    void AddOAuthConfig(const QString& name) {
        k->AddConfig(Account(name));
        const QString section = CSettingsStore::ConfigurationsPrefix + name;
        k->store->WriteProfileInt(section, "Authentication", 1);
        k->store->WriteProfileInt(section, "OAuthProvider", 2);
        k->store->WriteProfileString(section, "OAuthAuthorizationUrl",
                                     m_provider->Url("/authorize"));
        k->store->WriteProfileString(section, "OAuthTokenUrl", m_provider->Url("/token"));
        k->store->WriteProfileString(section, "OAuthClientId", "kerbo-test");
        // This exact text is what the test later waits to see replaced, so both places have to
        // change together.
        QVERIFY(StoreRefreshToken(*k->store, name, "revoked-long-ago"));
    }
    // The slot number is looked up by name, so the tests do not depend on the order in which slots
    // are filled; a name that no slot holds gives -1.
    int SlotOf(const CNotifierDlg& dlg, const QString& name) {
        for (int i = 0; i < CNotifierDlg::MaxSlots; ++i) {
            if (dlg.Config(i).Name() == name)
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        // The provider comes first, because the Dovecot server is handed its introspection address
        // when it is built.
        m_provider = std::make_unique<OAuthServerFixture>();
        QVERIFY(m_provider->IsRunning());
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{"kerbo", "kerbo"}}, m_provider->Url("/introspect"));
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        // Account asks for STARTTLS, so the certificate authority of the test server must be known
        // to the client before the first poll.
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void init() { k = std::make_unique<KerboFixture>(); }
    void cleanup() { k.reset(); }

    void revokedSignInAsksWithoutHoldingUpOthers() {
        k->AddConfig(Account("Work"));
        AddOAuthConfig("Mail");
        // One message serves two checks: Work must count it while Mail is still shut out, and Mail
        // after its new sign-in.
        QVERIFY(m_dovecot->Deliver("kerbo", DovecotFixture::Message("hello")));
        CNotifierDlg& dlg = k->Open("Work");
        QVERIFY(k->WaitForPoll());
        const int work = SlotOf(dlg, "Work");
        const int mail = SlotOf(dlg, "Mail");
        QVERIFY(dlg.Table().Slot(work).IsLoggedIn());
        QVERIFY(dlg.Status(work).GetTotal() >= 1); // checked while the box is open
        QVERIFY(!dlg.Table().Slot(mail).IsLoggedIn());

        QMessageBox* box = KerboFixture::WaitForMessageBox();
        QVERIFY(box);
        QCOMPARE(box->objectName(), "signInBox");
        QVERIFY(!box->isModal());
        QVERIFY(box->text().startsWith("The sign-in of \"Mail\" no longer works"));
        // Another poll asks no second time while the box is open.
        QVERIFY(k->Poll());
        int boxes = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            boxes += widget->objectName() == "signInBox" && widget->isVisible();
        QCOMPARE(boxes, 1);

        // The handler must be in place before the click below, which starts the sign-in and so
        // opens the address with it.
        k->desktop->Browser = [this](const QUrl& url) { m_provider->Browse(url); };
        const QString section = CSettingsStore::ConfigurationsPrefix + "Mail";
        box->buttons().constFirst()->click();
        // The sign-in goes on after the click has returned, so the token is watched for up to 20
        // seconds; it is stored protected and has to be unprotected before the comparison.
        QTRY_VERIFY_WITH_TIMEOUT(UnprotectPassword(k->store->GetProfileString(
                                     section, "OAuthRefreshToken")) != "revoked-long-ago",
                                 20000);
        QVERIFY(k->desktop->Take().contains("browse"));
        QVERIFY(k->Poll());
        QVERIFY(dlg.Table().Slot(mail).IsLoggedIn());
        QVERIFY(dlg.Status(mail).GetTotal() >= 1);
    }
};

QTEST_MAIN(TestSignInBox)
#include "test_sign_in_box.moc"
