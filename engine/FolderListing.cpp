/*
 * Runs one-off jobs on an account, listing its folders or marking messages seen, each over a
 * temporary mailbox slot with its own connection. Both entry points set up the slot, start the job
 * as a coroutine and have a timer cut the connection if it runs too long. They then hand back the
 * refresh token and close the slot. Failures come back as an error and a text in the result.
 */
#include "engine/FolderListing.h"

#include "engine/MailboxSlot.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

// Counted on top of the caller's time limit, since closing begins only after the timed work has
// ended.
constexpr auto LogoutTimeLimit = 1500ms;

// Why connecting or signing in failed.
struct SignInFailure {
    SessionError error = SessionError::None;
    QString errorText;
    CertificateFailure certificate;
};

// Connects and signs in on the slot's connection; where that fails, says why.
QCoro::Task<std::optional<SignInFailure>> SignIn(CMailboxSlot& slot) {
    SignInFailure failure;
    if (co_await slot.Connect(CMailboxSlot::Attempt::Quiet) !=
        CMailboxSlot::ConnectResult::Connected) {
        const CImapSession* session = slot.Session();
        // No session exists when the attempt was skipped, as when offline, so a general connection
        // error is reported.
        failure.error = session ? session->LastError() : SessionError::ConnectFailed;
        failure.errorText =
            session ? session->LastErrorText()
                    : QCoreApplication::translate("CFolderListing", "The connection failed");
        if (session)
            failure.certificate = session->LastCertificateFailure();
        co_return failure;
    }
    if (!co_await slot.Login()) {
        CImapSession* session = slot.Session();
        // A login can fail with no error on the session; that counts as a rejected sign-in. The
        // slot's own account of the problem goes before the session's text.
        failure.error = session->LastError() == SessionError::None ? SessionError::LoginRejected
                                                                   : session->LastError();
        failure.errorText =
            !slot.LoginProblem().isEmpty() ? slot.LoginProblem() : session->LastErrorText();
        co_return failure;
    }
    co_return std::nullopt;
}

QCoro::Task<> List(CMailboxSlot& slot, CFolderListing& listing) {
    if (const std::optional<SignInFailure> failure = co_await SignIn(slot)) {
        listing.error = failure->error;
        listing.errorText = failure->errorText;
        listing.certificate = failure->certificate;
        co_return;
    }
    listing.folders = co_await slot.Session()->ListFolders();
    if (!listing.folders) {
        listing.error = slot.Session()->LastError();
        // No list on a connection that still stands counts as a refusal; otherwise the session's
        // text says what went wrong.
        listing.errorText = slot.Session()->IsConnected()
                                ? QCoreApplication::translate(
                                      "CFolderListing", "The server refused to list the folders")
                                : slot.Session()->LastErrorText();
    }
}

QCoro::Task<> Mark(CMailboxSlot& slot, const QList<CFolderMessages>& folders,
                   CFolderMarking& marking) {
    if (const std::optional<SignInFailure> failure = co_await SignIn(slot)) {
        marking.error = failure->error;
        marking.errorText = failure->errorText;
        co_return;
    }
    // A folder that fails does not end the loop, so each one asked for gets an entry.
    for (const CFolderMessages& folder : folders) {
        CFolderMarked marked{folder.mailbox, MarkSeenOutcome::Disconnected, {}};
        marked.outcome = co_await slot.Session()->SelectAndMarkSeen(folder.mailbox, folder.messages,
                                                                    &marked.serverText);
        marking.folders.append(marked);
    }
}

// Awaits the work begun on the slot's own connection, cutting it once timeLimit has passed;
// false where it did.
QCoro::Task<bool> WithinLimit(CMailboxSlot& slot, std::chrono::milliseconds timeLimit,
                              QCoro::Task<> work) {
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &slot, [&] {
        timedOut = true;
        slot.CutConnections();
    });
    limit.start(timeLimit);
    // Awaited even after the cut, because the work holds references to the slot and the caller's
    // result and must return before either goes.
    co_await work;
    limit.stop();
    co_return !timedOut;
}

QString NoAnswerInTime() {
    return QCoreApplication::translate("CFolderListing", "The server did not answer in time");
}

} // namespace

QCoro::Task<CFolderListing> ListAccountFolders(CSettingsStore& store, CMailConfig config,
                                               std::chrono::milliseconds timeLimit) {
    CMailboxSlot slot(store);
    slot.SetConfig(config);
    CFolderListing listing;
    if (!co_await WithinLimit(slot, timeLimit, List(slot, listing))) {
        // A list that arrived just as the limit passed is dropped too, and Timeout replaces any
        // error the cut caused.
        listing.folders.reset();
        listing.error = SessionError::Timeout;
        listing.errorText = NoAnswerInTime();
    }
    // Read from the slot's copy of the configuration, since config here still holds the token from
    // before the sign-in.
    listing.refreshToken = slot.Config().OAuthRefreshToken;
    co_await slot.Close(LogoutTimeLimit);
    co_return listing;
}

QCoro::Task<CFolderMarking> MarkSeenInFolders(CSettingsStore& store, CMailConfig config,
                                              QList<CFolderMessages> folders,
                                              std::chrono::milliseconds timeLimit) {
    config.MoreMailBoxNames.clear(); // this connection watches nothing
    CMailboxSlot slot(store);
    slot.SetConfig(config);
    CFolderMarking marking;
    // With folders A, B and C and the limit passing during B, an A that was Stored stays in the
    // result, while B and C, cut off, are removed.
    if (!co_await WithinLimit(slot, timeLimit, Mark(slot, folders, marking))) {
        // What was stored before the limit stays stored; the rest is not known.
        marking.folders.removeIf(
            [](const CFolderMarked& f) { return f.outcome != MarkSeenOutcome::Stored; });
        marking.error = SessionError::Timeout;
        marking.errorText = NoAnswerInTime();
    }
    marking.refreshToken = slot.Config().OAuthRefreshToken;
    co_await slot.Close(LogoutTimeLimit);
    co_return marking;
}
