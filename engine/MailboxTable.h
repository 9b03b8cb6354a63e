#pragma once

#include "config/StoredValues.h"
#include "engine/MailboxSlot.h"
#include "engine/MailboxTableUser.h"
#include "engine/TaskScope.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <bitset>
#include <chrono>
#include <memory>
#include <optional>

class CSettingsStore;

// The 32 mailbox slots, one per configuration in the order the store lists them, and all the
// work across them: the poll cycle (connections, logins, then the check of every slot), checks
// folded while one runs, the announcement of what a cycle found arriving, the UID values
// recorded in one write, reconnecting every slot after a wake or the network's return, the
// counter resets, and which configurations the user was told are unreachable. It shows
// nothing: it emits what happened, and asks the user through CMailboxTableUser.
class CMailboxTable : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxSlots = 32;
    // How long quitting waits for the servers to answer LOGOUT.
    static constexpr std::chrono::milliseconds CloseTimeLimit{1500};

    CMailboxTable(CSettingsStore& store, CMailboxTableUser& user, QObject* parent = nullptr);
    ~CMailboxTable() override;

    // Reads the configurations and the program-wide values afresh where the settings file
    // changed (configurationsLoaded follows); false when the store has no Configurations key.
    bool LoadConfigurations();
    int ConfigCount() const { return m_nConfigCount; }
    const CMailConfig& Config(int slot) const { return m_slots[slot]->Config(); }
    const CMailboxStatus& Status(int slot) const { return m_slots[slot]->Status(); }
    CMailboxSlot& Slot(int slot) const { return *m_slots[slot]; }
    const CAppSettings& AppSettings() const { return m_app; }
    // The poll interval Query Time asks for; zero or below polls every minute.
    int PollInterval() const;

    // Once the window shows: every configuration begins to connect and log in, without a
    // word, in the event loop's next pass; the first poll takes what they found.
    void StartOpening();
    // The poll timer: a one-shot that the poll cycle arms again when it ends.
    void SetPollTimer(int milliseconds);
    void StopPollTimer();
    int PollTimerInterval() const; // -1 while not armed
    // The poll timer fired: the poll cycle runs, unless one runs already.
    void OnPollTimer();

    // Checks every configuration now, or right after the check that runs; resumes when that
    // run has ended.
    QCoro::Task<> CheckAllMailboxes();
    // The same, as a task of the table's own.
    void RequestCheck();
    // Checks one configuration, folded like the full cycle, without the provisional no-mail
    // state.
    QCoro::Task<> CheckOneMailbox(int slot);
    // The poll cycle's login step for a connected slot.
    QCoro::Task<> LoginSlot(int slot);

    bool AnyNewMail() const;
    // Whether a configuration that flashes has mail the user has not acknowledged.
    bool AnyNewMailToFlash() const;
    // The newest mail still pending, of the configuration where mail arrived last where it
    // has some: a message of its first folder, or a further folder.
    std::optional<CPendingMail> NewestPendingMail() const;
    // The configurations the user was told are unreachable and that have not connected since.
    QStringList UnreachableNames() const;

    // The slot the user chose by its name: the first whose check has named it so, exactly
    // (case counts); -1 when no check has.
    int CheckedSlotNamed(const QString& name) const;
    // Reset Current Counter for the configuration chosen by that name; false when there is
    // none.
    bool ResetCounter(const QString& name);
    void ResetAllCounters();

    // The slot of the configuration in that section (compared without regard to case); -1
    // where the table has none.
    int SlotOf(const QString& section) const;

    // How "Mark as read" ended.
    enum class MarkAsReadOutcome {
        Marked,
        NotWatched,     // no configuration watches that mailbox any more
        NotConnected,   // the configuration's session is not logged in with it selected
        MailboxChanged, // its UIDVALIDITY changed: the UIDs may name other messages now
        Refused,        // the server refused the store
    };
    struct MarkAsReadResult {
        MarkAsReadOutcome outcome = MarkAsReadOutcome::Marked;
        QString serverText; // a refusal's words
        QString folder;     // the further folder that was not marked, where it was one
    };
    // The user's "Mark as read": sets \Seen on exactly the announced messages, and on nothing
    // else, then checks the configuration so that its counts show it. The only place Kerbo
    // changes a message's flags. The first folder's are marked on the configuration's
    // connection; the further folders', which that connection never selects, on a short one
    // of their own. Each folder is marked or not by itself; the result tells the first that
    // was not.
    QCoro::Task<MarkAsReadResult> MarkAsRead(CAnnouncedMessages announced);
    // Of one folder's announced messages, those still new: in the first folder those the
    // server says are unseen, in a further folder as many as it still counts new (its UIDs
    // kept, since a folder that is not selected tells no flags). Nothing where it cannot tell.
    struct StillNewMessages {
        CFolderMessages folder;
        int count = 0;
    };
    QCoro::Task<std::optional<StillNewMessages>> StillNew(QString section, CFolderMessages folder);

    bool IsPolling() const { return m_bPolling; }
    bool IsChecking() const { return m_bChecking; }
    bool IsClosed() const { return m_bClosed; }
    // Ends all work: no poll or check begins, the UID values are written, every slot sends
    // LOGOUT and closes within CloseTimeLimit, and the call resumes once nothing of the table
    // runs (closed follows). It must have been awaited before the table goes.
    QCoro::Task<> Close();

signals:
    void configurationsLoaded();
    void checkCycleStarted();      // the provisional no-mail state is to be shown
    void mailStateChanged();       // a check has ended: the mail state and counters changed
    void checkFinished();          // one run of the full check cycle has ended
    void checkIdle();              // the last check asked for has ended; none runs
    void pollFinished();           // one poll cycle has ended, its timer armed again
    void mailboxChecked(int slot); // a check of the slot has ended with the counts read
    void idling(int slot);         // the slot's server accepted IDLE and reports changes
    void attemptEnded(int slot);   // a connection or quiet login attempt of the slot has ended
    void connecting(int slot);     // an attempt of the slot has begun to connect
    void connected(int slot);
    void quietAttemptFailed(int slot);
    // The poll cycle's login step of the slot: begun, each LOGIN it sends, accepted, ended
    // (whatever the outcome).
    void loginStepStarted(int slot);
    void loggingIn(int slot);
    void loggedIn(int slot);
    void loginStepEnded(int slot);
    void newMailAcknowledged(int slot); // a reset counted the slot's new mail as seen
    void closed();

private:
    QCoro::Task<> PollCycle();
    // Connects the slot as the poll cycle does, telling the user of a failure.
    QCoro::Task<bool> ConnectSlot(int slot);
    // Tells the user why the slot's connection failed, once an outage; true when the user
    // chose to trust the server's certificate, so the attempt is worth repeating at once.
    QCoro::Task<bool> ReportConnectFailure(int slot);
    // Asks, without waiting for the answer, to sign in again where the slot's OAuth 2.0
    // sign-in lapsed; one question per slot at a time (TableSignIn.cpp).
    void AskToSignInAgain(int slot);
    QCoro::Task<> OfferSignIn(int slot);

    QCoro::Task<> RunChecks();
    QCoro::Task<> CheckEachMailbox();
    QCoro::Task<> CheckSingleMailbox(int slot);
    CNewMailArrival ArrivalOf(int slot) const;
    // Writes the UID values the checks of these slots left, in a later pass of the event
    // loop: each write of the store takes milliseconds, and what the check changed on the
    // screen reaches the display only when the loop runs again.
    void RecordUidValuesSoon(std::bitset<MaxSlots> checked);
    void RecordPendingUidValues();
    // The slot's new mail counts as seen.
    void AcknowledgeNewMail(int slot);
    // The slot of the configuration in that section that watches the folder, or -1.
    int SlotWatching(const QString& section, const QString& folder) const;
    QCoro::Task<MarkAsReadResult> MarkInFirstFolder(int slot, CFolderMessages folder);
    QCoro::Task<QList<MarkAsReadResult>> MarkInMoreFolders(int slot,
                                                           QList<CFolderMessages> folders);

    void WatchSlot(int slot);
    void WatchSystemState();
    QCoro::Task<> ReconnectEverySlot();
    // Reads the configurations and the program's values into the table; false when the store
    // has no Configurations key.
    bool ReadTable();

    CSettingsStore& m_store;
    CMailboxTableUser& m_user;
    std::array<std::unique_ptr<CMailboxSlot>, MaxSlots> m_slots;
    int m_nConfigCount = 0;
    CAppSettings m_app;
    std::optional<quint64> m_loadedVersion; // the store's version the table was read from
    bool m_bTableFound = false;             // that version had a Configurations key
    QTimer m_pollTimer;
    CTaskScope m_tasks; // the poll cycles, checks, reconnections and sign-in questions

    bool m_bStarted = false; // the window shows and the slots have begun to open
    bool m_bPolling = false;
    bool m_bChecking = false;
    bool m_bCheckPending = false;
    bool m_bClosing = false;
    bool m_bClosed = false;
    int m_nLastArrivalSlot = -1;               // the slot whose check found mail arriving last
    std::bitset<MaxSlots> m_pendingSlots;      // single checks asked for while a check ran
    std::bitset<MaxSlots> m_unreachableTold;   // told of an outage that has not ended yet
    std::bitset<MaxSlots> m_signInAsked;       // a sign-in question is open or its sign-in runs
    std::bitset<MaxSlots> m_uidValuesToRecord; // checked, their UID values not yet written
};
