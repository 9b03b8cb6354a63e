#pragma once

#include <QString>

#include <span>

// An OAuth 2.0 provider whose endpoints and IMAP scopes are filled in for the user. The
// "OAuthProvider" value is the index in OAuthProviderPresets(); the index past the last is
// "custom", which takes whatever endpoints the user enters.
struct OAuthProviderPreset {
    QString name;
    QString authorizationUrl;
    QString tokenUrl;
    QString scopes; // separated by spaces
};

std::span<const OAuthProviderPreset> OAuthProviderPresets();
// The index of the "custom" choice.
int CustomOAuthProvider();
