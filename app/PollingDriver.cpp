#include "app/NotifierDlg.h"

#include "config/StoredValues.h"
#include "engine/SystemState.h"
#include "imap/ImapSession.h"
#include "imap/dialogs/ImapErrorDlg.h"
#include "options/CertificateDlg.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QPushButton>
#include <limits>

namespace {
constexpr int FlashInterval = 1000;
constexpr qint64 MillisecondsPerMinute = 60000;
} // namespace

void CNotifierDlg::OnTimer(int id) {
    KillTimer(id);
    switch (id) {
    case TimerId::Poll:
        PollCycle();
        break;
    case TimerId::Flash:
        FlashWhileNewMail();
        // The timer runs only while there is something to flash or to turn off.
        if (FlashWanted() || m_bFlashOn)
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
    // Every configuration connects and logs in at once; the loop takes what each found in
    // slot order, so the titles and boxes come as if they had done so one after the other.
    for (int i = 0; i < m_nConfigCount; ++i)
        m_slots[i]->StartOpening();
    // The count is read afresh for every slot: connecting reloads the table.
    for (int i = 0; i < m_nConfigCount; ++i) {
        CMailboxSlot& slot = *m_slots[i];
        co_await slot.WaitForAttempt(); // a quiet reconnection may be on its way
        if (i < m_nConfigCount && !slot.IsConnected())
            co_await ConnectSlot(i);
        if (i < m_nConfigCount && slot.IsConnected() && !slot.Status().IsLoggedIn()) {
            co_await LoginSlot(i);
            m_btnCheckMail->setEnabled(true);
        }
    }
    co_await CheckAllMailboxes();
    // Counted from the end of this cycle, with the Query Time the check left.
    SetTimer(TimerId::Poll, PollInterval());
    m_bPolling = false;
    emit pollFinished();
    if (m_endResult && !m_bClosing)
        done(*m_endResult);
}

int CNotifierDlg::PollInterval() const {
    // A Query Time of zero or below polls every minute.
    const qint64 minutes = m_nQueryTime > 0 ? m_nQueryTime : 1;
    return int(std::min<qint64>(minutes * MillisecondsPerMinute, std::numeric_limits<int>::max()));
}

void CNotifierDlg::WatchSlot(int i) {
    CMailboxSlot* slot = m_slots[i].get();
    // What a slot does on its own shows in the title as the poll cycle's attempts do.
    auto titleBefore = std::make_shared<QString>();
    connect(slot, &CMailboxSlot::connecting, this, [this, titleBefore] {
        *titleBefore = windowTitle();
        setWindowTitle(QStringLiteral("Kerbo - ") + m_strConfigName +
                       QStringLiteral(" - Connecting..."));
    });
    connect(slot, &CMailboxSlot::connected, this, [this, i] {
        m_unreachableTold.reset(size_t(i)); // a later outage is told again
        setWindowTitle(QStringLiteral("Kerbo - Connected"));
    });
    connect(slot, &CMailboxSlot::quietAttemptFailed, this,
            [this, titleBefore] { setWindowTitle(*titleBefore); });
    connect(slot, &CMailboxSlot::loggedIn, this, [this] { m_btnCheckMail->setEnabled(true); });
    connect(slot, &CMailboxSlot::attemptEnded, this, [this, i] { emit attemptEnded(i); });
    connect(slot, &CMailboxSlot::idling, this, [this, i] { emit idling(i); });
    connect(slot, &CMailboxSlot::checked, this, [this, i] { emit mailboxChecked(i); });
    slot->SetCheckRequest([this, i] { return CheckOneMailbox(i); });
}

QCoro::Task<bool> CNotifierDlg::ConnectSlot(int slot) {
    for (;;) {
        LoadConfigurations(); // the attempt uses the values stored now
        const CMailboxSlot::ConnectResult result =
            co_await m_slots[slot]->Connect(CMailboxSlot::Attempt::Reporting);
        if (result != CMailboxSlot::ConnectResult::Failed)
            co_return result == CMailboxSlot::ConnectResult::Connected;
        if (!co_await ReportConnectFailure(slot))
            co_return false;
    }
}

QCoro::Task<bool> CNotifierDlg::ReportConnectFailure(int slot) {
    const CImapSession* session = m_slots[slot]->Session();
    const CMailConfig config = m_slots[slot]->Config();
    if (session->LastError() == SessionError::CertificateUntrusted) {
        const CertificateFailure failure = session->LastCertificateFailure();
        co_return co_await AskTrustCertificate(this, failure, config.Name()) &&
            StoreTrustedCertificate(m_store, config.Name(), failure.fingerprint);
    }
    // Told once an outage, in a box that holds back neither this configuration's
    // reconnection nor the others; the title and tip tell of it after that.
    if (m_unreachableTold.test(size_t(slot)))
        co_return false;
    m_unreachableTold.set(size_t(slot));
    if (session->LastError() == SessionError::TlsHandshake) {
        // The server was reached but encryption could not be set up.
        ShowImapError(session->LastErrorText(), this);
        co_return false;
    }
    QString text = QStringLiteral("Unable to Connect to Host ") + config.Server +
                   QStringLiteral(".\nPlease check server options.");
    // Say why a server that was reached is not used.
    if (session->LastError() == SessionError::NoEncryptionOffered)
        text += QStringLiteral("\n\n") + session->LastErrorText();
    ShowMessageBox(this, text, QMessageBox::Critical, QMessageBox::Ok,
                   QStringLiteral("Kerbo - ") + config.Name());
    co_return false;
}

void CNotifierDlg::WatchSystemState() {
    CSystemState& state = SystemState();
    connect(&state, &CSystemState::onlineChanged, this, [this](bool online) {
        if (online)
            ReconnectEverySlot();
    });
    connect(&state, &CSystemState::resumed, this, [this] { ReconnectEverySlot(); });
}

// After a wake from suspend or the network's return the connections there were are
// likely dead without knowing it: every configuration connects anew and is checked.
QCoro::Task<> CNotifierDlg::ReconnectEverySlot() {
    if (m_bClosing || !m_bInitialized)
        co_return;
    for (int i = 0; i < m_nConfigCount; ++i)
        m_slots[i]->DropConnection();
    for (int i = 0; i < m_nConfigCount; ++i)
        co_await m_slots[i]->ReconnectQuietly();
}

bool CNotifierDlg::FlashWanted() const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (Config(i).FlashWindow && Status(i).HasNewMail())
            return true;
    }
    return false;
}

void CNotifierDlg::StartFlashingWhenWanted() {
    if (m_bInitialized && FlashWanted() && TimerInterval(TimerId::Flash) < 0)
        SetTimer(TimerId::Flash, FlashInterval);
}

void CNotifierDlg::FlashWhileNewMail() {
    if (FlashWanted()) {
        m_bFlashOn = !m_bFlashOn;
        Desktop().Flash(this, m_bFlashOn);
    } else if (m_bFlashOn) {
        // Mail was acknowledged in the on phase: the window must not stay flagged.
        m_bFlashOn = false;
        Desktop().Flash(this, false);
    }
}
