#pragma once

#include "engine/SystemState.h"

// A state the test sets: online until told otherwise, and timers that only note their pause
// until the test fires them. Installs itself for its lifetime.
class CManualSystemState final : public CSystemState {
    Q_OBJECT
public:
    CManualSystemState();
    ~CManualSystemState() override;

    bool IsOnline() const override { return m_bOnline; }
    void StartTimer(QTimer& timer, int milliseconds) override;

    void SetOnline(bool online);
    void Resume() { emit resumed(); }

private:
    bool m_bOnline = true;
};
