#include "app/NotifierApp.h"

#include "app/AppLogging.h"
#include "app/CommandLineInfo.h"
#include "app/Demo.h"
#include "app/InstanceChannel.h"
#include "app/NotifierDlg.h"
#include "app/ProtocolLogChoice.h"
#include "config/SettingsStore.h"
#include "platform/Accessibility.h"
#include "platform/MessageBox.h"
#include "res/Strings.h"
#include "res/Translations.h"

#include <QFileInfo>
#include <cstdio>
#include <memory>

QString PortableSettingsFile(const QString& programFolder, bool asked) {
    if (!asked && !QFileInfo::exists(programFolder + QStringLiteral("/portable")))
        return {};
    return programFolder + QStringLiteral("/Kerbo.ini");
}

CNotifierApp::CNotifierApp(int& argc, char** argv, const QStringList& arguments)
    : QApplication(argc, argv) {
    CNotifierCommandLineInfo info;
    ParseCommandLine(info, arguments);
    m_strConfigName =
        info.m_strConfigName.isEmpty() ? QStringLiteral("Default") : info.m_strConfigName;
    m_bConfigGiven = info.m_bConfigGiven;
}

int CNotifierApp::InitInstance() {
    // Qt's sockets need no start-up call that could fail, so there is no socket
    // initialisation step here.
    setOrganizationName(Strings::Load(Ids::Maker));
    setApplicationName(QStringLiteral("Kerbo"));
    setApplicationVersion(QStringLiteral(KERBO_VERSION));
    setQuitOnLastWindowClosed(false); // the window hides to the tray
    // Texts in the system locale's language, where Kerbo has it; controls that screen readers
    // name by their labels.
    InstallTranslations();
    InstallAccessibility();

    CInstanceChannel channel;
    switch (channel.Take()) {
    case CInstanceChannel::Claim::Running:
        if (!m_strProtocolLog.isEmpty())
            std::fputs("kerbo: Kerbo runs already: quit it to start it with a protocol log\n",
                       stderr);
        if (channel.Forward(m_bConfigGiven ? m_strConfigName : QString()))
            return 0;
        // The one that holds the socket hangs: this one runs, and answers later starts.
        std::fputs("kerbo: the running Kerbo does not answer; this one starts on its own\n",
                   stderr);
        if (channel.TakeOver() == CInstanceChannel::Claim::Alone)
            std::fprintf(stderr, "kerbo: %s; a further start will not find this one\n",
                         qPrintable(channel.Error()));
        break;
    case CInstanceChannel::Claim::Alone:
        std::fprintf(stderr, "kerbo: %s; a further start will not find this one\n",
                     qPrintable(channel.Error()));
        break;
    case CInstanceChannel::Claim::First:
        break;
    }
    if (!m_strProtocolLog.isEmpty()) {
        if (const QString problem = StartCommandLineProtocolLog(m_strProtocolLog);
            !problem.isEmpty()) {
            std::fprintf(stderr, "kerbo: %s\n", qPrintable(problem));
            return 1;
        }
    }
    // The password key is looked up when a password is first read or protected: the demo
    // needs none, and a keyring that asks the user asks only then.

    const QString portable =
        PortableSettingsFile(QCoreApplication::applicationDirPath(), m_bPortable);
    const std::unique_ptr<CSettingsStore> ownStore =
        portable.isEmpty() ? std::make_unique<CSettingsStore>()
                           : std::make_unique<CSettingsStore>(portable);
    CSettingsStore& store = *ownStore;
    // Without a configuration of the user's own, Kerbo shows what it does on a demo account;
    // once the user adds one, the demo ends and Kerbo watches it. A damaged settings file is
    // reported instead, so the user learns of it.
    qCInfo(lcApp) << "Kerbo" << KERBO_VERSION << "starts";
    for (bool demoWanted = m_bDemo;;) {
        const std::optional<QStringList> stored = store.EnumConfigurations();
        std::unique_ptr<CDemo> demo;
#ifdef Q_OS_WIN
        // The demo's server is Linux's Dovecot: on Windows it is tried only when asked for.
        const bool demoByDefault = false;
#else
        const bool demoByDefault = !store.IsDamaged() && store.DamagedConfigurations().isEmpty() &&
                                   (!stored || stored->isEmpty());
#endif
        if (demoWanted || demoByDefault)
            demo = std::make_unique<CDemo>();
        const bool demoRuns = demo && demo->Start();
        if (demoRuns) {
            std::puts("Kerbo is running its demo: a private mail server that receives a "
                      "message every 30 seconds. To watch your own mailbox, choose Options in "
                      "Kerbo's View or tray menu.");
            std::fflush(stdout);
        }
        CNotifierDlg dialog(m_bConfigGiven ? m_strConfigName : QString(),
                            demoRuns ? demo->Store() : store);
        if (demoRuns)
            dialog.RunAsDemo(store);
        else if (!demo && !store.IsDamaged() && (!stored || stored->isEmpty()))
            dialog.OfferFirstMailbox();
        // The program ends once the window has closed its sessions.
        connect(&dialog, &CNotifierDlg::closed, this, &QCoreApplication::quit);
        connect(&channel, &CInstanceChannel::requested, &dialog, &CNotifierDlg::OnSecondStart);
        connect(&channel, &CInstanceChannel::quitRequested, &dialog, &CNotifierDlg::OnExit);
        connect(&channel, &CInstanceChannel::muteRequested, &dialog, &CNotifierDlg::OnMuteRequest);
        connect(&channel, &CInstanceChannel::unmuteRequested, &dialog,
                &CNotifierDlg::OnUnmuteRequest);
        dialog.show();
        if (demo && !demoRuns) {
            ShowMessageBox(&dialog, tr("The demo could not be started: %1.").arg(demo->Error()),
                           QMessageBox::Warning);
        }
        exec();
        if (dialog.result() != CNotifierDlg::LeaveDemo)
            return 0;
        demoWanted = false;
    }
}
