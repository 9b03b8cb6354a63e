#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

class CSettingsStore;

// Kerbo's demonstration: a private IMAP server (Dovecot) on 127.0.0.1 with one demo account,
// a settings file of its own that holds one configuration for that account, and a short
// message delivered every 30 seconds. The user's own settings are never read or written.
// Everything lives in one temporary directory; the destructor stops the server and
// removes the directory.
class CDemo {
public:
    CDemo();
    ~CDemo();
    CDemo(const CDemo&) = delete;
    CDemo& operator=(const CDemo&) = delete;

    // Starts the server and writes the demo's settings; false with Error() set when the
    // server cannot be started, and then nothing of the demo is kept. Deliveries begin once
    // the server runs.
    bool Start();
    const QString& Error() const { return m_strError; }
    // The demo's settings; valid after a successful Start.
    CSettingsStore& Store() { return *m_store; }
    // The directory that holds everything of the demo.
    QString Directory() const { return m_dir.path(); }

    static constexpr int DeliveryInterval = 30000;

private:
    // Sets the error, stops the server and removes the directory; false.
    bool Fail(const QString& error);
    bool RunFixture(const QStringList& arguments);
    bool WriteSettings(quint16 port, const QString& password);
    // Writes the next message; the fixture's arguments that deliver it, or none.
    QStringList NextDelivery();
    void RecordEmptyMailbox();
    void DeliverMessage();

    QTemporaryDir m_dir;
    QString m_strServerDir;
    std::unique_ptr<CSettingsStore> m_store;
    QTimer m_deliveries;
    int m_nDelivered = 0;
    bool m_bRunning = false;
    QString m_strError;
};
