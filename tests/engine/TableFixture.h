#pragma once

// The mailbox table alone over a real settings file, with the machine's state set by hand and
// a user whose answers the test scripts.

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "engine/MailboxTable.h"
#include "tests/support/doubles/ManualSystemState.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Writes down what the table asks and tells, as "question slot", and answers as scripted. A
// question without a scripted answer stays open until CloseQuestions, which answers it as a
// user closing its box would.
class ScriptedUser : public QObject, public CMailboxTableUser {
    Q_OBJECT
public:
    QStringList asked;
    QList<CNewMailAnnouncement> announcements;
    QList<bool> retryAnswers; // for AskRetryLogin, in order
    bool trustCertificates = false;

    // Answers the open questions as closed, and every later one at once.
    void CloseQuestions() {
        m_bClosed = true;
        emit questionsClosed();
    }
    // The slots named in each announcement, as "0 2".
    QStringList AnnouncedSlots() const {
        QStringList all;
        for (const CNewMailAnnouncement& announcement : announcements) {
            QStringList named;
            for (const CNewMailArrival& arrival : announcement.arrivals)
                named << QString::number(arrival.slot);
            all << named.join(QLatin1Char(' '));
        }
        return all;
    }

    // Where each announced arrival came, in order: "INBOX+; Lists 1" is new mail in the first
    // folder INBOX and one message in the further folder Lists.
    QStringList ArrivalPlaces() const {
        QStringList all;
        for (const CNewMailAnnouncement& announcement : announcements) {
            for (const CNewMailArrival& arrival : announcement.arrivals) {
                QStringList places;
                if (arrival.inFirstFolder)
                    places << arrival.config.MailBoxName + QLatin1Char('+');
                for (const CFolderArrival& folder : arrival.inMoreFolders)
                    places << QStringLiteral("%1 %2").arg(folder.folder).arg(folder.count);
                all << places.join(QStringLiteral("; "));
            }
        }
        return all;
    }

    QCoro::Task<bool> AskTrustCertificate(int slot, CertificateFailure) override {
        asked << QStringLiteral("trust %1").arg(slot);
        co_return trustCertificates;
    }
    void TellConnectFailure(int slot, SessionError, QString) override {
        asked << QStringLiteral("unreachable %1").arg(slot);
    }
    void TellFolderMissing(int slot, QString folder) override {
        asked << QStringLiteral("missing %1 %2").arg(slot).arg(folder);
    }
    QCoro::Task<bool> AskRetryLogin(int slot, LoginFailure) override {
        asked << QStringLiteral("retry login %1").arg(slot);
        if (!retryAnswers.isEmpty())
            co_return retryAnswers.takeFirst();
        co_await Open();
        co_return false;
    }
    QCoro::Task<bool> AskToSignInAgain(int slot, QString) override {
        asked << QStringLiteral("sign in %1").arg(slot);
        co_await Open();
        co_return false;
    }
    void OpenSignInPage(const QUrl&) override {}
    QCoro::Task<> TellSignInFailed(int slot, QString) override {
        asked << QStringLiteral("sign-in failed %1").arg(slot);
        co_return;
    }
    QCoro::Task<> Announce(CNewMailAnnouncement announcement) override {
        announcements << announcement;
        co_return;
    }

signals:
    void questionOpened();
    void questionsClosed();

private:
    QCoro::Task<> Open() {
        if (m_bClosed)
            co_return;
        emit questionOpened();
        co_await qCoro(this, &ScriptedUser::questionsClosed);
    }

    bool m_bClosed = false;
};

struct TableFixture {
    QTemporaryDir dir;
    CSettingsStore store{dir.filePath(QStringLiteral("Kerbo.conf"))};
    CManualSystemState system; // online; reconnection timers wait for the test to fire them
    ScriptedUser user;
    CMailboxTable table{store, user};

    ~TableFixture() { Close(); }

    // Stores a configuration; the table reads it at its next load.
    void AddConfig(const QString& name, quint16 port, const QString& username = "kerbo",
                   const QString& password = "secret", int encryption = 3, int useIdle = 0) {
        CMailConfig config;
        config.Server = QStringLiteral("127.0.0.1");
        config.Port = port;
        config.Username = username;
        config.Password = password;
        config.Encryption = encryption;
        config.UseIdle = useIdle;
        config.MailBoxName = QStringLiteral("INBOX");
        CSettingsBatch batch;
        WriteMailConfig(batch, name, config);
        if (!store.Commit(batch))
            qFatal("cannot store the configuration");
    }
    // Loads the configurations and lets them begin to connect, as the window's start does.
    void Start() {
        table.LoadConfigurations();
        table.StartOpening();
    }
    // Runs a poll cycle as its timer would; false when it has not ended in time.
    bool Poll(int timeout = 10000) {
        QSignalSpy finished(&table, &CMailboxTable::pollFinished);
        table.OnPollTimer();
        return finished.size() > 0 || finished.wait(timeout);
    }
    // Ends the table as quitting does.
    void Close() {
        user.CloseQuestions();
        QCoro::waitFor(table.Close());
    }
};
