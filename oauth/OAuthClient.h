#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// The client a configuration registered with its provider, and where that provider answers.
struct OAuthClientSettings {
    QString authorizationUrl;
    QString tokenUrl;
    QString scopes; // separated by spaces
    QString clientId;
    QString clientSecret; // empty where the provider needs none
};

// What the token endpoint granted, or why it did not.
struct OAuthGrant {
    QString accessToken;
    QString refreshToken; // the new one; empty when the provider kept the old one
    QDateTime expiresAt;  // UTC
    QString error;        // for the user; empty on success
    // The refresh token no longer works (revoked or expired): only a new sign-in helps.
    bool signInNeeded = false;
    bool Succeeded() const { return error.isEmpty(); }
};

// What the token endpoint is given for its answer: a token response is a few hundred bytes.
struct TokenEndpointLimits {
    qsizetype maxAnswerSize = 256 * 1024;
    std::chrono::milliseconds timeLimit = std::chrono::seconds(30); // for the whole exchange
};

struct CMailConfig;
// The configuration's client and endpoints.
OAuthClientSettings OAuthSettingsOf(const CMailConfig& config);

// Whether the settings can be used: a client id, and endpoints that are https (or http on this
// machine, 127.0.0.1 or localhost); empty when they can, else what is wrong.
QString OAuthSettingsProblem(const OAuthClientSettings& settings);

// The authorization code flow with PKCE (RFC 7636) and a loopback redirect (RFC 8252): asks
// `openBrowser` to show the authorization URL, waits up to `timeLimit` for the browser to come
// back with the expected state, then exchanges the code at the token endpoint.
QCoro::Task<OAuthGrant> SignInWithBrowser(OAuthClientSettings settings,
                                          std::function<void(const QUrl&)> openBrowser,
                                          std::chrono::milliseconds timeLimit,
                                          TokenEndpointLimits limits = {});

// Asks the token endpoint for a new access token with the refresh token.
QCoro::Task<OAuthGrant> RefreshAccessToken(OAuthClientSettings settings, QString refreshToken,
                                           TokenEndpointLimits limits = {});
