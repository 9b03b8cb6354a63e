#include "tests/support/doubles/ManualSystemState.h"

CManualSystemState::CManualSystemState() {
    InstallSystemState(this);
}

CManualSystemState::~CManualSystemState() {
    InstallSystemState(nullptr);
}

void CManualSystemState::StartTimer(QTimer& timer, int milliseconds) {
    timer.setInterval(milliseconds);
}

void CManualSystemState::SetOnline(bool online) {
    if (online == m_bOnline)
        return;
    m_bOnline = online;
    emit onlineChanged(online);
}

QDateTime CManualSystemState::Now() const {
    return m_now.isValid() ? m_now : CSystemState::Now();
}
