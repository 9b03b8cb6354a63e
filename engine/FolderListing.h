#pragma once

#include "config/MailConfig.h"
#include "imap/ImapSession.h"

#include <QCoroTask>
#include <chrono>
#include <optional>

class CSettingsStore;

// What listing an account's folders found.
struct CFolderListing {
    std::optional<QList<ImapFolder>> folders; // nothing when it failed
    SessionError error = SessionError::None;
    QString errorText;              // a short sentence for the user where it failed
    CertificateFailure certificate; // where the error is CertificateUntrusted
    // The OAuth 2.0 refresh token after the sign-in: another where the provider replaced it.
    QString refreshToken;
};

// Connects with the configuration's values on a connection of its own, signs in as the
// configuration says (password, OAuth 2.0, token command), lists the account's folders and
// logs out, all within timeLimit.
QCoro::Task<CFolderListing> ListAccountFolders(CSettingsStore& store, CMailConfig config,
                                               std::chrono::milliseconds timeLimit);
