#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

// What the system tells about the machine's state that matters for keeping connections:
// whether it is online, and that it has woken from suspend; and the time of day. The program
// asks only through SystemState(), so tests can install a state they set by hand. The timers
// that wait before reconnecting, or for a mute to end, are started through it too, so that
// tests can run them without waiting.
class CSystemState : public QObject {
    Q_OBJECT
public:
    ~CSystemState() override;

    // False only while the system reports that no network is reachable.
    virtual bool IsOnline() const = 0;
    // Starts the one-shot timer to fire after the pause.
    virtual void StartTimer(QTimer& timer, int milliseconds);
    // The local time now.
    virtual QDateTime Now() const;

signals:
    void onlineChanged(bool online);
    void resumed(); // the machine woke from suspend
};

// The state the program asks.
CSystemState& SystemState();
// Puts another state in place of the system's (tests); null puts the system's back.
void InstallSystemState(CSystemState* state);
