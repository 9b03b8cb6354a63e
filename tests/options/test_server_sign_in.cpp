// The sign-in part of the Server Information page: the method shows its own fields, the
// provider presets fill the endpoints, and "Sign in..." runs the browser sign-in at the test's
// provider, whose refresh token OK stores protected.
#include "SheetTestSupport.h"
#include "config/PasswordProtection.h"
#include "oauth/OAuthProviders.h"
#include "tests/support/OAuthServerFixture.h"
#include "tests/support/doubles/RecordingDesktop.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

using namespace SheetTest;

// Drives the server page of a property sheet through its own controls, then checks both what the
// page displays and what OK writes to the settings store. Every test starts from a fresh fixture
// holding one configuration, Work, opens the sheet at the server page, changes combo boxes and
// line edits, clicks OK and reads the stored strings back. The sign-in test adds a provider
// fixture and a desktop double whose browser hook passes the address to that provider. Its stored
// token can be read back because password protection is set up once, before the first test.
class TestServerSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> m_f;

    CMyPropertySheet& ShowServerPage() {
        CMyPropertySheet& sheet = m_f->Show();
        ClickTab(sheet, 1);
        return sheet;
    }
    // The fallback text keeps a missing key apart from one stored empty: the password row expects
    // TokenCommand to be "", so a key that was never written would fail there.
    QString Value(const QString& name) {
        return m_f->Store().GetProfileString(CSettingsStore::ConfigurationsPrefix + "Work", name,
                                             "(absent)");
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    // Runs before each test and each data row, so the three method rows get three separate stores
    // and none sees what an earlier OK saved.
    void init() {
        m_f = std::make_unique<Fixture>();
        m_f->AddConfiguration("Work", {{"Server", "imap.work.example"}, {"Port", 993}});
    }
    // Qt Test calls this even when a failed check has returned early from the test.
    void cleanup() { m_f.reset(); }

    // The two flags are the expected visibility of each group, and "stored" is the text expected
    // under Authentication. Token command, for example, hides the OAuth group, shows the command
    // group and stores "2".
    void methodShowsItsFields_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("oauth");
        QTest::addColumn<bool>("command");
        QTest::addColumn<QString>("stored");
        QTest::newRow("password") << "Password" << false << false << "0";
        QTest::newRow("OAuth 2.0") << "OAuth 2.0" << true << false << "1";
        QTest::newRow("token command") << "Token command" << false << true << "2";
    }
    void methodShowsItsFields() {
        QFETCH(QString, method);
        QFETCH(bool, oauth);
        QFETCH(bool, command);
        QFETCH(QString, stored);
        CMyPropertySheet& sheet = ShowServerPage();
        CMyPropertyPage1& page = sheet.m_pageServer;
        QVERIFY(!Control<QGroupBox>(&page, "oauth")->isVisible());
        QVERIFY(!Control<QGroupBox>(&page, "tokenCommandGroup")->isVisible());
        Choose(Control<QComboBox>(&page, "authentication"), method);
        QCOMPARE(Control<QGroupBox>(&page, "oauth")->isVisible(), oauth);
        QCOMPARE(Control<QGroupBox>(&page, "tokenCommandGroup")->isVisible(), command);
        // Password is already the method in effect, so choosing it again must not count as a
        // change; the other two rows must.
        QCOMPARE(page.IsConnectionChanged(), method != "Password");
        if (command)
            Type(Control<QLineEdit>(&page, "tokenCommand"), "pass show 'mail token'");
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QCOMPARE(Value("Authentication"), stored);
        QCOMPARE(Value("TokenCommand"), command ? "pass show 'mail token'" : "");
    }

    // A preset fills the endpoints and keeps them; Custom lets them be typed.
    void providerPresets() {
        CMyPropertySheet& sheet = ShowServerPage();
        CMyPropertyPage1& page = sheet.m_pageServer;
        Choose(Control<QComboBox>(&page, "authentication"), "OAuth 2.0");
        auto* tokenUrl = Control<QLineEdit>(&page, "tokenUrl");
        Choose(Control<QComboBox>(&page, "provider"), "Microsoft");
        QCOMPARE(tokenUrl->text(), OAuthProviderPresets()[1].tokenUrl);
        QCOMPARE(Control<QLineEdit>(&page, "scopes")->text(),
                 "https://outlook.office.com/IMAP.AccessAsUser.All offline_access");
        QVERIFY(tokenUrl->isReadOnly());
        Choose(Control<QComboBox>(&page, "provider"), "Custom");
        QVERIFY(!tokenUrl->isReadOnly());
        QCOMPARE(tokenUrl->text(), OAuthProviderPresets()[1].tokenUrl); // kept to edit
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        QCOMPARE(Value("OAuthProvider"), "2");
        QCOMPARE(Value("OAuthTokenUrl"), OAuthProviderPresets()[1].tokenUrl);
    }

    void signInStoresTheRefreshTokenProtected() {
        OAuthServerFixture provider;
        QVERIFY(provider.IsRunning());
        CRecordingDesktop desktop;
        // Has to be set before "signIn" is clicked. The lambda holds the provider by reference,
        // which is sound because the provider is declared first and so destroyed last.
        desktop.Browser = [&](const QUrl& url) { provider.Browse(url); };
        CMyPropertySheet& sheet = ShowServerPage();
        CMyPropertyPage1& page = sheet.m_pageServer;
        Choose(Control<QComboBox>(&page, "authentication"), "OAuth 2.0");
        // Custom comes before the typing because a preset leaves the token URL read-only.
        Choose(Control<QComboBox>(&page, "provider"), "Custom");
        Type(Control<QLineEdit>(&page, "authorizationUrl"), provider.Url("/authorize"));
        Type(Control<QLineEdit>(&page, "tokenUrl"), provider.Url("/token"));
        Type(Control<QLineEdit>(&page, "clientId"), "kerbo-test");
        Type(Control<QLineEdit>(&page, "clientSecret"), "s3cret-of-the-client");
        auto* state = Control<QLabel>(&page, "signInState");
        QCOMPARE(state->text(), "Not signed in.");
        Click(Control<QPushButton>(&page, "signIn"));
        // The sign-in finishes through the event loop, which this macro keeps running while it
        // polls the label for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), "Signed in.", 20000);
        QCOMPARE(desktop.Take(), QStringList{"browse"});
        QCOMPARE(provider.Count("authorization_code"), 1);
        // The token is shown nowhere on the page.
        for (QLineEdit* edit : page.findChildren<QLineEdit*>())
            QVERIFY(!edit->text().contains(page.m_strOAuthRefreshToken));
        // Copied before OK, so the later comparisons don't depend on the page.
        const QString refreshToken = page.m_strOAuthRefreshToken;
        Click(SheetButton(sheet, QDialogButtonBox::Ok));
        const QString stored = Value("OAuthRefreshToken");
        QVERIFY(stored.startsWith("kerbo1:"));
        QCOMPARE(UnprotectPassword(stored), refreshToken);
        QVERIFY(!Value("OAuthClientSecret").contains("s3cret"));

        // The next sheet shows it signed in, and its OK keeps the stored token.
        CMyPropertySheet& again = ShowServerPage();
        QCOMPARE(Control<QLabel>(&again.m_pageServer, "signInState")->text(), "Signed in.");
        Click(SheetButton(again, QDialogButtonBox::Ok));
        // Compares the unprotected tokens, so the test still passes if protecting the same token
        // again yields different stored text.
        QCOMPARE(UnprotectPassword(Value("OAuthRefreshToken")), refreshToken);
    }
};

QTEST_MAIN(TestServerSignIn)
#include "test_server_sign_in.moc"
