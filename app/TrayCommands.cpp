#include "app/NotifierDlg.h"

#include "platform/Desktop.h"
#include "platform/DropDownComboBox.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>

int CNotifierDlg::OnTrayNotify(TrayMouse message) {
    switch (message) {
    case TrayMouse::LeftPress:
        m_table.RequestCheck();
        break;
    case TrayMouse::DoubleClick:
        OnTrayOpen(); // the press before it has checked already
        break;
    case TrayMouse::RightPress:
        for (int id : {Id::TrayResetCounter, Id::TrayResetAll, Id::TrayCheckMail})
            FindMenuItem(m_pTrayPopup, id)->setEnabled(true);
        FindMenuItem(m_pTrayPopup, Id::RunMailClient)->setEnabled(OnUpdateRunMailClient());
        UpdateMuteItems();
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
        m_tasks.Start(ShowMessageBox(this,
                                     tr("No system tray is available on this "
                                        "desktop, so Kerbo stays in the taskbar when "
                                        "minimised. Its tray icon appears as soon as "
                                        "a tray starts."),
                                     QMessageBox::Information));
    }
}

void CNotifierDlg::OnExit() {
    done(1);
}

void CNotifierDlg::done(int result) {
    // The window ends once, with the first result.
    if (std::exchange(m_bClosing, true))
        return;
    OnDestroy();
    m_closing = FinishClosing();
    QDialog::done(result);
}

void CNotifierDlg::OnDestroy() {
    KillTimer(TimerId::Flash);
    m_tray.Delete();
    m_notifier.CloseNewMailWindows();
    // The questions open are answered as if the user had closed them, so that what waits for
    // them goes on to its end.
    for (QDialog* box : findChildren<QDialog*>()) {
        if (box->isVisible())
            box->reject();
    }
}

QCoro::Task<> CNotifierDlg::FinishClosing() {
    co_await m_table.Close();
    co_await m_notifier.Close();
    co_await m_tasks.Drained();
    m_bClosed = true;
    emit closed();
}
