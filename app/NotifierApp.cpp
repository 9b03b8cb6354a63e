#include "app/NotifierApp.h"

#include "app/CommandLineInfo.h"
#include "app/NotifierDlg.h"
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "res/Strings.h"

CNotifierApp::CNotifierApp(int& argc, char** argv, const QStringList& arguments)
    : QApplication(argc, argv) {
    CNotifierCommandLineInfo info;
    ParseCommandLine(info, arguments);
    m_strConfigName =
        info.m_strConfigName.isEmpty() ? QStringLiteral("Default") : info.m_strConfigName;
}

int CNotifierApp::InitInstance() {
    // Qt's sockets need no start-up call that could fail, so there is no socket
    // initialisation step here.
    setOrganizationName(Strings::Load(Ids::Maker));
    setApplicationName(QStringLiteral("Kerbo"));
    setApplicationVersion(QStringLiteral("1.2.9"));
    setQuitOnLastWindowClosed(false); // the window hides to the tray
    InitPasswordProtection();

    CSettingsStore store;
    CNotifierDlg dialog(m_strConfigName, store);
    connect(&dialog, &QDialog::finished, this, &QCoreApplication::quit);
    dialog.show();
    exec();
    return 0;
}
