#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <memory>

// What Windows tells the program of the machine: that its network addresses changed
// (NotifyAddrChange), and that it woke from suspend (WM_POWERBROADCAST, which reaches every
// top-level window of the program, shown or hidden).
class CWinSystemEvents : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CWinSystemEvents(QObject* parent = nullptr);
    ~CWinSystemEvents() override;

    // Whether a network interface other than the loopback is up and has an address.
    static bool HasNetwork();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void addressesChanged();
    void resumed();

private:
    // Asks to be told of the next change of an address.
    void WatchAddresses();

    struct Watch;
    std::unique_ptr<Watch> m_watch;
};
