#include "engine/TaskScope.h"

void CTaskScope::Close() {
    if (!std::exchange(m_bClosed, true))
        Changed();
}

QCoro::Task<> CTaskScope::Drained() {
    while (m_nRunning > 0)
        co_await NextChange();
}

void CTaskScope::Ended() {
    --m_nRunning;
    Changed();
}

void CTaskScope::Changed() {
    // Several changes in one pass of the event loop wake the waiting once.
    if (m_waiting.empty() || std::exchange(m_bResumeQueued, true))
        return;
    QMetaObject::invokeMethod(this, &CTaskScope::ResumeWaiting, Qt::QueuedConnection);
}

void CTaskScope::ResumeWaiting() {
    m_bResumeQueued = false;
    const QPointer<CTaskScope> alive(this);
    // Each looks again at what it waits for; one of them may end the scope's owner.
    for (const std::coroutine_handle<> waiting : std::exchange(m_waiting, {})) {
        if (!alive)
            return;
        waiting.resume();
    }
}
