/*
 * Puts a QProcess into a Windows job object, so that ending the job ends the process together with
 * what it started. The constructor makes the job and installs a modifier that asks CreateProcess
 * to start the process inside it; once QProcess reports the start, JoinIfOutside assigns the
 * process if that did not happen. The group therefore has to exist before process.start() is
 * called. Without a job, EndAll kills the process alone.
 */
#include "oauth/ProcessGroup.h"

#include <QProcess>

#include <windows.h>

#include <memory>
#include <vector>

namespace {

// What makes CreateProcess start the process inside the job already, so that nothing it
// starts at once escapes: the attribute list naming the job, kept until the process started.
struct StartInJob {
    HANDLE job;
    STARTUPINFOEXW info{};
    std::vector<char> listBytes;
    bool listMade = false;

    ~StartInJob() {
        if (listMade)
            DeleteProcThreadAttributeList(info.lpAttributeList);
    }
    void Apply(QProcess::CreateProcessArguments* arguments) {
        SIZE_T size = 0;
        // This first call just reports the size the list needs; the second one builds the list in
        // a buffer of that size.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        listBytes.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        // Set before the update, so the destructor frees the list even when the job could not be
        // added to it.
        listMade = true;
        info.lpAttributeList = list;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job,
                                       nullptr, nullptr))
            return;
        // Qt's startup info is copied to keep the standard handles it set; cb gives the larger
        // size because the flag below announces the extended structure.
        info.StartupInfo = *arguments->startupInfo;
        info.StartupInfo.cb = sizeof info;
        arguments->startupInfo = &info.StartupInfo;
        arguments->flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
};

// Where the system took no job at the start, the process joins it right after.
void JoinIfOutside(HANDLE job, qint64 processId) {
    HANDLE process =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION,
                    FALSE, DWORD(processId));
    if (!process)
        return;
    BOOL inside = FALSE;
    if (!IsProcessInJob(process, job, &inside) || !inside)
        AssignProcessToJobObject(job, process);
    CloseHandle(process);
}

} // namespace

CProcessGroup::CProcessGroup(QProcess& process) : m_process(process) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return;
    m_hJob = job;
    auto start = std::make_shared<StartInJob>();
    start->job = job;
    m_process.setCreateProcessArgumentsModifier(
        [start](QProcess::CreateProcessArguments* arguments) { start->Apply(arguments); });
    QObject::connect(&m_process, &QProcess::started, &m_process,
                     [job, &process] { JoinIfOutside(job, process.processId()); });
}

CProcessGroup::~CProcessGroup() {
    if (m_process.state() != QProcess::NotRunning)
        EndAll();
    if (m_hJob) {
        m_process.setCreateProcessArgumentsModifier({});
        CloseHandle(m_hJob);
    }
}

void CProcessGroup::EndAll() {
    if (!m_hJob || !TerminateJobObject(m_hJob, 1))
        m_process.kill();
}
