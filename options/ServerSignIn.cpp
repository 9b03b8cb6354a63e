// The Server Information page's sign-in: the method, the OAuth 2.0 client with its provider
// presets and the "Sign in..." button, and the token command.
#include "options/ServerPage.h"

#include "config/MailConfig.h"
#include "oauth/OAuthClient.h"
#include "oauth/OAuthProviders.h"
#include "platform/Desktop.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {
using namespace std::chrono_literals;
// The user may need a while to find the password of the provider's page.
constexpr auto signInTimeLimit = 10min;
} // namespace

// Builds the method box and the two groups beside it, all in the page's form. Values arrive later
// through ExchangeSignIn, which also decides what is visible, so nothing is hidden or filled here.
void CMyPropertyPage1::BuildSignInControls(QFormLayout* form) {
    // The entries in the order of the SignInMethod values.
    m_cbAuthentication = Named("authentication", new QComboBox(this));
    m_cbAuthentication->addItems({tr("Password"), tr("OAuth 2.0"), tr("Token command")});
    form->addRow(tr("Sign in with:"), m_cbAuthentication);

    m_grpOAuth = Named("oauth", new QGroupBox(tr("OAuth 2.0"), this));
    m_cbProvider = Named("provider", new QComboBox(m_grpOAuth));
    // The box index doubles as the index into OAuthProviderPresets() in OnProviderChosen, so the
    // presets keep their order and "Custom" comes last. With three presets they take 0 to 2 and
    // "Custom" takes 3, the value CustomOAuthProvider() has to match.
    for (const OAuthProviderPreset& preset : OAuthProviderPresets())
        m_cbProvider->addItem(preset.name);
    m_cbProvider->addItem(tr("Custom"));
    m_editAuthorizationUrl = Named("authorizationUrl", new QLineEdit(m_grpOAuth));
    m_editTokenUrl = Named("tokenUrl", new QLineEdit(m_grpOAuth));
    m_editScopes = Named("scopes", new QLineEdit(m_grpOAuth));
    m_editClientId = Named("clientId", new QLineEdit(m_grpOAuth));
    m_editClientSecret = Named("clientSecret", new QLineEdit(m_grpOAuth));
    m_editClientSecret->setEchoMode(QLineEdit::Password);
    m_editClientSecret->setPlaceholderText(tr("only where the provider asks one"));
    m_btnSignIn = Named("signIn", new QPushButton(tr("Sign &in..."), m_grpOAuth));
    m_lblSignIn = Named("signInState", new QLabel(m_grpOAuth));
    m_lblSignIn->setWordWrap(true);
    auto* signIn = new QHBoxLayout;
    signIn->addWidget(m_btnSignIn);
    signIn->addWidget(m_lblSignIn, 1);
    auto* oauth = new QFormLayout(m_grpOAuth);
    oauth->addRow(tr("Provider:"), m_cbProvider);
    oauth->addRow(tr("Authorization URL:"), m_editAuthorizationUrl);
    oauth->addRow(tr("Token URL:"), m_editTokenUrl);
    oauth->addRow(tr("Scopes:"), m_editScopes);
    oauth->addRow(tr("Client ID:"), m_editClientId);
    oauth->addRow(tr("Client secret:"), m_editClientSecret);
    oauth->addRow(signIn);
    form->addRow(m_grpOAuth);

    m_grpTokenCommand = Named("tokenCommandGroup", new QGroupBox(tr("Token command"), this));
    m_editTokenCommand = Named("tokenCommand", new QLineEdit(m_grpTokenCommand));
    m_editTokenCommand->setToolTip(
        tr("A program and its arguments, run without a shell; its first line of output is the "
           "access token.\nQuote arguments with spaces in '...' or \"...\"."));
    auto* command = new QFormLayout(m_grpTokenCommand);
    command->addRow(tr("Command:"), m_editTokenCommand);
    form->addRow(m_grpTokenCommand);

    // textEdited comes from the user's typing and not from setText, so filling the fields from the
    // configuration or a preset does not count as a connection change.
    for (QLineEdit* edit : {m_editAuthorizationUrl, m_editTokenUrl, m_editScopes, m_editClientId,
                            m_editClientSecret, m_editTokenCommand})
        connect(edit, &QLineEdit::textEdited, this, &CMyPropertyPage1::OnChangeServerInfo);
    // activated is likewise silent when code sets the index, but it also comes when the user picks
    // the entry already shown.
    connect(m_cbAuthentication, &QComboBox::activated, this,
            &CMyPropertyPage1::OnSignInMethodChosen);
    connect(m_cbProvider, &QComboBox::activated, this, &CMyPropertyPage1::OnProviderChosen);
    // The connection drops the returned task; QCoro starts the coroutine at once and lets it run
    // on without it.
    connect(m_btnSignIn, &QPushButton::clicked, this, &CMyPropertyPage1::OnSignIn);
}

// Moves the values between controls and members in the direction dx gives. The refresh token has
// no control and is not exchanged: OnSignIn puts it straight into its member.
void CMyPropertyPage1::ExchangeSignIn(CDataExchange& dx) {
    dx.Choice(m_cbAuthentication, m_nAuthentication);
    dx.Choice(m_cbProvider, m_nOAuthProvider);
    dx.Text(m_editAuthorizationUrl, m_strOAuthAuthorizationUrl);
    dx.Text(m_editTokenUrl, m_strOAuthTokenUrl);
    dx.Text(m_editScopes, m_strOAuthScopes);
    dx.Text(m_editClientId, m_strOAuthClientId);
    dx.Text(m_editClientSecret, m_strOAuthClientSecret);
    dx.Text(m_editTokenCommand, m_strTokenCommand);
    // Only when the controls have just been filled. This has to follow the exchanges above, as the
    // remembered method and the visible fields are read from the boxes.
    if (!dx.IsSaving()) {
        m_nShownAuthentication = m_cbAuthentication->currentIndex();
        m_lblSignIn->setText(m_bSignedIn ? tr("Signed in.") : tr("Not signed in."));
        ShowSignInFields();
    }
}

// Goes by what the boxes show, not by the members, which may still hold the values from before the
// user's pick. With "Password" both groups are hidden.
void CMyPropertyPage1::ShowSignInFields() {
    const auto method = SignInMethod(m_cbAuthentication->currentIndex());
    m_grpOAuth->setVisible(method == SignInMethod::OAuth);
    m_grpTokenCommand->setVisible(method == SignInMethod::TokenCommand);
    // A preset's endpoints are the provider's own; only "Custom" takes others.
    const bool custom = m_cbProvider->currentIndex() == CustomOAuthProvider();
    // Read-only rather than disabled, so a preset's addresses can still be selected and copied.
    for (QLineEdit* edit : {m_editAuthorizationUrl, m_editTokenUrl, m_editScopes})
        edit->setReadOnly(!custom);
}

void CMyPropertyPage1::OnSignInMethodChosen(int index) {
    // Stores the new index and compares the old one. Going from 0 to 1 yields 0 and carries on;
    // picking 1 again yields 1 and returns, so a repeated pick is no connection change.
    if (std::exchange(m_nShownAuthentication, index) == index)
        return;
    ShowSignInFields();
    OnChangeServerInfo();
}

void CMyPropertyPage1::OnProviderChosen() {
    const int provider = m_cbProvider->currentIndex();
    // "Custom" has no preset behind it: the fields keep their texts, which the user can then edit.
    // The client ID and secret stay as they are with either choice.
    if (provider < CustomOAuthProvider()) {
        const OAuthProviderPreset& preset = OAuthProviderPresets()[provider];
        m_editAuthorizationUrl->setText(preset.authorizationUrl);
        m_editTokenUrl->setText(preset.tokenUrl);
        m_editScopes->setText(preset.scopes);
    }
    ShowSignInFields();
    // Needed here because the setText calls above do not emit textEdited.
    OnChangeServerInfo();
}

// Signs in with the values the page shows, saved or not. They are copied before the wait, so edits
// made meanwhile do not affect the running sign-in.
QCoro::Task<> CMyPropertyPage1::OnSignIn() {
    const OAuthClientSettings settings{m_editAuthorizationUrl->text(), m_editTokenUrl->text(),
                                       m_editScopes->text(), m_editClientId->text(),
                                       m_editClientSecret->text()};
    QPointer<CMyPropertyPage1> self(this);
    // Keeps a second sign-in from being started on this page while one is waiting.
    m_btnSignIn->setEnabled(false);
    m_lblSignIn->setText(tr("Waiting for the browser..."));
    // The wait can last up to signInTimeLimit, during which the page stays usable. Desktop() is
    // looked up when the address is ready, so an installed replacement receives it.
    const OAuthGrant grant = co_await SignInWithBrowser(
        settings, [](const QUrl& url) { Desktop().OpenUrl(url); }, signInTimeLimit);
    // The page may have been destroyed during the wait. No member may be touched before this
    // check; self lives in the coroutine's frame and can still be read.
    if (!self)
        co_return;
    m_btnSignIn->setEnabled(true);
    // A grant without a refresh token counts as a failure too. The token and m_bSignedIn then keep
    // their earlier values; only the label changes.
    if (!grant.Succeeded() || grant.refreshToken.isEmpty()) {
        m_lblSignIn->setText(grant.Succeeded() ? tr("The provider gave no refresh token.")
                                               : grant.error);
        co_return;
    }
    m_strOAuthRefreshToken = grant.refreshToken;
    m_bSignedIn = true;
    m_lblSignIn->setText(tr("Signed in."));
    OnChangeServerInfo();
}
