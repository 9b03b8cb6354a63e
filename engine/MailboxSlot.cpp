#include "engine/MailboxSlot.h"

#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "engine/EngineLogging.h"
#include "engine/SystemState.h"
#include "imap/ImapSession.h"

#include <QCoroSignal>
#include <algorithm>
#include <limits>

namespace {
constexpr int FirstReconnectPause = 30000;
// IDLE is renewed well within the 30 minutes after which servers may end it; a DONE that
// is not answered then shows a connection that died without a word.
constexpr std::chrono::minutes IdleRenewal(25);

ConnectOptions ConnectOptionsOf(const CMailConfig& config) {
    const bool known = config.Encryption >= int(Encryption::Automatic) &&
                       config.Encryption <= int(Encryption::None);
    return {known ? Encryption(config.Encryption) : Encryption::Automatic,
            config.TrustedCertificate};
}
} // namespace

CMailboxSlot::CMailboxSlot(CSettingsStore& store, QObject* parent)
    : QObject(parent), m_store(store) {
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &CMailboxSlot::OnReconnectTimer);
}

CMailboxSlot::~CMailboxSlot() {
    // Not closed: what still waits on a connection is never resumed, since the connections go
    // with the slot.
    m_bClosing = true;
    CutConnections();
}

void CMailboxSlot::SetConfig(const CMailConfig& config) {
    ForgetAccessTokenUnlessSameClient(config);
    // What is known of the folders of another configuration says nothing about these.
    if (config.Section != m_config.Section)
        m_folders.clear();
    const bool otherFolders = config.MoreMailBoxes() != m_config.MoreMailBoxes() ||
                              config.Section != m_config.Section || !m_bInUse;
    m_config = config;
    m_bInUse = true;
    if (otherFolders)
        WatchMoreFolders();
}

void CMailboxSlot::WatchMoreFolders() {
    const QHash<QString, CWatchedFolder::Values> records =
        ReadFolderRecords(m_config.MoreMailBoxUids);
    std::vector<CWatchedFolder> folders;
    for (const QString& name : m_config.MoreMailBoxes()) {
        const auto known = std::find_if(m_folders.begin(), m_folders.end(),
                                        [&](const CWatchedFolder& f) { return f.Name() == name; });
        if (known != m_folders.end())
            folders.push_back(std::move(*known));
        else
            folders.emplace_back(name, records.contains(name) ? std::optional(records.value(name))
                                                              : std::nullopt);
    }
    m_folders = std::move(folders);
    if (m_pSession)
        m_pSession->WatchFolders(m_config.MoreMailBoxes());
}

CMailboxSlot::ConnectionSettings CMailboxSlot::ConnectionSettingsOf(const CMailConfig& config) {
    return {config.Server, config.Port, config.Encryption, config.TrustedCertificate};
}

bool CMailboxSlot::ConnectionSettingsChanged() const {
    return ConnectionSettingsOf(m_config) != m_connectedWith;
}

QCoro::Task<> CMailboxSlot::WaitForAttempt() {
    while (m_bAttempting)
        co_await qCoro(this, &CMailboxSlot::attemptEnded);
}

QCoro::Task<CMailboxSlot::ConnectResult> CMailboxSlot::Connect(Attempt attempt) {
    // One attempt at a time: each replaces the session.
    co_await WaitForAttempt();
    m_bAttempting = true;
    const ConnectResult result = co_await AttemptConnect();
    m_bAttempting = false;
    if (result == ConnectResult::Failed && attempt == Attempt::Quiet)
        emit quietAttemptFailed();
    emit attemptEnded();
    co_return result;
}

QCoro::Task<CMailboxSlot::ConnectResult> CMailboxSlot::AttemptConnect() {
    // Offline, an attempt could only fail; the network's return reconnects.
    if (!m_bInUse || m_bClosing || !SystemState().IsOnline())
        co_return ConnectResult::Skipped;
    emit connecting();
    // The session of a failed or lost connection is replaced, never while it checks or asks.
    co_await SessionCallsEnded();
    co_await EndIdle();
    m_bConnected = false;
    m_status.SetLoggedIn(false);
    const CMailConfig config = m_config;
    std::unique_ptr<Opening> opening = co_await TakeOpening(config);
    if (!opening) {
        opening = std::make_unique<Opening>();
        opening->config = config;
        m_pConnecting = opening.get();
        co_await Open(opening.get(), false);
        m_pConnecting = nullptr;
    }
    // Closed meanwhile: the new connection is not kept.
    if (m_bClosing) {
        if (opening->session)
            opening->session->Disconnect();
        co_return ConnectResult::Skipped;
    }
    m_aheadCheck.reset(); // read on the session that goes
    m_pSession = std::move(opening->session);
    CImapSession* session = m_pSession.get();
    session->WatchFolders(m_config.MoreMailBoxes()); // as they are now
    connect(session, &CImapSession::disconnected, this,
            [this, session] { MarkNotConnected(session); });
    if (!opening->connected)
        co_return ConnectResult::Failed;
    m_aheadLogin = opening->loginAccepted;
    m_connectedWith = ConnectionSettingsOf(config);
    m_bConnected = true;
    emit connected();
    // An opening's connection may have ended before it was taken.
    if (!session->IsConnected())
        MarkNotConnected(session);
    co_return ConnectResult::Connected;
}

void CMailboxSlot::StartOpening() {
    if (!m_bInUse || m_bClosing || m_bConnected || m_bAttempting || m_pOpening ||
        !SystemState().IsOnline())
        return;
    m_pOpening = std::make_unique<Opening>();
    m_pOpening->config = m_config;
    // Only a password is sent ahead; a token is fetched when the slot's turn comes.
    const bool logIn = SignInMethod(m_config.Authentication) == SignInMethod::Password;
    m_pOpening->run = Open(m_pOpening.get(), logIn);
}

QCoro::Task<> CMailboxSlot::Open(Opening* opening, bool logIn) {
    const CMailConfig& config = opening->config;
    opening->session = std::make_unique<CImapSession>();
    CImapSession* session = opening->session.get();
    session->SetLogName(config.Name());
    // New mail is what arrived since the last check of this configuration, in any run.
    session->SetUidBaseline(config.UidValidity, config.UidNext);
    session->WatchFolders(config.MoreMailBoxes());
    if (config.Port <= 0 || config.Port > 65535)
        co_return;
    const int connected =
        co_await session->Connect(config.Server, quint16(config.Port), ConnectOptionsOf(config));
    opening->connected = connected == 0;
    if (!opening->connected || !logIn)
        co_return;
    co_await session->Login(config.Username, config.Password);
    opening->loginAccepted = session->GetStatus() == StatusOk;
}

QCoro::Task<std::unique_ptr<CMailboxSlot::Opening>>
CMailboxSlot::TakeOpening(const CMailConfig& config) {
    std::unique_ptr<Opening> opening = std::move(m_pOpening);
    if (!opening)
        co_return std::unique_ptr<Opening>();
    co_await *opening->run;
    // Made with other values, it is dropped; its call has returned, so it may go.
    const bool sameValues = ConnectionSettingsOf(opening->config) == ConnectionSettingsOf(config) &&
                            opening->config.Authentication == config.Authentication &&
                            opening->config.Username == config.Username &&
                            opening->config.Password == config.Password;
    if (!sameValues)
        opening.reset();
    co_return opening;
}

QCoro::Task<bool> CMailboxSlot::Login() {
    CImapSession* session = m_pSession.get();
    const CMailConfig config = m_config;
    bool accepted = false;
    if (const std::optional<bool> ahead = std::exchange(m_aheadLogin, std::nullopt)) {
        m_loginProblem.clear();
        accepted = *ahead;
    } else {
        accepted = co_await SendCredentials(session, config);
    }
    m_status.SetLoggedIn(accepted);
    if (accepted)
        emit loggedIn();
    else if (!m_loginProblem.isEmpty())
        qCInfo(lcEngine).noquote() << config.Name() + u':' << "no sign-in:" << m_loginProblem;
    co_return accepted;
}

void CMailboxSlot::StartCheck() {
    if (!IsLoggedIn() || m_bChecking || m_aheadCheck)
        return;
    m_aheadCheck = ReadMailbox(m_pSession.get(), m_config.MailBoxName, WantedReading());
}

CMailboxSlot::ReadingWanted CMailboxSlot::WantedReading() const {
    // Only what an announcement shows or offers to mark is read.
    return {m_bShowMailHeaders, m_config.DisplayMBox != 0 || m_config.DesktopNotification != 0};
}

QCoro::Task<CMailboxSlot::Reading> CMailboxSlot::ReadMailbox(CImapSession* session, QString mailbox,
                                                             ReadingWanted wanted) {
    session->StopIdle(); // the check takes the connection from a waiting IDLE
    m_bChecking = true;
    Reading reading{co_await session->CheckMailbox(mailbox), std::nullopt, std::nullopt};
    // Still within the check, so that the session stays while the answers come.
    const bool arrived = !reading.result.Disconnected && reading.result.NewMail;
    if (arrived && wanted.arrivedUids)
        reading.arrivedUids = co_await session->FetchPendingUids();
    if (arrived && wanted.headers)
        reading.headers = co_await session->FetchNewestHeaders(MaxNewestMessages);
    m_bChecking = false;
    emit checkEnded();
    co_return reading;
}

QCoro::Task<CMailboxSlot::CheckOutcome> CMailboxSlot::Check() {
    // Only sessions that have logged in are asked; a failed login is never checked.
    if (!IsLoggedIn())
        co_return CheckOutcome::NotChecked;
    CImapSession* session = m_pSession.get();
    m_status.SetName(m_config.Name());
    std::optional<QCoro::Task<Reading>> ahead = std::exchange(m_aheadCheck, std::nullopt);
    if (!ahead)
        ahead = ReadMailbox(session, m_config.MailBoxName, WantedReading());
    const Reading reading = co_await std::move(*ahead);
    const CheckResult& result = reading.result;
    const bool pending = !session->GetAcknowledgedMessages().IsEqual(session->GetNewMessages()) &&
                         result.NewCount != 0;
    if (result.Disconnected) {
        // The counts are stale: keep the last ones until the connection is back.
        MarkNotConnected(session);
        co_return CheckOutcome::NotChecked;
    }
    // Headers turned off since the check went out are not kept.
    if (reading.headers && m_bShowMailHeaders) {
        m_newest = reading.headers->messages;
        m_nMoreNew = reading.headers->moreCount;
    } else if (!pending) {
        ForgetNewestMessages();
    }
    TakeFolderNews(session);
    const bool arrived = result.NewMail || !m_moreArrivals.isEmpty();
    if (arrived) {
        m_bArrivedInFirst = result.NewMail != 0;
        if (m_bArrivedInFirst)
            m_lastArrivalFolder.clear();
        // An arrival in further folders alone offers nothing of the first folder to mark.
        m_arrivedUids =
            m_bArrivedInFirst ? reading.arrivedUids.value_or(MessageUids()) : MessageUids();
    }
    // The counts are those of all the folders together; STATUS tells no deleted ones.
    int unread = result.UnseenCount;
    if (result.TotalCount != -1)
        m_nFirstTotal = result.TotalCount;
    int total = m_nFirstTotal;
    for (const CWatchedFolder& folder : m_folders) {
        unread += folder.Unseen();
        total += folder.Messages();
    }
    m_status.SetNewMail(pending || AnyFolderHasNewMail());
    m_status.SetUnread(unread);
    m_status.SetTotal(total);
    m_status.SetDeleted(result.DeletedCount);
    qCDebug(lcEngine).noquote() << m_config.Name() + u':' << "checked:" << result.UnseenCount
                                << "unseen," << m_status.GetTotal() << "in all,"
                                << result.DeletedCount << "deleted; new mail:" << result.NewMail;
    m_nReconnectFailures = 0;
    emit checked();
    // The server reports changes while the user hears of this one.
    StartIdle();
    co_return arrived ? CheckOutcome::NewMail : CheckOutcome::Checked;
}

void CMailboxSlot::TakeFolderNews(CImapSession* session) {
    m_moreArrivals.clear();
    for (const FolderStatus& news : session->TakeFolderStatuses()) {
        const auto folder =
            std::find_if(m_folders.begin(), m_folders.end(),
                         [&](const CWatchedFolder& f) { return f.Name() == news.name; });
        if (folder == m_folders.end())
            continue;
        switch (folder->Take(news)) {
        case CWatchedFolder::Change::NewMail:
            m_moreArrivals.append({folder->Name(), folder->Arrived()});
            m_lastArrivalFolder = folder->Name();
            break;
        case CWatchedFolder::Change::Missing:
            emit folderMissing(folder->Name());
            break;
        case CWatchedFolder::Change::None:
            break;
        }
    }
    // In the configuration's order, whatever order the server told them in.
    std::sort(m_moreArrivals.begin(), m_moreArrivals.end(),
              [this](const CFolderArrival& a, const CFolderArrival& b) {
                  const auto place = [this](const QString& name) {
                      return std::find_if(
                                 m_folders.begin(), m_folders.end(),
                                 [&](const CWatchedFolder& f) { return f.Name() == name; }) -
                             m_folders.begin();
                  };
                  return place(a.folder) < place(b.folder);
              });
}

CAnnouncedMessages CMailboxSlot::Announced() const {
    CAnnouncedMessages announced{m_config.Section, {}};
    if (!m_arrivedUids.uids.isEmpty())
        announced.folders.append({m_config.MailBoxName, m_arrivedUids});
    if (!WantedReading().arrivedUids)
        return announced;
    for (const CFolderArrival& arrival : m_moreArrivals) {
        const auto folder =
            std::find_if(m_folders.begin(), m_folders.end(),
                         [&](const CWatchedFolder& f) { return f.Name() == arrival.folder; });
        if (folder != m_folders.end() && !folder->PendingUids().uids.isEmpty())
            announced.folders.append({folder->Name(), folder->PendingUids()});
    }
    return announced;
}

bool CMailboxSlot::AnyFolderHasNewMail() const {
    return std::any_of(m_folders.begin(), m_folders.end(),
                       [](const CWatchedFolder& folder) { return folder.HasNewMail(); });
}

std::optional<CPendingMail> CMailboxSlot::PendingMail() const {
    const auto pending = [this](const QString& name) {
        return std::find_if(m_folders.begin(), m_folders.end(), [&](const CWatchedFolder& f) {
            return f.HasNewMail() && (name.isEmpty() || f.Name() == name);
        });
    };
    if (!m_lastArrivalFolder.isEmpty()) {
        if (const auto last = pending(m_lastArrivalFolder); last != m_folders.end())
            return CPendingMail{std::nullopt, last->Name()};
    }
    // The newest messages are kept while the first folder's mail is pending.
    if (m_status.HasNewMail() && !m_newest.isEmpty())
        return CPendingMail{m_newest.first(), {}};
    if (const auto any = pending({}); any != m_folders.end())
        return CPendingMail{std::nullopt, any->Name()};
    return std::nullopt;
}

void CMailboxSlot::RecordUidValues() {
    CSettingsBatch batch;
    if (AddUidValues(batch))
        UidValuesStored(m_store.Commit(batch));
}

// Each write of the store costs milliseconds, so only changed values are written.
bool CMailboxSlot::AddUidValues(CSettingsBatch& batch) {
    m_uidsToRecord.reset();
    if (!m_pSession || !IsLoggedIn())
        return false;
    UidValues values{m_pSession->UidValidity(), m_pSession->UidNext(), {}};
    // Where the session knows none, the first folder's values stay as recorded.
    if (values.validity == 0 || values.next == 0) {
        values.validity = m_config.UidValidity;
        values.next = m_config.UidNext;
    }
    QList<std::pair<QString, CWatchedFolder::Values>> records;
    for (const CWatchedFolder& folder : m_folders) {
        if (const std::optional<CWatchedFolder::Values> record = folder.ToRecord())
            records.append({folder.Name(), *record});
    }
    values.moreFolders = FolderRecords(records);
    if (values.validity == m_config.UidValidity && values.next == m_config.UidNext &&
        values.moreFolders == m_config.MoreMailBoxUids)
        return false;
    CMailConfig recorded = m_config;
    recorded.UidValidity = values.validity;
    recorded.UidNext = values.next;
    recorded.MoreMailBoxUids = values.moreFolders;
    if (!::AddRecordedValues(m_store, batch, m_config.Name(), recorded))
        return false;
    m_uidsToRecord = values;
    return true;
}

void CMailboxSlot::UidValuesStored(bool stored) {
    const std::optional<UidValues> values = std::exchange(m_uidsToRecord, std::nullopt);
    if (!stored || !values)
        return;
    m_config.UidValidity = values->validity;
    m_config.UidNext = values->next;
    m_config.MoreMailBoxUids = values->moreFolders;
}

void CMailboxSlot::AcknowledgeNewMail() {
    // A slot that has no session yet has nothing to acknowledge.
    if (m_pSession) {
        const MessageNumberSet newMessages = m_pSession->GetNewMessages();
        m_pSession->AcknowledgeMessages(newMessages);
    }
    for (CWatchedFolder& folder : m_folders)
        folder.Acknowledge();
    m_status.SetNewMail(false);
    ForgetNewestMessages();
}

template <typename T, typename Ask> QCoro::Task<T> CMailboxSlot::AskServer(T otherwise, Ask ask) {
    if (!IsLoggedIn() || m_bClosing)
        co_return otherwise;
    ++m_nAsking;
    const T answer = co_await ask(m_pSession.get());
    --m_nAsking;
    emit askEnded();
    co_return answer;
}

QCoro::Task<MarkSeenOutcome> CMailboxSlot::MarkSeen(MessageUids messages, QString* serverText) {
    const QString mailbox = m_config.MailBoxName;
    co_return co_await AskServer(MarkSeenOutcome::Disconnected, [&](CImapSession* session) {
        return session->MarkSeen(mailbox, messages, serverText);
    });
}

QCoro::Task<std::optional<QList<quint32>>> CMailboxSlot::UnseenAmong(MessageUids messages) {
    const QString mailbox = m_config.MailBoxName;
    co_return co_await AskServer(std::optional<QList<quint32>>(), [&](CImapSession* session) {
        return session->UnseenAmong(mailbox, messages);
    });
}

void CMailboxSlot::SetShowMailHeaders(bool show) {
    m_bShowMailHeaders = show;
    if (!show)
        ForgetNewestMessages();
}

void CMailboxSlot::ForgetNewestMessages() {
    m_newest.clear();
    m_nMoreNew = 0;
}

bool CMailboxSlot::IdleWanted(const CImapSession* session) const {
    return !m_bClosing && session && m_pSession.get() == session && m_bInUse && IsLoggedIn() &&
           m_config.UseIdle != 0 && session->SupportsIdle();
}

void CMailboxSlot::StartIdle() {
    if (m_bIdling) {
        // Turned off in the options meanwhile: the waiting IDLE ends and so does the loop.
        if (m_config.UseIdle == 0)
            m_pSession->StopIdle();
        return;
    }
    if (IdleWanted(m_pSession.get()))
        m_tasks.Start(IdleLoop());
}

// Waits in IDLE between checks for as long as the session lasts. A change the server reports
// asks for a check, which begins the next IDLE when it ends; a check of the poll cycle stops
// the IDLE, runs in its turn, and the next IDLE follows it.
QCoro::Task<> CMailboxSlot::IdleLoop() {
    CImapSession* session = m_pSession.get();
    m_bIdling = true;
    const QMetaObject::Connection started =
        connect(session, &CImapSession::idleStarted, this, &CMailboxSlot::idling);
    bool changed = false;
    while (IdleWanted(session)) {
        const IdleOutcome outcome = co_await session->Idle(IdleRenewal);
        if (!IdleWanted(session))
            break;
        // The session holds back the IDLE's DONE for the check's first commands.
        changed = outcome == IdleOutcome::MailboxChanged;
        if (outcome == IdleOutcome::Disconnected)
            MarkNotConnected(session);
        // Unavailable: polls alone find the mail.
        if (outcome != IdleOutcome::Renew && outcome != IdleOutcome::Stopped)
            break;
    }
    disconnect(started);
    m_bIdling = false;
    emit idleEnded();
    if (changed)
        emit checkWanted();
}

QCoro::Task<> CMailboxSlot::EndIdle() {
    if (!m_bIdling)
        co_return;
    // The session is about to be replaced: its connection goes, and with it the IDLE.
    m_pSession->Disconnect();
    while (m_bIdling)
        co_await qCoro(this, &CMailboxSlot::idleEnded);
}

QCoro::Task<> CMailboxSlot::Close(std::chrono::milliseconds timeLimit) {
    if (std::exchange(m_bClosing, true))
        co_return;
    m_reconnectTimer.stop();
    m_bReconnectArmed = false;
    m_tasks.Close(); // a token on its way is not waited for
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, &CMailboxSlot::CutConnections);
    limit.start(timeLimit);
    // An attempt on its way drops what it connected; none begins any more.
    co_await WaitForAttempt();
    if (m_pOpening) {
        co_await *m_pOpening->run;
        co_await EndSession(m_pOpening->session.get());
    }
    co_await EndSession(m_pSession.get());
    // A session must outlive its calls: the IDLE and the checks see the connection end and
    // return before it goes.
    co_await WorkEnded();
    m_aheadCheck.reset();
    m_pOpening.reset();
    m_pSession.reset();
    m_bConnected = false;
    m_status.SetLoggedIn(false);
}

QCoro::Task<> CMailboxSlot::EndSession(CImapSession* session) {
    if (!session)
        co_return;
    if (session->IsConnected())
        co_await session->Logout();
    session->Disconnect();
}

void CMailboxSlot::CutConnections() {
    for (const Opening* opening : {m_pOpening.get(), m_pConnecting}) {
        if (opening && opening->session)
            opening->session->Disconnect();
    }
    if (m_pSession)
        m_pSession->Disconnect();
}

QCoro::Task<> CMailboxSlot::SessionCallsEnded() {
    while (m_bChecking || m_nAsking > 0) {
        if (m_bChecking)
            co_await qCoro(this, &CMailboxSlot::checkEnded);
        else
            co_await qCoro(this, &CMailboxSlot::askEnded);
    }
}

QCoro::Task<> CMailboxSlot::WorkEnded() {
    co_await m_tasks.Drained();
    co_await SessionCallsEnded();
    co_await WaitForAttempt();
}

void CMailboxSlot::MarkNotConnected(const CImapSession* session) {
    if (!session || m_pSession.get() != session)
        return;
    const bool lost = m_bConnected;
    m_bConnected = false;
    m_status.SetLoggedIn(false);
    if (lost)
        ScheduleReconnect();
}

int CMailboxSlot::ReconnectPause(int failures, int pollInterval) {
    if (failures <= 0)
        return 0;
    qint64 pause = FirstReconnectPause;
    for (int i = 1; i < failures && pause < pollInterval; ++i)
        pause *= 2;
    return int(std::min<qint64>(pause, std::max(pollInterval, FirstReconnectPause)));
}

int CMailboxSlot::ReconnectInterval() const {
    return m_bReconnectArmed ? m_reconnectTimer.interval() : -1;
}

void CMailboxSlot::ScheduleReconnect() {
    // Offline, the network's return reconnects; the poll cycle reconnects a slot that never
    // had a connection.
    if (m_bClosing || !SystemState().IsOnline())
        return;
    const int pause = ReconnectPause(m_nReconnectFailures++, m_nPollInterval);
    qCInfo(lcEngine).noquote() << m_config.Name() + u':' << "next quiet attempt in" << pause / 1000
                               << "s";
    m_bReconnectArmed = true;
    SystemState().StartTimer(m_reconnectTimer, pause);
}

void CMailboxSlot::OnReconnectTimer() {
    m_reconnectTimer.stop();
    m_bReconnectArmed = false;
    m_tasks.Start(ReconnectQuietly());
}

bool CMailboxSlot::ReloadConfig() {
    // The attempt uses the values stored now; a configuration deleted meanwhile is not
    // connected again.
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    if (!names || !names->contains(m_config.Name(), Qt::CaseInsensitive))
        return false;
    ReadMailConfig(m_store, m_config);
    return true;
}

QCoro::Task<> CMailboxSlot::ReconnectQuietly() {
    if (m_bClosing || !m_bInUse || m_bConnected || !ReloadConfig())
        co_return;
    const ConnectResult result = co_await Connect(Attempt::Quiet);
    if (result != ConnectResult::Connected) {
        if (m_bInUse && !m_bConnected)
            ScheduleReconnect();
        co_return;
    }
    co_await WaitForAttempt();
    if (!m_bConnected || m_status.IsLoggedIn())
        co_return;
    m_bAttempting = true;
    const bool accepted = co_await Login();
    m_bAttempting = false;
    emit attemptEnded();
    if (accepted)
        emit checkWanted();
}

void CMailboxSlot::DropConnection() {
    m_reconnectTimer.stop();
    m_bReconnectArmed = false;
    m_nReconnectFailures = 0;
    if (m_bConnected && !m_bAttempting) {
        m_bConnected = false;
        m_status.SetLoggedIn(false);
        m_pSession->Disconnect();
    }
}
