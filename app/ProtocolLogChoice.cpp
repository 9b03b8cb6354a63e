/*
 * Two flags carry the choice of log between the two entry points. Once the command line's file has
 * opened, calls for the setting return without touching the log. Until then they open or close the
 * default file.
 */
#include "app/ProtocolLogChoice.h"

#include "imap/ProtocolLog.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool namedOnCommandLine = false;
bool settingFailed = false;

const QString LogName = QStringLiteral("Kerbo");

QString Begin(const QString& path) {
    QString problem = ProtocolLog::Open(path);
    if (problem.isEmpty())
        ProtocolLog::Write(LogName, ProtocolLog::Direction::Note,
                           "Kerbo " KERBO_VERSION " begins writing its protocol log");
    return problem;
}

// Kerbo's data folder is private: it may hold the password key too.
void MakeFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).path();
    // A folder that already exists keeps its permissions; only one created here is narrowed to its
    // owner.
    if (QDir(folder).exists() || !QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString StartCommandLineProtocolLog(const QString& file) {
    QString problem = Begin(file);
    // When the file cannot be opened, the stored setting still decides.
    namedOnCommandLine = problem.isEmpty();
    return problem;
}

QString FollowProtocolLogSetting(bool on) {
    if (namedOnCommandLine)
        return {};
    if (!on) {
        if (ProtocolLog::IsOpen())
            ProtocolLog::Write(LogName, ProtocolLog::Direction::Note, "the protocol log ends here");
        ProtocolLog::Close();
        // Forgetting the failure lets the next switch to on try again.
        settingFailed = false;
        return {};
    }
    // Repeated calls with on neither reopen the log nor report the same failure twice.
    if (ProtocolLog::IsOpen() || settingFailed)
        return {};
    const QString path = ProtocolLog::DefaultFileName();
    MakeFolderOf(path);
    QString problem = Begin(path);
    settingFailed = !problem.isEmpty();
    return problem;
}
