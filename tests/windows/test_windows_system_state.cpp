// The machine's wake as Windows tells it: the power broadcast that reaches every top-level
// window, here sent to a real window of Qt's Windows platform as the system sends it. Wine never
// signals NotifyAddrChange, so address changes cannot be made to happen here.
#include "engine/SystemState.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <windows.h>

class TestWindowsSystemState : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    void Broadcast(WPARAM event) {
        SendMessageW(reinterpret_cast<HWND>(m_window->winId()), WM_POWERBROADCAST, event, 0);
    }

private slots:
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // A resume is told once, however many windows and events of it arrive; the other power
    // events say nothing.
    void resumeIsToldOnce() {
        QSignalSpy resumed(&SystemState(), &CSystemState::resumed);
        Broadcast(PBT_APMSUSPEND);
        Broadcast(PBT_APMPOWERSTATUSCHANGE);
        QCOMPARE(resumed.size(), 0);
        Broadcast(PBT_APMRESUMEAUTOMATIC);
        QCOMPARE(resumed.size(), 1);
        Broadcast(PBT_APMRESUMESUSPEND);
        auto* second = new QWidget;
        second->show();
        SendMessageW(reinterpret_cast<HWND>(second->winId()), WM_POWERBROADCAST,
                     PBT_APMRESUMEAUTOMATIC, 0);
        delete second;
        QCOMPARE(resumed.size(), 1);
    }
};

int main(int argc, char** argv) {
    // Native Win32 windows, which the offscreen platform set for the other tests has not.
    qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    TestWindowsSystemState test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_windows_system_state.moc"
