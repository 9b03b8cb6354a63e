// Waiting in IDLE for the server to report changes to the selected mailbox.
#include "imap/ImapLimits.h"
#include "imap/ImapLogging.h"
#include "imap/ImapSessionImpl.h"

namespace {

// The responses that end an IDLE: the mailbox's messages or their flags changed.
bool ReportsMailboxData(const ImapResponseLine& response) {
    for (const char* keyword : {"EXISTS", "EXPUNGE", "RECENT", "FETCH"}) {
        if (ImapResponse::NumberedResponse(response.text, keyword))
            return true;
    }
    return false;
}

const char* NameOf(IdleOutcome outcome) {
    switch (outcome) {
    case IdleOutcome::MailboxChanged:
        return "the mailbox changed";
    case IdleOutcome::Stopped:
        return "stopped";
    case IdleOutcome::Renew:
        return "to be renewed";
    case IdleOutcome::Disconnected:
        return "disconnected";
    case IdleOutcome::Unavailable:
        return "unavailable";
    }
    return "?";
}

} // namespace

bool CImapSession::SupportsIdle() const {
    return IsAuthenticated() && d->Has("IDLE");
}

QCoro::Task<IdleOutcome> CImapSession::Idle(std::chrono::milliseconds renewAfter) {
    const quint64 stops = d->idleStops;
    const auto turn = co_await d->turns.Wait(this);
    // Whoever asked for the session while this call waited goes first.
    if (d->idleStops != stops)
        co_return IdleOutcome::Stopped;
    if (!IsAuthenticated() || !d->selected || !SupportsIdle())
        co_return IdleOutcome::Unavailable;
    const IdleOutcome outcome = co_await RunIdle(renewAfter, stops);
    qCDebug(lcImap).noquote() << d->LogName() << "IDLE ended:" << NameOf(outcome);
    co_return outcome;
}

void CImapSession::StopIdle() {
    ++d->idleStops;
    if (d->idleWaiting)
        d->connection->Interrupt();
}

QCoro::Task<IdleOutcome> CImapSession::RunIdle(std::chrono::milliseconds renewAfter,
                                               quint64 stops) {
    const QByteArray tag = d->NextTag();
    StartReply();
    const quint64 reportsBefore = d->mailboxReports + d->folderReports;
    std::optional<bool> goAhead;
    if (Write(tag + " IDLE\r\n"))
        goAhead = co_await AwaitGoAhead(tag);
    if (!goAhead) {
        NoteLoss();
        co_return IdleOutcome::Disconnected;
    }
    if (!*goAhead) {
        ParseStatus();
        co_return IdleOutcome::Unavailable;
    }
    qCDebug(lcImap).noquote() << d->LogName() << "IDLE begun";
    emit idleStarted();
    // Mailbox data sent ahead of the go-ahead ends the IDLE as soon as it began.
    IdleOutcome outcome = IdleOutcome::MailboxChanged;
    if (d->mailboxReports + d->folderReports == reportsBefore)
        outcome = co_await AwaitMailboxData(tag, renewAfter, stops);
    if (outcome == IdleOutcome::Disconnected)
        co_return outcome;
    const bool endedByServer =
        !d->replyLines.isEmpty() && ImapResponse::IsCompletionOf(d->replyLines.last().text, tag);
    // The check that follows a change sends DONE with its own first commands.
    if (!endedByServer && outcome == IdleOutcome::MailboxChanged) {
        d->idleToEnd = tag;
        co_return outcome;
    }
    if (!endedByServer) {
        // A peer that is gone shows here: DONE goes unanswered and the reply limit ends it.
        bool answered = d->connection->Send("DONE\r\n");
        if (answered)
            answered = co_await ReadReply(tag);
        if (!answered) {
            NoteLoss();
            co_return IdleOutcome::Disconnected;
        }
    }
    ParseStatus();
    co_return outcome;
}

QCoro::Task<IdleOutcome> CImapSession::AwaitMailboxData(QByteArray tag,
                                                        std::chrono::milliseconds renewAfter,
                                                        quint64 stops) {
    const QDeadlineTimer renewal(renewAfter);
    const quint64 folderReportsBefore = d->folderReports;
    for (;;) {
        if (d->idleStops != stops)
            co_return IdleOutcome::Stopped;
        d->idleWaiting = true;
        const auto response =
            co_await d->connection->NextResponse(renewal, ImapConnection::KeepAlives::Skip);
        d->idleWaiting = false;
        if (response)
            TakeResponse(*response);
        if (!d->connection->IsOpen()) {
            NoteLoss();
            co_return IdleOutcome::Disconnected;
        }
        if (!response) {
            if (renewal.hasExpired())
                co_return IdleOutcome::Renew;
            continue; // interrupted: see whether a stop was asked for
        }
        if (ImapResponse::IsCompletionOf(response->text, tag)) {
            co_return ImapResponse::StatusOf(response->text) == StatusOk ? IdleOutcome::Renew
                                                                         : IdleOutcome::Unavailable;
        }
        if (ReportsMailboxData(*response) || d->folderReports != folderReportsBefore)
            co_return IdleOutcome::MailboxChanged;
    }
}
