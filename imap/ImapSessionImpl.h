#pragma once

// The inside of CImapSession, shared by the files that implement it.
#include "imap/ImapConnection.h"
#include "imap/ImapMailboxState.h"
#include "imap/ImapResponse.h"
#include "imap/ImapSession.h"

#include <QMap>

#include <coroutine>
#include <deque>
#include <optional>
#include <utility>

// What one connection to the server knows; it starts afresh with every Connect.
struct Conversation : ImapMailboxState {
    int status = StatusOther;
    bool selected = false;
    QString selectedMailbox;
    QList<ImapResponseLine> replyLines; // the responses of the last reply a check reads again
    qsizetype keptBytes = 0;            // their size, literals included
    int tagCounter = 0;
    bool connected = false;
    bool authenticated = false;
    bool preauthenticated = false;
    QSet<QByteArray> capabilities;
    bool capabilitiesReported = false; // a response listed them since this flag was cleared

    int lastDeletedCount = 0;
    int lastUnseenCount = 0;
    // The server found nothing in "UID n:*" where new mail was: the search names the largest
    // UID instead.
    bool explicitUidRange = false;
    // The highest message number a UID learnt in the current check shows at or above the
    // baseline (0: none).
    unsigned newestLearntNew = 0;
    // The SELECT showed messages arrived since the UID values recorded for the baseline.
    bool arrivedSinceRecorded = false;
    // The SELECT found the mailbox empty.
    bool selectedEmpty = false;

    // IDLE
    bool idleWaiting = false; // an IDLE waits for mailbox data and may be interrupted
    quint64 idleStops = 0;    // counts StopIdle calls; an Idle ends when it changes
    // An IDLE that reported mailbox data is ended by the next command: its DONE goes out in
    // the same write, and its completion is read ahead of that command's reply.
    QByteArray idleToEnd;  // the IDLE's tag while its DONE is still to be sent
    QByteArray idleEnding; // the IDLE's tag once DONE went out, until its completion is read

    // Watched folders (ImapFolders.cpp).
    bool folderRequestsDue = false; // the next write carries the folders' commands
    bool notifySet = false;         // a NOTIFY SET covers the watched folders
    bool notifyRefused = false;     // the server refused it: STATUS at every check
    QByteArray notifyTag;           // a NOTIFY command whose completion is awaited
    QSet<int> toldSinceNotify;      // watched folders a STATUS told of since it went out
    QList<std::pair<QByteArray, int>> statusTags; // STATUS commands awaited, in order: tag and
                                                  // watched folder
    QSet<int> statusWanted;    // folders to ask STATUS at the next chance: news of them
                               // lacked the unseen count, or NOTIFY was refused
    QSet<int> unnotified;      // folders NOTIFY does not tell of: asked at every check
    quint64 folderReports = 0; // news of watched folders handled

    SessionError error = SessionError::None;
    QString errorText;
    int socketErrorCode = 0;
    CertificateFailure certificateFailure;
};

// Lets one public call at a time talk to the server; later calls wait in the order they came.
class TurnQueue {
public:
    // Held by a call while it talks to the server; hands the session on when it goes.
    class Turn {
    public:
        Turn(TurnQueue* queue, QObject* context) : m_queue(queue), m_context(context) {}
        Turn(Turn&& other) noexcept
            : m_queue(std::exchange(other.m_queue, nullptr)), m_context(other.m_context) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (m_queue)
                m_queue->HandOn(m_context);
        }

    private:
        TurnQueue* m_queue;
        QObject* m_context;
    };

    struct Awaiter {
        TurnQueue* queue;
        QObject* context;
        bool await_ready() noexcept { return !std::exchange(queue->m_busy, true); }
        void await_suspend(std::coroutine_handle<> caller) { queue->m_waiting.push_back(caller); }
        Turn await_resume() { return Turn(queue, context); }
    };

    // co_await it for a Turn; `context` is the object whose event loop resumes the waiters.
    Awaiter Wait(QObject* context) { return {this, context}; }

private:
    void HandOn(QObject* context) {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QMetaObject::invokeMethod(
            context, [next] { next.resume(); }, Qt::QueuedConnection);
    }

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

struct CImapSession::Impl : Conversation {
    ImapConnection* connection = nullptr;
    TurnQueue turns;
    // The UID values recorded for the next SELECT to fix the baseline from; that SELECT uses
    // them up. 0, 0: nothing recorded.
    quint32 recordedUidValidity = 0;
    quint32 recordedUidNext = 0;
    // The recorded UIDVALIDITY is one an empty mailbox had, which the server may since have
    // replaced (see ValidityMayNotLast): the mailbox is taken for the same whatever it has now.
    bool recordedValidityMayChange = false;
    bool useExtensions = true;
    // The folders watched besides the selected one, as named and as sent; WatchFolders changes
    // them at the next check. What the server told of them waits, by index, to be taken.
    struct WatchedFolder {
        QString name;
        QByteArray encoded;
        bool operator==(const WatchedFolder&) const = default;
    };
    QList<WatchedFolder> watched;
    QList<WatchedFolder> watchedNext;
    QMap<int, FolderStatus> folderNews;
    quint64 bytesOfEarlierConnections = 0;
    // Where the current connection goes, for the OAUTHBEARER message.
    QString host;
    quint16 port = 0;
    QString logName;

    void StartOver(CImapSession* session) {
        // Unless the caller recorded other values, a new connection goes on from what this one
        // knew, so that mail it announced is not announced again.
        if (recordedUidNext == 0 && uidBaseline != 0 && uidValidity != 0 && uidNext != 0) {
            recordedUidValidity = uidValidity;
            recordedUidNext = uidNext;
            recordedValidityMayChange = ValidityMayNotLast();
        }
        static_cast<Conversation&>(*this) = Conversation();
        if (connection) {
            bytesOfEarlierConnections += connection->BytesReceived();
            connection->disconnect(session);
            connection->deleteLater();
        }
        connection = new ImapConnection(session);
        connection->SetLogName(logName);
        QObject::connect(connection, &ImapConnection::closed, session,
                         [session] { session->NoteLoss(); });
    }
    // Every call but Idle waits for its turn this way: an IDLE asked for earlier ends first.
    TurnQueue::Awaiter TakeTurn(CImapSession* session) {
        session->StopIdle();
        return turns.Wait(session);
    }
    void SetError(SessionError newError, const QString& text) {
        error = newError;
        errorText = text;
    }
    void TakeConnectionError() {
        SetError(connection->Error(), connection->ErrorText());
        socketErrorCode = connection->SocketErrorCode();
        certificateFailure = connection->LastCertificateFailure();
    }
    // Readies a sign-in; false when none is to be sent: the session is gone, or the greeting's
    // PREAUTH signed it in already, which counts as accepted.
    bool StartSignIn(bool isConnected) {
        status = StatusOther;
        if (!isConnected)
            return false;
        if (preauthenticated) {
            status = StatusOk;
            authenticated = true;
            return false;
        }
        return true;
    }
    // Who the diagnostics say did what: the configuration, or else the server.
    QString LogName() const { return (logName.isEmpty() ? host : logName) + QLatin1Char(':'); }
    QByteArray NextTag() { return 'a' + QByteArray::number(tagCounter++); }
    // The tag of the command sent last.
    QByteArray LastTag() const { return 'a' + QByteArray::number(tagCounter - 1); }
    bool Has(QByteArrayView capability) const {
        return capabilities.contains(capability.toByteArray());
    }
    // A server without UIDPLUS may give an empty mailbox a new UIDVALIDITY at each SELECT and
    // keep another once mail is in it (GNU Mailutils' imap4d): the one the SELECT saw may not
    // last once messages arrived.
    bool ValidityMayNotLast() const { return selectedEmpty && messageCount > 0 && !Has("UIDPLUS"); }
    // The cheaper commands of ESEARCH and CONDSTORE, where the server offers them.
    bool UsesEsearch() const { return useExtensions && Has("ESEARCH"); }
    bool UsesCondstore() const { return useExtensions && Has("CONDSTORE"); }
    bool UsesNotify() const { return useExtensions && Has("NOTIFY"); }
};
