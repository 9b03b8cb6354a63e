// The window's side of the polling driver: its timers, the flashing, and the titles and
// boxes of the table's connection attempts and login steps.
#include "app/NotifierDlg.h"

#include "imap/dialogs/ImapErrorDlg.h"
#include "options/CertificateDlg.h"
#include "platform/Desktop.h"
#include "platform/FreedMemory.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QPushButton>

namespace {
constexpr int FlashInterval = 1000;
} // namespace

void CNotifierDlg::OnTimer(int id) {
    KillTimer(id);
    switch (id) {
    case TimerId::Poll:
        m_table.OnPollTimer();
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

void CNotifierDlg::WatchTable() {
    CMailboxTable* table = &m_table;
    connect(table, &CMailboxTable::configurationsLoaded, this, &CNotifierDlg::ShowLoadedSettings);
    connect(table, &CMailboxTable::checkCycleStarted, this, &CNotifierDlg::ShowProvisionalState);
    connect(table, &CMailboxTable::mailStateChanged, this, [this] {
        ShowMailState();
        ShowSelectedStatus();
    });
    connect(table, &CMailboxTable::newMailAcknowledged, this,
            [this](int slot) { m_notifier.Acknowledged(Config(slot).Section); });
    connect(table, &CMailboxTable::pollFinished, this, [this] {
        if (m_endResult && !m_bClosing)
            done(*m_endResult);
    });
    // Once the first poll has checked every configuration and written what it found, what the
    // start used and freed goes back to the system.
    connect(
        table, &CMailboxTable::pollFinished, this,
        [] { QTimer::singleShot(0, &ReturnFreedMemory); }, Qt::SingleShotConnection);
    // What a slot does on its own shows in the title as the poll cycle's attempts do.
    connect(table, &CMailboxTable::connecting, this, [this](int slot) {
        m_titleBeforeAttempt[slot] = windowTitle();
        setWindowTitle(tr("Kerbo - %1 - Connecting...").arg(TitleConfigName()));
    });
    connect(table, &CMailboxTable::connected, this,
            [this] { setWindowTitle(tr("Kerbo - Connected")); });
    connect(table, &CMailboxTable::quietAttemptFailed, this,
            [this](int slot) { setWindowTitle(m_titleBeforeAttempt[slot]); });
    connect(table, &CMailboxTable::loginStepStarted, this,
            [this] { m_titleBeforeLogin = windowTitle(); });
    connect(table, &CMailboxTable::loggingIn, this, [this] {
        setWindowTitle(m_titleBeforeLogin + tr(" - %1- Logging In ").arg(TitleConfigName()));
    });
    connect(table, &CMailboxTable::loggedIn, this,
            [this] { setWindowTitle(m_titleBeforeLogin + tr(" - Logged In ")); });
    connect(table, &CMailboxTable::loginStepEnded, this,
            [this] { m_btnCheckMail->setEnabled(true); });
}

void CNotifierDlg::EndAfterCycle(int result) {
    if (m_bClosing)
        return;
    if (m_table.IsPolling())
        m_endResult = result;
    else
        done(result);
}

QCoro::Task<bool> CNotifierDlg::AskTrustCertificate(int slot, CertificateFailure failure) {
    co_return co_await ::AskTrustCertificate(this, failure, Config(slot).Name());
}

void CNotifierDlg::TellConnectFailure(int slot, SessionError error, QString errorText) {
    if (error == SessionError::TlsHandshake) {
        // The server was reached but encryption could not be set up.
        m_tasks.Start(ShowImapError(errorText, this));
        return;
    }
    const CMailConfig& config = Config(slot);
    QString text =
        tr("Unable to Connect to Host %1.\nPlease check server options.").arg(config.Server);
    // Say why a server that was reached is not used.
    if (error == SessionError::NoEncryptionOffered)
        text += QStringLiteral("\n\n") + errorText;
    m_tasks.Start(ShowMessageBox(this, text, QMessageBox::Critical, QMessageBox::Ok,
                                 QStringLiteral("Kerbo - ") + config.Name()));
}

void CNotifierDlg::TellFolderMissing(int slot, QString folder) {
    const CMailConfig& config = Config(slot);
    const QString text = tr("The folder \"%1\" is not on the server %2.\nKerbo watches the other "
                            "folders of this configuration, and this one again once it is back.")
                             .arg(folder, config.Server);
    m_tasks.Start(ShowMessageBox(this, text, QMessageBox::Warning, QMessageBox::Ok,
                                 QStringLiteral("Kerbo - ") + config.Name()));
}

bool CNotifierDlg::FlashWanted() const {
    return m_table.AnyNewMailToFlash() && !m_notifier.Mute().IsMuted();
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
