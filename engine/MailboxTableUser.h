#pragma once

#include "engine/NewMailAnnouncement.h"
#include "imap/ConnectionSecurity.h"
#include "imap/ImapSession.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

// What the mailbox table asks of the person at the screen, and what it tells them; the main
// window answers, a test scripts the answers. Each question names the slot it is about. A
// question that is open when the program ends is answered as the user closing it would.
class CMailboxTableUser {
public:
    virtual ~CMailboxTableUser() = default;

    // The server's certificate failed verification: whether the user trusts it for the slot's
    // configuration.
    virtual QCoro::Task<bool> AskTrustCertificate(int slot, CertificateFailure failure) = 0;
    // The slot's server could not be reached (or its TLS could not be set up), told once an
    // outage; the table does not wait for the user to read it.
    virtual void TellConnectFailure(int slot, SessionError error, QString errorText) = 0;

    // A further folder of the slot's configuration is not on the server (any more), told once
    // until it is back; the other folders are watched on.
    virtual void TellFolderMissing(int slot, QString folder) = 0;

    // Why a login failed: the session's error, and the problem with a token where no password
    // was refused (empty otherwise).
    struct LoginFailure {
        SessionError error = SessionError::None;
        QString problem;
    };
    // The login was refused: true when the user wants it tried again with the values stored
    // once they have had the chance to change them.
    virtual QCoro::Task<bool> AskRetryLogin(int slot, LoginFailure failure) = 0;

    // The slot's OAuth 2.0 sign-in no longer works: true when the user wants to sign in again.
    // The table asks once a slot at a time and goes on with the others meanwhile.
    virtual QCoro::Task<bool> AskToSignInAgain(int slot, QString problem) = 0;
    // Shows the provider's sign-in page.
    virtual void OpenSignInPage(const QUrl& url) = 0;
    virtual QCoro::Task<> TellSignInFailed(int slot, QString error) = 0;

    // New mail has arrived: the notifications each configuration asks for, in slot order. The
    // check cycle goes on when they have been given.
    virtual QCoro::Task<> Announce(CNewMailAnnouncement announcement) = 0;
};
