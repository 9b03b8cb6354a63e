// Muting Kerbo from the tray menu and from the command line, and what the window shows of it:
// the tip and the icon's mark, no flashing, and Unmute offered while there is a mute to end.
#include "app/NotifierDlg.h"

#include "res/Resource.h"

#include <QAction>
#include <QMenu>

void CNotifierDlg::AddMuteItems() {
    AddItem(m_pTrayPopup, tr("Mute for 1 &hour"), Id::TrayMuteHour);
    AddItem(m_pTrayPopup, tr("Mute until &tomorrow"), Id::TrayMuteTomorrow);
    AddItem(m_pTrayPopup, tr("&Unmute"), Id::TrayUnmute);
    UpdateMuteItems();
}

void CNotifierDlg::WatchMute() {
    connect(&m_notifier, &CNewMailNotifier::muteChanged, this, [this] {
        if (m_bClosing)
            return;
        ShowTip(m_tray.Icon());
        UpdateMuteItems();
        // Flashing stops while muted and takes up again after, where mail is still pending.
        if (m_bFlashOn)
            FlashWhileNewMail();
        StartFlashingWhenWanted();
    });
}

void CNotifierDlg::UpdateMuteItems() {
    if (QAction* unmute = FindMenuItem(m_pTrayPopup, Id::TrayUnmute))
        unmute->setEnabled(m_notifier.Mute().IsMutedByKerbo());
}

void CNotifierDlg::OnMuteCommand(int id) {
    CMuteState& mute = m_notifier.Mute();
    if (id == Id::TrayMuteHour)
        mute.MuteFor(std::chrono::hours(1));
    else if (id == Id::TrayMuteTomorrow)
        mute.MuteUntilTomorrow();
    else if (id == Id::TrayUnmute)
        mute.Unmute();
}

void CNotifierDlg::OnMuteRequest(int minutes) {
    m_notifier.Mute().MuteFor(std::chrono::minutes(minutes));
}

void CNotifierDlg::OnUnmuteRequest() {
    m_notifier.Mute().Unmute();
}
