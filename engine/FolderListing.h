#pragma once

#include "config/MailConfig.h"
#include "engine/NewMailAnnouncement.h"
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

// How marking one folder's messages seen ended.
struct CFolderMarked {
    QString folder;
    MarkSeenOutcome outcome = MarkSeenOutcome::Disconnected;
    QString serverText; // a refusal's words
};

// What marking messages seen on a connection of its own did.
struct CFolderMarking {
    QList<CFolderMarked> folders; // in the order asked, where it signed in
    SessionError error = SessionError::None;
    QString errorText;    // a short sentence for the user where it could not sign in in time
    QString refreshToken; // as for the listing
};

// Connects and signs in as ListAccountFolders does, then, folder by folder, selects the folder
// and sets \Seen on exactly its messages where its UIDVALIDITY is still theirs, and logs out,
// all within timeLimit. The connection that watches the folders selects none of them.
QCoro::Task<CFolderMarking> MarkSeenInFolders(CSettingsStore& store, CMailConfig config,
                                              QList<CFolderMessages> folders,
                                              std::chrono::milliseconds timeLimit);
