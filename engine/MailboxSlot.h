#pragma once

#include "config/MailConfig.h"
#include "engine/MailboxStatus.h"
#include "engine/NewMailAnnouncement.h"
#include "engine/TaskScope.h"
#include "engine/WatchedFolder.h"
#include "imap/ImapSession.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class CSettingsBatch;
class CSettingsStore;

// The work of one configuration: its IMAP session, connecting and logging in, the checks and
// what they found, waiting in IDLE between checks, quiet reconnection with growing pauses, and
// recording the mailbox's UID values. Its further folders are watched on the same session; the
// counts it shows are those of all its folders together. It opens no window and never asks the
// user: it reports through its results and signals, and the mailbox table that owns it decides what
// follows.
class CMailboxSlot : public QObject {
    Q_OBJECT
public:
    // Whether a failed connection attempt is told to the user (the poll cycle's) or not.
    enum class Attempt { Reporting, Quiet };
    enum class ConnectResult {
        Connected,
        Skipped, // not in use, closing or offline: no attempt was made
        Failed,  // Session() says why
    };
    enum class CheckOutcome { NotChecked, Checked, NewMail };

    explicit CMailboxSlot(CSettingsStore& store, QObject* parent = nullptr);
    ~CMailboxSlot() override;

    // The configuration as the loader read it; from then on the slot is in use.
    void SetConfig(const CMailConfig& config);
    // The table has fewer configurations than this slot's place: it is not in use.
    void Release() { m_bInUse = false; }
    bool IsInUse() const { return m_bInUse; }
    const CMailConfig& Config() const { return m_config; }
    // The pauses between quiet attempts grow up to the poll interval.
    void SetPollInterval(int milliseconds) { m_nPollInterval = milliseconds; }

    CImapSession* Session() const { return m_pSession.get(); }
    const CMailboxStatus& Status() const { return m_status; }
    bool IsConnected() const { return m_bConnected; }
    bool IsLoggedIn() const { return m_bConnected && m_status.IsLoggedIn(); }
    bool IsIdling() const { return m_bIdling; }
    // Whether the server settings now differ from those the session was connected with.
    bool ConnectionSettingsChanged() const;

    // Connects a new session with the configuration's values, one attempt at a time.
    QCoro::Task<ConnectResult> Connect(Attempt attempt);
    QCoro::Task<> WaitForAttempt();
    // Signs in on the connected session as the configuration says (LOGIN, or AUTHENTICATE
    // with an OAuth 2.0 access token or one from the token command); true when the server
    // accepted it.
    QCoro::Task<bool> Login();
    // A sign-in of the same configuration elsewhere got this refresh token from the provider,
    // which spent the one the slot holds: the next sign-in uses it.
    void TakeRefreshToken(const CMailConfig& usedWith, const QString& refreshToken);
    // Why the last sign-in failed where no password was refused (the token command failed, the
    // provider refused a refresh, the server refused a token), for the user; empty otherwise.
    const QString& LoginProblem() const { return m_loginProblem; }
    // The OAuth 2.0 refresh token no longer works: only a new sign-in in the browser helps.
    bool SignInNeeded() const { return m_bSignInNeeded; }
    // Starts connecting and logging in now, without a word, where the slot has no connection
    // and no attempt runs: so many slots do it at once. The next Connect and Login take what
    // it found, each in its turn, as if they had done it then; they start afresh where the
    // configuration changed meanwhile.
    void StartOpening();
    // Checks the mailbox of a logged-in session and keeps what the check found.
    QCoro::Task<CheckOutcome> Check();
    // Sends the check now, without a word, where the session has logged in and checks
    // nothing: so many slots read their mailboxes at once. The next Check takes what it read,
    // as if it had read it then; DropAheadCheck forgets a reading no Check took.
    void StartCheck();
    void DropAheadCheck() { m_aheadCheck.reset(); }
    // Writes the mailbox's UID values as the last check left them, where they changed, so that
    // mail that arrives while Kerbo is away is new at the next start.
    void RecordUidValues();
    // The same for many slots in one write: adds the writes to batch (true where there are
    // any); UidValuesStored then tells the slot whether the batch was stored.
    bool AddUidValues(CSettingsBatch& batch);
    void UidValuesStored(bool stored);
    // Every message the session counts as new is acknowledged: no mail is pending.
    void AcknowledgeNewMail();

    // Whether a check that finds mail arriving reads the sender and subject of the newest new
    // messages (off: nothing is fetched and nothing is listed).
    void SetShowMailHeaders(bool show);
    // The newest new messages not acknowledged, newest first, at most MaxNewestMessages, as the
    // last check that found mail arriving read them; and how many more new ones there are.
    static constexpr int MaxNewestMessages = 5;
    const QList<MessageSummary>& NewestMessages() const { return m_newest; }
    int MoreNewMessages() const { return m_nMoreNew; }
    // Where the last check that found mail arriving found it: in the first folder, and in
    // which further folders.
    bool ArrivedInFirstFolder() const { return m_bArrivedInFirst; }
    const QList<CFolderArrival>& ArrivedInMoreFolders() const { return m_moreArrivals; }
    // The newest mail not acknowledged: the newest message of the first folder where mail
    // arrived there last or no further folder has any, else the further folder where it
    // arrived last.
    std::optional<CPendingMail> PendingMail() const;
    const std::vector<CWatchedFolder>& MoreFolders() const { return m_folders; }

    // The new messages not acknowledged by UID in the folders where the last check found mail
    // arriving, where the configuration announces by its window or a notification (empty
    // otherwise): the messages its announcement tells of. The first folder's are as that check
    // read them; a further folder's are those its next UID went past.
    CAnnouncedMessages Announced() const;
    // Sets \Seen on exactly these messages of the configuration's mailbox, as the session does
    // (MarkSeen); Disconnected where the slot has not logged in.
    QCoro::Task<MarkSeenOutcome> MarkSeen(MessageUids messages, QString* serverText);
    // Which of these messages of the configuration's mailbox are still unseen; nothing where
    // the server cannot tell (the slot has not logged in, the UIDs name other messages now).
    QCoro::Task<std::optional<QList<quint32>>> UnseenAmong(MessageUids messages);

    // Drops the connection there is (after a wake or the network's return it is likely dead
    // without knowing it) and forgets the failed attempts.
    void DropConnection();
    // Ends every connection of the slot at once, without a word to the server: whatever waits
    // on one returns.
    void CutConnections();
    // Connects and logs in without a word to the user, then asks for a check (checkWanted). A
    // login the server refuses waits for the poll cycle, which asks the user.
    QCoro::Task<> ReconnectQuietly();
    // Ends the slot's work for good: no further attempt is made, a waiting IDLE ends, each
    // connection sends LOGOUT, and the call resumes once nothing of the slot runs any more.
    // Past the time limit the connections end without a word. Before the slot goes, Close
    // must have been awaited; without, its connections end at once and its work is dropped.
    QCoro::Task<> Close(std::chrono::milliseconds timeLimit);

    // The pause of the armed quiet attempt (-1: none), and the attempt as its timer runs it.
    int ReconnectInterval() const;
    void OnReconnectTimer();
    // The pause before the next quiet attempt after `failures` failed ones: none at first,
    // then 30 s, 1 min, 2 min, ... up to the poll interval.
    static int ReconnectPause(int failures, int pollInterval);

signals:
    void connecting();                         // an attempt has begun to connect
    void connected();                          // the attempt connected
    void quietAttemptFailed();                 // a quiet attempt could not connect
    void loggedIn();                           // the server accepted LOGIN
    void signInNeeded();                       // SignInNeeded() has become true
    void attemptEnded();                       // a connection or quiet login attempt has ended
    void checked();                            // a check has ended with the counts read
    void idling();                             // the server accepted IDLE and reports changes
    void idleEnded();                          // the session no longer waits in IDLE
    void checkEnded();                         // the session's check command has returned
    void folderMissing(const QString& folder); // a further folder is not on the server (any more)
    void askEnded();                           // a MarkSeen or UnseenAmong has returned
    // The server reported a change, or a quiet reconnection has logged in: the mailbox is to
    // be checked. An IDLE that reported the change is not renewed before that check.
    void checkWanted();

private:
    // The server settings a session was connected with.
    struct ConnectionSettings {
        QString server;
        int port = 0;
        int encryption = 0;
        QString trustedCertificate;
        bool operator==(const ConnectionSettings&) const = default;
    };
    static ConnectionSettings ConnectionSettingsOf(const CMailConfig& config);

    // A connection and login made ahead of the attempt that takes it (StartOpening).
    struct Opening {
        CMailConfig config; // the values it used
        std::unique_ptr<CImapSession> session;
        bool connected = false;
        std::optional<bool> loginAccepted; // set when LOGIN was answered
        std::optional<QCoro::Task<>> run;
    };
    // Connects the opening's new session with its values and, with logIn, sends LOGIN.
    static QCoro::Task<> Open(Opening* opening, bool logIn);
    QCoro::Task<std::unique_ptr<Opening>> TakeOpening(const CMailConfig& config);

    // What a check read from the server: the counts, and where mail arrived the newest headers
    // and the UIDs of the new messages, each where asked.
    struct Reading {
        CheckResult result;
        std::optional<NewestHeaders> headers;
        std::optional<MessageUids> arrivedUids;
    };
    struct ReadingWanted {
        bool headers = false;
        bool arrivedUids = false;
    };
    ReadingWanted WantedReading() const;
    QCoro::Task<Reading> ReadMailbox(CImapSession* session, QString mailbox, ReadingWanted wanted);
    // Runs a question of the user's to the server on the logged-in session; the slot does not
    // close before it has returned.
    template <typename T, typename Ask> QCoro::Task<T> AskServer(T otherwise, Ask ask);

    QCoro::Task<ConnectResult> AttemptConnect();
    // Sends LOGOUT where the session is connected, then ends its connection.
    static QCoro::Task<> EndSession(CImapSession* session);
    // Resumes once no check or question of the user's runs on the session.
    QCoro::Task<> SessionCallsEnded();
    // Resumes once no attempt, check or task of the slot runs.
    QCoro::Task<> WorkEnded();
    // The configuration's way of signing in (TokenLogin.cpp).
    QCoro::Task<bool> SendCredentials(CImapSession* session, CMailConfig config);
    QCoro::Task<bool> LoginWithTokenCommand(CImapSession* session, CMailConfig config);
    QCoro::Task<bool> LoginWithOAuth(CImapSession* session, CMailConfig config);
    // The access token to send, refreshed when `renew` or when it is about to expire; nothing
    // (LoginProblem saying why) when the provider gave none.
    QCoro::Task<std::optional<QString>> OAuthAccessToken(CMailConfig config, bool renew);
    void ForgetAccessTokenUnlessSameClient(const CMailConfig& config);
    void ForgetNewestMessages();
    // Watches the configuration's further folders, keeping what is known of those that stay.
    void WatchMoreFolders();
    // Takes in what the session told of the further folders (after a check).
    void TakeFolderNews(CImapSession* session);
    bool AnyFolderHasNewMail() const;
    QCoro::Task<> EndIdle();
    bool ReloadConfig();
    bool IdleWanted(const CImapSession* session) const;
    void StartIdle();
    QCoro::Task<> IdleLoop();
    void MarkNotConnected(const CImapSession* session);
    void ScheduleReconnect();

    CSettingsStore& m_store;
    CMailConfig m_config;
    bool m_bInUse = false;
    int m_nPollInterval = 5 * 60000;
    CTaskScope m_tasks; // the IDLE loop, quiet attempts, and the token requests they await

    std::unique_ptr<CImapSession> m_pSession;
    // The OAuth 2.0 access token lives here, in memory only.
    QString m_accessToken;
    QDateTime m_accessTokenExpiry;
    QString m_loginProblem;
    bool m_bSignInNeeded = false;
    std::unique_ptr<Opening> m_pOpening;
    Opening* m_pConnecting = nullptr; // the opening an attempt is connecting now
    std::optional<bool> m_aheadLogin; // the answer to the LOGIN the opening sent
    struct UidValues {
        quint32 validity = 0;
        quint32 next = 0;
        QString moreFolders; // as MoreMailBoxUids
    };
    std::optional<UidValues> m_uidsToRecord; // added to a batch not stored yet
    // The reading StartCheck began on m_pSession; it goes with the session.
    std::optional<QCoro::Task<Reading>> m_aheadCheck;
    ConnectionSettings m_connectedWith;
    CMailboxStatus m_status;
    bool m_bConnected = false;
    bool m_bAttempting = false;
    bool m_bChecking = false;
    bool m_bIdling = false;
    bool m_bClosing = false;
    bool m_bShowMailHeaders = false;
    QList<MessageSummary> m_newest;
    int m_nMoreNew = 0;
    std::vector<CWatchedFolder> m_folders; // the further folders, in the configuration's order
    int m_nFirstTotal = 0;                 // the first folder's message count
    bool m_bArrivedInFirst = false;
    QList<CFolderArrival> m_moreArrivals;
    QString m_lastArrivalFolder; // where mail arrived last: a further folder, or empty
    MessageUids m_arrivedUids;
    int m_nAsking = 0; // MarkSeen and UnseenAmong calls running

    int m_nReconnectFailures = 0;
    bool m_bReconnectArmed = false;
    QTimer m_reconnectTimer;
};
