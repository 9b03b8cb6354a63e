#pragma once

// One mailbox slot alone over a real settings file, with the machine's state set by hand.

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "engine/MailboxSlot.h"
#include "tests/support/doubles/ManualSystemState.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

struct SlotFixture {
    QTemporaryDir dir;
    CSettingsStore store{dir.filePath(QStringLiteral("Kerbo.conf"))};
    CManualSystemState system; // online; reconnection timers wait for the test to fire them
    CTaskScope checks;         // the checks the slot asked for
    std::unique_ptr<CMailboxSlot> slot = NewSlot();

    ~SlotFixture() { CloseSlot(); }

    // A slot whose wishes for a check are answered at once, as the mailbox table would.
    std::unique_ptr<CMailboxSlot> NewSlot() {
        auto made = std::make_unique<CMailboxSlot>(store);
        CMailboxSlot* s = made.get();
        QObject::connect(s, &CMailboxSlot::checkWanted, s, [this, s] { checks.Start(s->Check()); });
        return made;
    }
    // Closes the slot as the table would, letting the servers answer LOGOUT.
    void CloseSlot() {
        QCoro::waitFor(slot->Close(std::chrono::seconds(2)));
        QCoro::waitFor(checks.Drained());
    }

    // Stores a configuration for a plain-text server on 127.0.0.1 and gives it to the slot, as
    // the main window's loader would.
    CMailboxSlot& Configure(quint16 port, const QString& name = QStringLiteral("Home"),
                            const QString& user = QStringLiteral("kerbo"),
                            const QString& password = QStringLiteral("secret"),
                            int encryption = 3) {
        CMailConfig stored;
        stored.Server = QStringLiteral("127.0.0.1");
        stored.Port = port;
        stored.Username = user;
        stored.Password = password;
        stored.Encryption = encryption;
        stored.MailBoxName = QStringLiteral("INBOX");
        // Announcing by neither, the slot reads no UIDs of arrivals, which the scripts leave out.
        stored.DisplayMBox = stored.DesktopNotification = 0;
        return Configure(stored, name);
    }
    // Stores the configuration under the name and gives it to the slot as read back.
    CMailboxSlot& Configure(const CMailConfig& stored, const QString& name) {
        CSettingsBatch batch;
        WriteMailConfig(batch, name, stored);
        if (!store.Commit(batch))
            qFatal("cannot store the configuration");
        CMailConfig config;
        config.Section = CSettingsStore::ConfigurationsPrefix + name;
        ReadMailConfig(store, config);
        slot->SetConfig(config);
        return *slot;
    }
    void SetPort(quint16 port, const QString& name = QStringLiteral("Home")) {
        store.WriteProfileInt(CSettingsStore::ConfigurationsPrefix + name, QStringLiteral("Port"),
                              port);
    }
    QString Stored(const QString& value, const QString& name = QStringLiteral("Home")) const {
        return store.GetProfileString(CSettingsStore::ConfigurationsPrefix + name, value);
    }

    // Connects and logs in as the poll cycle would.
    QCoro::Task<bool> ConnectAndLogin() {
        const CMailboxSlot::ConnectResult result =
            co_await slot->Connect(CMailboxSlot::Attempt::Reporting);
        if (result != CMailboxSlot::ConnectResult::Connected)
            co_return false;
        co_return co_await slot->Login();
    }
};
