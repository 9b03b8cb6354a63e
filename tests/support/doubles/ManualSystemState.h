#pragma once

#include "engine/SystemState.h"

// A state the test sets: online until told otherwise, timers that only note their pause until
// the test fires them, and the clock the test sets (the real one until it does). Installs itself
// for its lifetime.
class CManualSystemState final : public CSystemState {
    Q_OBJECT
public:
    CManualSystemState();
    ~CManualSystemState() override;

    bool IsOnline() const override { return m_bOnline; }
    void StartTimer(QTimer& timer, int milliseconds) override;
    QDateTime Now() const override;

    void SetOnline(bool online);
    void Resume() { emit resumed(); }
    void SetNow(const QDateTime& now) { m_now = now; }

private:
    bool m_bOnline = true;
    QDateTime m_now;
};
