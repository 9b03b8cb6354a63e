#include "app/ProtocolLogChoice.h"

#include "imap/ProtocolLog.h"

QString StartCommandLineProtocolLog(const QString& file) {
    QString problem = ProtocolLog::Open(file);
    if (problem.isEmpty())
        ProtocolLog::Write(QStringLiteral("Kerbo"), ProtocolLog::Direction::Note,
                           "Kerbo " KERBO_VERSION " begins writing its protocol log");
    return problem;
}
