#include "oauth/OAuthProviders.h"

#include <array>

namespace {
const std::array presets{
    OAuthProviderPreset{QStringLiteral("Google"),
                        QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"),
                        QStringLiteral("https://oauth2.googleapis.com/token"),
                        QStringLiteral("https://mail.google.com/")},
    // "common" lets both personal and work or school accounts sign in; offline_access asks
    // for the refresh token.
    OAuthProviderPreset{
        QStringLiteral("Microsoft"),
        QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0/authorize"),
        QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0/token"),
        QStringLiteral("https://outlook.office.com/IMAP.AccessAsUser.All offline_access")},
};
} // namespace

std::span<const OAuthProviderPreset> OAuthProviderPresets() {
    return presets;
}

int CustomOAuthProvider() {
    return int(presets.size());
}
