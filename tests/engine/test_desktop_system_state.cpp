// The system's own state, on a private system bus with a fake logind and, where the test runs
// with it, a fake NetworkManager (with-system-bus.sh). Its own process per bus: the state is
// made once per process.
#include "engine/SystemState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr uint NetworkDisconnected = 20;
constexpr uint NetworkConnectedGlobal = 70;

bool Steer(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kerbo.Test"),
                                                       QStringLiteral("/org/kerbo/Test"),
                                                       QStringLiteral("org.kerbo.Test"), method);
    call.setArguments(arguments);
    return QDBusConnection::systemBus().call(call).type() == QDBusMessage::ReplyMessage;
}

QByteArray MappedFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class TestDesktopSystemState : public QObject {
    Q_OBJECT

private slots:
    void init() { m_bNetworkManager = qgetenv("KERBO_TEST_NETWORKMANAGER") == "networkmanager"; }

    void onlineFollowsNetworkManager() {
        if (!m_bNetworkManager)
            QSKIP("runs with NetworkManager on the bus");
        CSystemState& state = SystemState();
        QVERIFY(!state.IsOnline());
        QSignalSpy changes(&state, &CSystemState::onlineChanged);
        QVERIFY(Steer(QStringLiteral("SetNetworkState"), {NetworkConnectedGlobal}));
        QVERIFY(changes.wait(5000));
        QCOMPARE(changes.takeFirst().first().toBool(), true);
        QVERIFY(state.IsOnline());
        QVERIFY(Steer(QStringLiteral("SetNetworkState"), {NetworkDisconnected}));
        QVERIFY(changes.wait(5000));
        QCOMPARE(changes.takeFirst().first().toBool(), false);
        QVERIFY(!state.IsOnline());
    }

    void withoutNetworkManagerOnlineAndNoBackend() {
        if (m_bNetworkManager)
            QSKIP("runs without NetworkManager on the bus");
        QVERIFY(SystemState().IsOnline());
        // No backend could tell anything here, so none is loaded.
        QVERIFY(!MappedFiles().contains("/networkinformation/"));
    }

    void wakeFromLogind() {
        QSignalSpy resumed(&SystemState(), &CSystemState::resumed);
        QVERIFY(Steer(QStringLiteral("Wake")));
        QVERIFY(resumed.wait(5000));
    }

private:
    bool m_bNetworkManager = false;
};

QTEST_GUILESS_MAIN(TestDesktopSystemState)
#include "test_desktop_system_state.moc"
