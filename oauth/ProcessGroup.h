#pragma once

#include <QtGlobal>

class QProcess;

// The process a QProcess starts and every process that one starts in turn, kept together so
// that they can be ended as one: a process group of their own here, a job object on Windows
// (ProcessGroup.cpp, WinProcessGroup.cpp). Made before the process starts; what still runs
// when it goes is ended.
class CProcessGroup {
public:
    explicit CProcessGroup(QProcess& process);
    ~CProcessGroup();
    CProcessGroup(const CProcessGroup&) = delete;
    CProcessGroup& operator=(const CProcessGroup&) = delete;

    // Ends the process and everything it started that still runs.
    void EndAll();

private:
    QProcess& m_process;
#ifdef Q_OS_WIN
    void* m_hJob = nullptr;
#endif
};
