// Signing in with an access token: from the OAuth 2.0 provider, refreshed as needed, or from
// the configuration's token command.
#include "engine/MailboxSlot.h"

#include "config/StoredValues.h"
#include "imap/ImapSession.h"
#include "oauth/OAuthClient.h"
#include "oauth/TokenCommand.h"

namespace {

using namespace std::chrono_literals;

constexpr auto tokenCommandTimeLimit = 30s;
// A token this close to its expiry is refreshed first: it could lapse on the way.
constexpr qint64 expiryMarginSeconds = 300;

bool SameClient(const CMailConfig& a, const CMailConfig& b) {
    return a.Username == b.Username && a.Authentication == b.Authentication &&
           a.OAuthTokenUrl == b.OAuthTokenUrl && a.OAuthClientId == b.OAuthClientId &&
           a.OAuthRefreshToken == b.OAuthRefreshToken;
}

} // namespace

void CMailboxSlot::ForgetAccessTokenUnlessSameClient(const CMailConfig& config) {
    if (SameClient(config, m_config))
        return;
    m_accessToken.clear();
    m_bSignInNeeded = false;
}

QCoro::Task<bool> CMailboxSlot::SendCredentials(CImapSession* session, CMailConfig config) {
    m_loginProblem.clear();
    switch (SignInMethod(config.Authentication)) {
    case SignInMethod::OAuth:
        co_return co_await LoginWithOAuth(session, config);
    case SignInMethod::TokenCommand:
        co_return co_await LoginWithTokenCommand(session, config);
    case SignInMethod::Password:
        break;
    }
    co_await session->Login(config.Username, config.Password);
    co_return session->GetStatus() == StatusOk;
}

QCoro::Task<bool> CMailboxSlot::LoginWithTokenCommand(CImapSession* session, CMailConfig config) {
    // Not even asked for a token that could not be sent.
    if (!session->IsEncrypted()) {
        m_loginProblem = tr("An access token is sent only over an encrypted connection: choose "
                            "STARTTLS or SSL/TLS for this configuration.");
        co_return false;
    }
    // The command is not waited for once the slot closes.
    const std::optional<TokenCommandResult> result =
        co_await m_tasks.UnlessClosed(RunTokenCommand(config.TokenCommand, tokenCommandTimeLimit));
    if (!result)
        co_return false;
    if (!result->Succeeded()) {
        m_loginProblem = result->error;
        co_return false;
    }
    co_await session->AuthenticateWithToken(config.Username, result->accessToken);
    if (session->GetStatus() == StatusOk)
        co_return true;
    m_loginProblem = session->LastErrorText();
    co_return false;
}

QCoro::Task<bool> CMailboxSlot::LoginWithOAuth(CImapSession* session, CMailConfig config) {
    if (!session->IsEncrypted()) {
        m_loginProblem = tr("An access token is sent only over an encrypted connection: choose "
                            "STARTTLS or SSL/TLS for this configuration.");
        co_return false;
    }
    // A token the server refuses may have been revoked before its time: one new token is
    // asked for and tried, unless the refused one was new itself.
    for (bool renew = false;; renew = true) {
        const bool renewing =
            renew || m_accessToken.isEmpty() ||
            QDateTime::currentDateTimeUtc().secsTo(m_accessTokenExpiry) < expiryMarginSeconds;
        const std::optional<QString> token = co_await OAuthAccessToken(config, renewing);
        if (!token)
            co_return false;
        co_await session->AuthenticateWithToken(config.Username, *token);
        if (session->GetStatus() == StatusOk)
            co_return true;
        if (renewing || session->LastError() != SessionError::TokenRejected ||
            !session->IsConnected())
            break;
    }
    m_loginProblem = session->LastErrorText();
    co_return false;
}

QCoro::Task<std::optional<QString>> CMailboxSlot::OAuthAccessToken(CMailConfig config, bool renew) {
    // A copy: QCoro's promise moves from an lvalue that is co_returned.
    if (!renew)
        co_return std::optional<QString>(m_accessToken);
    m_accessToken.clear();
    const std::optional<OAuthGrant> granted = co_await m_tasks.UnlessClosed(
        RefreshAccessToken(OAuthSettingsOf(config), config.OAuthRefreshToken));
    if (!granted)
        co_return std::nullopt;
    const OAuthGrant& grant = *granted;
    if (!grant.Succeeded()) {
        m_loginProblem = grant.error;
        if (grant.signInNeeded && !std::exchange(m_bSignInNeeded, true))
            emit signInNeeded();
        co_return std::nullopt;
    }
    m_bSignInNeeded = false;
    m_accessToken = grant.accessToken;
    m_accessTokenExpiry = grant.expiresAt;
    // A provider that rotates refresh tokens has spent the old one.
    if (!grant.refreshToken.isEmpty() && grant.refreshToken != config.OAuthRefreshToken) {
        StoreRefreshToken(m_store, config.Name(), grant.refreshToken);
        if (SameClient(config, m_config))
            m_config.OAuthRefreshToken = grant.refreshToken;
    }
    co_return std::optional<QString>(m_accessToken);
}

void CMailboxSlot::TakeRefreshToken(const CMailConfig& usedWith, const QString& refreshToken) {
    if (!refreshToken.isEmpty() && SameClient(usedWith, m_config))
        m_config.OAuthRefreshToken = refreshToken;
}
