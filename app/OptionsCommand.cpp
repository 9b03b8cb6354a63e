#include "app/NotifierDlg.h"

#include "about/AboutDlg.h"
#include "about/UserManual.h"
#include "config/StoredValues.h"
#include "options/OptionsSheet.h"
#include "platform/MessageBox.h"

#include <QCoroSignal>
#include <QPointer>
#include <memory>

namespace {
// One options sheet and one about box at a time: asking again brings the open one forward.
QPointer<CMyPropertySheet> openSheet;
QPointer<CAboutDlg> openAbout;

// The sheet is deleted from the event loop, never inside one of its own signals.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

void BringForward(QWidget* window) {
    window->raise();
    window->activateWindow();
}
} // namespace

QCoro::Task<> CNotifierDlg::OnOptions() {
    if (openSheet && openSheet->isVisible()) {
        BringForward(openSheet);
        co_await qCoro(openSheet.data(), &QDialog::finished);
        co_return;
    }
    // While the demo runs, what the user sets up goes to the user's own settings.
    CSettingsStore& store = IsDemo() ? *m_pOwnStore : m_store;
    const std::unique_ptr<CMyPropertySheet, DeleteLater> sheet(new CMyPropertySheet(store));
    openSheet = sheet.get();
    LoadConfigurations();

    if (IsDemo()) {
        CMailConfig fresh; // the defaults of a new configuration
        fresh.Section = CSettingsStore::ConfigurationsPrefix;
        ReadMailConfig(store, fresh);
        sheet->FillPages(fresh, ReadAppSettings(store));
    } else {
        // Slot 0 even when no configuration is stored.
        sheet->FillPages(Config(0), m_table.AppSettings());
    }
    // What the sheet stores shows at once, as the mail client's availability.
    connect(sheet.get(), &CMyPropertySheet::stored, this, &CNotifierDlg::LoadConfigurations);

    // The sheet closes with the program (the tray's Exit or a cancelled login end it while
    // the sheet is open); then there is nothing left to ask.
    bool programEnded = false;
    const QMetaObject::Connection closeWithProgram =
        connect(this, &QDialog::finished, sheet.get(), [&programEnded, s = sheet.get()] {
            programEnded = true;
            s->reject();
        });
    QPointer<CNotifierDlg> self(this);
    co_await sheet->DoModal();
    openSheet = nullptr; // closed: a further request opens a new one
    disconnect(closeWithProgram);
    if (!self || programEnded)
        co_return;
    if (IsDemo()) {
        // The user's own configuration replaces the demo at once.
        const std::optional<QStringList> own = m_pOwnStore->EnumConfigurations();
        if (own && !own->isEmpty())
            EndAfterCycle(LeaveDemo);
        co_return;
    }
    if (!sheet->m_pageServer.IsConnectionChanged())
        co_return;

    const QMessageBox::StandardButton answer = co_await ShowMessageBox(
        this,
        tr("Connection information changed.\nChanges will not take effect until the "
           "program is restarted.\nExit now?"),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No);
    if (self && answer == QMessageBox::Yes)
        EndAfterCycle(-3);
}

QCoro::Task<> CNotifierDlg::OfferOwnMailbox(QString text) {
    QPointer<CNotifierDlg> self(this);
    const QMessageBox::StandardButton answer = co_await ShowMessageBox(
        this, text, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No);
    if (self && answer == QMessageBox::Yes)
        co_await OnOptions();
}

void CNotifierDlg::OnAbout() {
    if (openAbout) {
        BringForward(openAbout);
        return;
    }
    openAbout = new CAboutDlg;
    openAbout->setAttribute(Qt::WA_DeleteOnClose);
    openAbout->setWindowModality(Qt::ApplicationModal);
    openAbout->show();
}

void CNotifierDlg::OnHelp() {
    const QString failure = OpenUserManual();
    if (!failure.isEmpty())
        m_tasks.Start(ShowMessageBox(this, failure, QMessageBox::Warning));
}
