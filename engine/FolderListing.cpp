#include "engine/FolderListing.h"

#include "engine/MailboxSlot.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

constexpr auto LogoutTimeLimit = 1500ms;

QCoro::Task<> List(CMailboxSlot& slot, CFolderListing& listing) {
    if (co_await slot.Connect(CMailboxSlot::Attempt::Quiet) !=
        CMailboxSlot::ConnectResult::Connected) {
        const CImapSession* session = slot.Session();
        listing.error = session ? session->LastError() : SessionError::ConnectFailed;
        listing.errorText =
            session ? session->LastErrorText()
                    : QCoreApplication::translate("CFolderListing", "The connection failed");
        if (session)
            listing.certificate = session->LastCertificateFailure();
        co_return;
    }
    if (!co_await slot.Login()) {
        CImapSession* session = slot.Session();
        listing.error = session->LastError() == SessionError::None ? SessionError::LoginRejected
                                                                   : session->LastError();
        listing.errorText =
            !slot.LoginProblem().isEmpty() ? slot.LoginProblem() : session->LastErrorText();
        co_return;
    }
    listing.folders = co_await slot.Session()->ListFolders();
    if (!listing.folders) {
        listing.error = slot.Session()->LastError();
        listing.errorText = slot.Session()->IsConnected()
                                ? QCoreApplication::translate(
                                      "CFolderListing", "The server refused to list the folders")
                                : slot.Session()->LastErrorText();
    }
}

} // namespace

QCoro::Task<CFolderListing> ListAccountFolders(CSettingsStore& store, CMailConfig config,
                                               std::chrono::milliseconds timeLimit) {
    CMailboxSlot slot(store);
    slot.SetConfig(config);
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &slot, [&] {
        timedOut = true;
        slot.CutConnections();
    });
    limit.start(timeLimit);
    CFolderListing listing;
    co_await List(slot, listing);
    limit.stop();
    if (timedOut) {
        listing.folders.reset();
        listing.error = SessionError::Timeout;
        listing.errorText =
            QCoreApplication::translate("CFolderListing", "The server did not answer in time");
    }
    listing.refreshToken = slot.Config().OAuthRefreshToken;
    co_await slot.Close(LogoutTimeLimit);
    co_return listing;
}
