#include "engine/TaskScope.h"

void CTaskScope::Close() {
    if (std::exchange(m_bClosed, true))
        return;
    emit changed();
}

QCoro::Task<> CTaskScope::Drained() {
    while (m_nRunning > 0)
        co_await qCoro(this, &CTaskScope::changed);
}

void CTaskScope::Ended() {
    --m_nRunning;
    emit changed();
}
