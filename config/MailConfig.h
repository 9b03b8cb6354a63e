#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>

// The "Authentication" values: how a configuration signs in.
enum class SignInMethod { Password = 0, OAuth = 1, TokenCommand = 2 };

// One stored configuration, as loaded into a slot of the main window's table.
struct CMailConfig {
    QString Section; // "Configurations\" followed by the configuration's name
    QString NoMailIconFilename;
    QString NewMailIconFilename;
    // A new configuration announces new mail by the message window and the desktop's
    // notification; the other announcements wait until the user asks for them.
    int DisplayMBox = 1;
    int DesktopNotification = 1; // through the desktop's notification service
    QString MailBoxName;
    int RunMailClient = 0;
    QString SoundFilename;
    int PlaySound = 0;
    int FlashWindow = 0;
    int Beep = 0;
    int Port = 143;
    QString Password; // plain text in memory, protected in the store
    QString Username;
    QString Server;
    // Connection security: 0 automatic, 1 implicit TLS, 2 STARTTLS required, 3 none.
    int Encryption = 0;
    // SHA-256 of a certificate the user chose to trust, 64 hexadecimal digits, or empty.
    QString TrustedCertificate;
    // Wait in IDLE between checks where the server offers it (1) or poll only (0).
    int UseIdle = 1;
    // How the configuration signs in: 0 password (LOGIN), 1 OAuth 2.0, 2 an access token that
    // TokenCommand prints.
    int Authentication = 0;
    // OAuth 2.0: the provider whose preset filled the endpoints and scopes (0 Google,
    // 1 Microsoft, 2 custom), the client registered with it, and the refresh token of the
    // last sign-in. The secret and the refresh token are protected in the store.
    int OAuthProvider = 0;
    QString OAuthAuthorizationUrl;
    QString OAuthTokenUrl;
    QString OAuthScopes; // separated by spaces
    QString OAuthClientId;
    QString OAuthClientSecret;
    QString OAuthRefreshToken;
    // A program and its arguments, split as the token command's parser says.
    QString TokenCommand;
    // The mailbox's UIDVALIDITY and UIDNEXT at the last check, 0 when none was recorded:
    // mail from that UID on arrived since and is new.
    quint32 UidValidity = 0;
    quint32 UidNext = 0;
    // Further folders of the account watched on the same connection, one a line; MailBoxName
    // is the first folder.
    QString MoreMailBoxNames;
    // What the last check found in each further folder, one a line: its UIDVALIDITY, UIDNEXT
    // and unseen count, then its name.
    QString MoreMailBoxUids;

    // The configuration's name: the section path less its "Configurations\" prefix.
    QString Name() const { return Section.mid(15); }
    // The further folders: each once, none empty and none that is the first folder (INBOX in
    // any case).
    QStringList MoreMailBoxes() const {
        QStringList folders;
        const auto same = [](const QString& a, const QString& b) {
            const bool inbox = a.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0;
            return inbox ? b.compare(a, Qt::CaseInsensitive) == 0 : a == b;
        };
        for (const QString& folder : MoreMailBoxNames.split(QLatin1Char('\n'))) {
            if (folder.isEmpty() || same(folder, MailBoxName))
                continue;
            if (std::none_of(folders.begin(), folders.end(),
                             [&](const QString& known) { return same(folder, known); }))
                folders << folder;
        }
        return folders;
    }
};
