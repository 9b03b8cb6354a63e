// The listener the browser comes back to: connections from anywhere on this machine, at once,
// idle, hostile or closed at once, beside the one request that carries the sign-in.
#include "oauth/LoopbackRedirect.h"

#include <QCoroTask>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

QByteArray Request(const QByteArray& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}
const QByteArray RightRequest = Request("/?state=s1&code=the-code");

// A client of the listener: it connects, then closes at once, stays idle, sends its bytes, or
// sends them a byte at a time, and keeps what the listener answered.
class Client {
public:
    enum class Then { Close, StayIdle, Send, Trickle };

    Client(quint16 port, Then then, QByteArray bytes = {}) : m_then(then), m_bytes(bytes) {
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] {
            if (m_then == Then::Close)
                m_socket.close();
            else if (m_then == Then::Send)
                m_socket.write(m_bytes);
            else if (m_then == Then::Trickle)
                m_trickle.start(50);
        });
        QObject::connect(&m_trickle, &QTimer::timeout, &m_socket, [this] {
            m_socket.write(m_bytes.first(1));
            m_bytes.remove(0, 1);
            if (m_bytes.isEmpty())
                m_trickle.stop();
        });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket,
                         [this] { m_answer += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    QByteArray Answer() const { return m_answer; }
    QByteArray Status() const { return m_answer.left(m_answer.indexOf("\r\n")); }
    bool IsConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool IsClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }

private:
    QTcpSocket m_socket;
    QTimer m_trickle;
    Then m_then;
    QByteArray m_bytes;
    QByteArray m_answer;
};

using Clients = std::vector<std::unique_ptr<Client>>;

void Open(Clients& clients, quint16 port, int count, Client::Then then, QByteArray bytes = {}) {
    for (int i = 0; i < count; ++i)
        clients.push_back(std::make_unique<Client>(port, then, bytes));
}

bool AllConnected(const Clients& clients) {
    return std::all_of(clients.begin(), clients.end(),
                       [](const auto& client) { return client->IsConnected(); });
}

} // namespace

class TestLoopbackRedirect : public QObject {
    Q_OBJECT

    std::unique_ptr<CLoopbackRedirect> m_redirect;
    quint16 m_port = 0;

    void Listen(CLoopbackRedirect::Limits limits = {}) {
        m_redirect = std::make_unique<CLoopbackRedirect>(limits);
        QVERIFY(m_redirect->Listen());
        m_port = quint16(m_redirect->RedirectUri().port());
    }
    QCoro::Task<CLoopbackRedirect::Outcome> Wait(std::chrono::milliseconds limit = 8s) {
        return m_redirect->WaitForCode("s1", limit);
    }

private slots:
    void cleanup() { m_redirect.reset(); }

    // Browsers open spare connections beside the one that carries the request, and any
    // process on the machine may connect and close: none of it keeps the sign-in from its
    // code, or ends the program. The idle connections are given more time than the wait, so
    // the code comes only when all are read side by side.
    void connectionsCloseTogether_data() {
        QTest::addColumn<int>("closers");
        QTest::addColumn<int>("idlers");
        QTest::newRow("two connect and close") << 2 << 0;
        QTest::newRow("three connect and close") << 3 << 0;
        QTest::newRow("a spare idle connection") << 0 << 1;
        QTest::newRow("closers and a spare") << 2 << 1;
        QTest::newRow("four idle") << 0 << 4;
        QTest::newRow("a hundred idle") << 0 << 100;
    }
    void connectionsCloseTogether() {
        QFETCH(int, closers);
        QFETCH(int, idlers);
        Listen({.requestTimeLimit = 60s});
        QCoro::Task<CLoopbackRedirect::Outcome> waiting = Wait(8s);
        Clients others;
        Open(others, m_port, closers, Client::Then::Close);
        Open(others, m_port, idlers, Client::Then::StayIdle);
        Client browser(m_port, Client::Then::Send, RightRequest);
        const CLoopbackRedirect::Outcome outcome = QCoro::waitFor(waiting);
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.code, "the-code");
        QTRY_VERIFY(browser.IsClosed());
        QVERIFY(browser.Status() == "HTTP/1.1 200 OK");
        QVERIFY(browser.Answer().contains("Kerbo is signed in."));
        // The sign-in has ended: so has every other connection, and the listener.
        QTRY_VERIFY(std::all_of(others.begin(), others.end(),
                                [](const auto& client) { return client->IsClosed(); }));
        QTRY_COMPARE(m_redirect->OpenConnections(), 0);
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(!late.waitForConnected(2000));
    }

    // Whatever else arrives gets an error page and leaves the wait going; the right request
    // still ends it afterwards.
    void otherRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("wrong state") << Request("/?state=s2&code=forged");
        QTest::newRow("no state") << Request("/?code=forged");
        QTest::newRow("other path") << Request("/favicon.ico?state=s1&code=x");
        QTest::newRow("other method")
            << QByteArray("POST /?state=s1&code=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTest::newRow("not HTTP") << QByteArray("\x16\x03\x01\x02\x00\r\n\r\n", 10);
        QTest::newRow("8-bit bytes not encoded") << Request("/?state=s1&code=\xf0\xbf\xbf\xbf");
        QTest::newRow("head over the size limit")
            << QByteArray("GET /?state=s1&code=x HTTP/1.1\r\nX: " + QByteArray(20000, 'a'));
    }
    void otherRequestsAreRefused() {
        QFETCH(QByteArray, bytes);
        Listen();
        QCoro::Task<CLoopbackRedirect::Outcome> waiting = Wait();
        Client stranger(m_port, Client::Then::Send, bytes);
        QTRY_VERIFY(stranger.IsClosed());
        QCOMPARE(stranger.Status(), "HTTP/1.1 400 Bad Request");
        Client browser(m_port, Client::Then::Send, RightRequest);
        QCOMPARE(QCoro::waitFor(waiting).code, "the-code");
    }

    // The provider's refusal, brought back with the right state, ends the wait with its reason.
    void refusalEndsTheWait() {
        Listen();
        QCoro::Task<CLoopbackRedirect::Outcome> waiting = Wait();
        Client browser(m_port, Client::Then::Send,
                       Request("/?state=s1&error=access_denied&error_description=Not%20today"));
        const CLoopbackRedirect::Outcome outcome = QCoro::waitFor(waiting);
        QCOMPARE(outcome.code, QString());
        QCOMPARE(outcome.error, "The provider did not grant access: Not today");
        QTRY_VERIFY(browser.Answer().contains("The sign-in did not succeed."));
    }

    // A connection that sends its request slower than the time limit allows is closed at the
    // limit; the wait goes on. One that has sent it in time is served.
    void slowRequestsAreCut() {
        Listen({.requestTimeLimit = 500ms});
        QCoro::Task<CLoopbackRedirect::Outcome> waiting = Wait();
        Client idle(m_port, Client::Then::StayIdle);
        Client trickling(m_port, Client::Then::Trickle, Request("/?state=s2") + RightRequest);
        QTRY_VERIFY(idle.IsClosed());
        QTRY_VERIFY(trickling.IsClosed());
        QCOMPARE(trickling.Answer(), QByteArray());
        Client browser(m_port, Client::Then::Trickle, RightRequest.first(20));
        QTRY_VERIFY(browser.IsConnected());
        Client fast(m_port, Client::Then::Send, RightRequest);
        QCOMPARE(QCoro::waitFor(waiting).code, "the-code");
    }

    // Past the limit on open connections a new one is closed at once, unread; once one of the
    // others ends, the next is served again.
    void connectionsPastTheLimitAreClosed() {
        Listen({.requestTimeLimit = 60s, .maxConnections = 8});
        QCoro::Task<CLoopbackRedirect::Outcome> waiting = Wait(20s);
        Clients held;
        Open(held, m_port, 8, Client::Then::StayIdle);
        QTRY_VERIFY(AllConnected(held));
        QTRY_COMPARE(m_redirect->OpenConnections(), 8);
        Client turnedAway(m_port, Client::Then::Send, RightRequest);
        QTRY_VERIFY(turnedAway.IsClosed());
        QCOMPARE(turnedAway.Answer(), QByteArray());
        QCOMPARE(m_redirect->OpenConnections(), 8);
        held.pop_back();
        QTRY_COMPARE(m_redirect->OpenConnections(), 7);
        Client browser(m_port, Client::Then::Send, RightRequest);
        QCOMPARE(QCoro::waitFor(waiting).code, "the-code");
    }

    // A request that came while the browser was still being opened is served once the wait
    // begins.
    void requestBeforeTheWait() {
        Listen();
        Client browser(m_port, Client::Then::Send, RightRequest);
        QTest::qWait(200);
        QCOMPARE(QCoro::waitFor(Wait()).code, "the-code");
    }
};

QTEST_GUILESS_MAIN(TestLoopbackRedirect)
#include "test_loopback_redirect.moc"
