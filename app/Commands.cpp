/*
 * Routes the window's buttons, the main menu and the tray popup into OnCommand, which picks the
 * handler by command id. Buttons carry their id in the "commandId" property, menu actions in their
 * data. Mouse events on the tray icon go to OnTrayNotify instead.
 */
#include "app/NotifierDlg.h"

#include "res/Resource.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

void CNotifierDlg::ConnectCommands() {
    // findChildren sees only the buttons that exist now, so the buttons, like both menus, must be
    // created before this runs. A button without the property gets id 0.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const int id = button->property("commandId").toInt();
        // The Quit button gets no connection here, so its click does not pass through OnCommand.
        if (id != Id::Quit)
            connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id, false); });
    }
    connect(m_mainMenu, &QMenuBar::triggered, this,
            [this](QAction* action) { OnCommand(action->data().toInt(), true); });
    connect(m_pTrayPopup, &QMenu::triggered, this,
            [this](QAction* action) { OnCommand(action->data().toInt(), true); });
    connect(&m_tray, &CTrayIcon::leftPressed, this, [this] { OnTrayNotify(TrayMouse::LeftPress); });
    connect(&m_tray, &CTrayIcon::doubleClicked, this,
            [this] { OnTrayNotify(TrayMouse::DoubleClick); });
    connect(&m_tray, &CTrayIcon::rightPressed, this,
            [this] { OnTrayNotify(TrayMouse::RightPress); });
    m_tray.SetMenu(m_pTrayPopup);
    connect(&m_notifier, &CNewMailNotifier::windowWanted, this, &CNotifierDlg::OnTrayOpen);
}

void CNotifierDlg::OnCommand(int id, bool fromMenu) {
    switch (id) {
    case Id::CheckMail:
    case Id::TrayCheckMail:
        m_table.RequestCheck();
        break;
    case Id::ResetCounter:
    case Id::TrayResetCounter:
        OnResetCurrentCounter();
        break;
    case Id::ResetAll:
    case Id::TrayResetAll:
        OnResetAllCounters();
        break;
    case Id::RunMailClient:
        // A menu choice is dropped when the notifier has no mail client; a button click goes to
        // the launch without this test.
        if (!fromMenu || OnUpdateRunMailClient())
            OnRunMailClient();
        break;
    case Id::Options:
    case Id::TrayOptions:
        m_tasks.Start(OnOptions());
        break;
    case Id::About:
    case Id::TrayAbout:
        OnAbout();
        break;
    case Id::TrayOpen:
        OnTrayOpen();
        break;
    case Id::Exit:
        OnExit();
        break;
    case Id::Help:
        OnHelp();
        break;
    case Id::TrayMuteHour:
    case Id::TrayMuteTomorrow:
    case Id::TrayUnmute:
        // The three mute commands share one handler, which is given the id to tell them apart.
        OnMuteCommand(id);
        break;
    default:
        break;
    }
}

void CNotifierDlg::OnRunMailClient() {
    m_notifier.LaunchMailClient();
}

bool CNotifierDlg::OnUpdateRunMailClient() const {
    return m_notifier.HasMailClient();
}
