#include "oauth/ProcessGroup.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

CProcessGroup::CProcessGroup(QProcess& process) : m_process(process) {
    // A session of its own also keeps the command from a terminal it could wait on.
    m_process.setChildProcessModifier([] { ::setsid(); });
}

CProcessGroup::~CProcessGroup() {
    if (m_process.state() != QProcess::NotRunning)
        EndAll();
}

void CProcessGroup::EndAll() {
    // The group's id is the process's own while it runs: it has not been waited for yet.
    if (const qint64 leader = m_process.processId(); leader > 0)
        ::kill(-pid_t(leader), SIGKILL);
}
