#include "app/NotifierDlg.h"

#include "config/StoredValues.h"
#include "imap/ImapSession.h"
#include "imap/dialogs/ImapErrorDlg.h"
#include "options/CertificateDlg.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/SystemState.h"
#include "res/Resource.h"

#include <QCoroSignal>
#include <QPushButton>
#include <limits>

namespace {
constexpr int FlashInterval = 1000;
constexpr qint64 MillisecondsPerMinute = 60000;

ConnectOptions ConnectOptionsOf(const CMailConfig& config) {
    const bool known = config.Encryption >= int(Encryption::Automatic) &&
                       config.Encryption <= int(Encryption::None);
    return {known ? Encryption(config.Encryption) : Encryption::Automatic,
            config.TrustedCertificate};
}
} // namespace

void CNotifierDlg::OnTimer(int id) {
    KillTimer(id);
    switch (id) {
    case TimerId::Poll:
        PollCycle();
        break;
    case TimerId::Flash:
        FlashWhileNewMail();
        SetTimer(TimerId::Flash, FlashInterval);
        break;
    default:
        break;
    }
}

QCoro::Task<> CNotifierDlg::PollCycle() {
    if (m_bPolling)
        co_return;
    m_bPolling = true;
    // The count is read afresh for every slot: connecting reloads the table.
    for (int i = 0; i < m_nConfigCount; ++i) {
        co_await WaitForAttempt(i); // a quiet reconnection may be on its way
        if (i < m_nConfigCount && !m_bConnected[i])
            co_await ConnectSlot(i);
        if (i < m_nConfigCount && m_bConnected[i] && !m_status[i].IsLoggedIn()) {
            co_await LoginSlot(i);
            m_btnCheckMail->setEnabled(true);
        }
    }
    co_await CheckAllMailboxes();
    // Counted from the end of this cycle, with the Query Time the check left.
    SetTimer(TimerId::Poll, PollInterval());
    m_bPolling = false;
    emit pollFinished();
    if (m_endResult)
        done(*m_endResult);
}

int CNotifierDlg::PollInterval() const {
    // A Query Time of zero or below polls every minute.
    const qint64 minutes = m_nQueryTime > 0 ? m_nQueryTime : 1;
    return int(std::min<qint64>(minutes * MillisecondsPerMinute, std::numeric_limits<int>::max()));
}

CNotifierDlg::ConnectionSettings CNotifierDlg::ConnectionSettingsOf(const CMailConfig& config) {
    return {config.Server, config.Port, config.Encryption, config.TrustedCertificate};
}

QCoro::Task<> CNotifierDlg::WaitForAttempt(int slot) {
    while (m_bAttempting[slot])
        co_await qCoro(this, &CNotifierDlg::attemptEnded);
}

QCoro::Task<bool> CNotifierDlg::ConnectSlot(int slot, Attempt attempt) {
    // One attempt per slot at a time: each replaces the slot's session.
    co_await WaitForAttempt(slot);
    m_bAttempting[slot] = true;
    const bool connected = co_await AttemptConnect(slot, attempt);
    m_bAttempting[slot] = false;
    emit attemptEnded(slot);
    co_return connected;
}

QCoro::Task<bool> CNotifierDlg::AttemptConnect(int slot, Attempt attempt) {
    LoadConfigurations(); // the attempt uses the values stored now
    // Offline, an attempt could only fail; the network's return reconnects every slot.
    if (slot >= m_nConfigCount || m_bClosing || !SystemState().IsOnline())
        co_return false;
    const QString titleBefore = windowTitle();
    setWindowTitle(QStringLiteral("Kerbo - ") + m_strConfigName +
                   QStringLiteral(" - Connecting..."));
    // The session of a failed or lost connection is replaced, never while a check runs.
    co_await WaitUntilCheckIdle();
    co_await EndIdle(slot);
    m_bConnected[slot] = false;
    m_status[slot].SetLoggedIn(false);
    m_pSessions[slot] = std::make_unique<CImapSession>();
    CImapSession* session = m_pSessions[slot].get();
    connect(session, &CImapSession::disconnected, this,
            [this, session] { MarkNotConnected(session); });

    const CMailConfig config = m_configs[slot];
    // New mail is what arrived since the last check of this configuration, in any run.
    session->SetUidBaseline(config.UidValidity, config.UidNext);
    const bool portValid = config.Port > 0 && config.Port <= 65535;
    if (!portValid || co_await session->Connect(config.Server, quint16(config.Port),
                                                ConnectOptionsOf(config)) != 0) {
        if (attempt == Attempt::Quiet) {
            setWindowTitle(titleBefore);
            co_return false;
        }
        if (co_await ReportConnectFailure(slot))
            co_return co_await AttemptConnect(slot, attempt);
        co_return false;
    }
    m_connectedWith[slot] = ConnectionSettingsOf(config);
    setWindowTitle(QStringLiteral("Kerbo - Connected"));
    m_bConnected[slot] = true;
    co_return true;
}

QCoro::Task<bool> CNotifierDlg::ReportConnectFailure(int slot) {
    const CImapSession* session = m_pSessions[slot].get();
    const QString name = m_configs[slot].Name();
    switch (session->LastError()) {
    case SessionError::TlsHandshake:
        // The server was reached but encryption could not be set up.
        co_await ShowImapError(session->LastErrorText(), this);
        co_return false;
    case SessionError::CertificateUntrusted: {
        const CertificateFailure failure = session->LastCertificateFailure();
        co_return co_await AskTrustCertificate(this, failure, name) &&
            StoreTrustedCertificate(m_store, name, failure.fingerprint);
    }
    default:
        break;
    }
    QString text = QStringLiteral("Unable to Connect to Host ") + m_configs[slot].Server +
                   QStringLiteral(".\nPlease check server options.");
    // Say why a server that was reached is not used.
    if (session->LastError() == SessionError::NoEncryptionOffered)
        text += QStringLiteral("\n\n") + session->LastErrorText();
    co_await ShowMessageBox(this, text, QMessageBox::Critical);
    co_return false;
}

void CNotifierDlg::FlashWhileNewMail() {
    bool wanted = false;
    for (int i = 0; i < m_nConfigCount && !wanted; ++i)
        wanted = m_configs[i].FlashWindow && m_status[i].HasNewMail();
    if (wanted) {
        m_bFlashOn = !m_bFlashOn;
        Desktop().Flash(this, m_bFlashOn);
    } else if (m_bFlashOn) {
        // Mail was acknowledged in the on phase: the window must not stay flagged.
        m_bFlashOn = false;
        Desktop().Flash(this, false);
    }
}
