#include "app/NotifierDlg.h"

#include "platform/Desktop.h"
#include "platform/DropDownComboBox.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>

int CNotifierDlg::OnTrayNotify(TrayMouse message) {
    switch (message) {
    case TrayMouse::LeftPress:
        RequestCheck();
        break;
    case TrayMouse::DoubleClick:
        OnTrayOpen(); // the press before it has checked already
        break;
    case TrayMouse::RightPress:
        for (int id : {Id::TrayResetCounter, Id::TrayResetAll, Id::TrayCheckMail})
            FindMenuItem(m_pTrayPopup, id)->setEnabled(true);
        FindMenuItem(m_pTrayPopup, Id::RunMailClient)->setEnabled(OnUpdateRunMailClient());
        m_pTrayPopup->popup(QCursor::pos());
        break;
    }
    return 1;
}

void CNotifierDlg::OnTrayOpen() {
    showNormal();
    raise();
    activateWindow();
}

void CNotifierDlg::OnSecondStart(const QString& configName) {
    OnTrayOpen();
    // A window manager may refuse a program's own request for the focus; the request on the
    // user's behalf it grants.
    Desktop().RestoreAndRaise(WindowHandle(winId()));
    if (configName.isEmpty())
        return;
    m_strConfigName = configName;
    const int entry = m_cbConfig->findText(configName, Qt::MatchFixedString);
    if (entry >= 0) {
        m_cbConfig->setCurrentIndex(entry);
        ShowSelectedStatus();
    }
}

void CNotifierDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Minimised, the window leaves the taskbar; the tray icon brings it back. Without a tray
    // it stays in the taskbar, or nothing could bring it back.
    if (Desktop().HasTray()) {
        hide();
    } else if (!std::exchange(m_bToldNoTray, true)) {
        ShowMessageBox(this,
                       QStringLiteral("No system tray is available on this desktop, so Kerbo "
                                      "stays in the taskbar when minimised. Its tray icon "
                                      "appears as soon as a tray starts."),
                       QMessageBox::Information);
    }
}

void CNotifierDlg::OnExit() {
    done(1);
}

void CNotifierDlg::done(int result) {
    OnDestroy();
    QDialog::done(result);
}

void CNotifierDlg::OnDestroy() {
    if (std::exchange(m_bClosing, true))
        return;
    KillTimer(TimerId::Poll);
    KillTimer(TimerId::Flash);
    RecordPendingUidValues(); // while the sessions still tell them
    for (const std::unique_ptr<CMailboxSlot>& slot : m_slots)
        slot->Close();
    m_tray.Delete();
    m_notifier.CloseNewMailWindows();
    EndRunningCycle();
}

void CNotifierDlg::EndRunningCycle() {
    // A cycle that waits for the user or a server must not outlive the window: the boxes it
    // shows are answered as if closed, the closed connections end its commands, and it runs to
    // its end while the window is still whole. Those wake-ups are queued calls, delivered here.
    for (QDialog* box : findChildren<QDialog*>()) {
        if (box->isVisible())
            box->reject();
    }
    int round = 0;
    do
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    while ((m_bPolling || m_bChecking) && ++round < 100);
}
