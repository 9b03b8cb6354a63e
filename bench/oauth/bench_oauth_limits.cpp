// What the sign-in's hostile surfaces cost: the time the browser's redirect takes to reach the
// listener while idle connections are open beside it, and what a token endpoint that floods or
// trickles costs in memory and time before Kerbo gives it up (the tests' provider,
// oauth-server.py, plays both). Prints one line per figure.
//
//   bench_oauth_limits [runs]     (runs of each redirect figure, 20 by default)
#include "oauth/LoopbackRedirect.h"
#include "oauth/OAuthClient.h"
#include "tests/support/OAuthServerFixture.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The resident size of this process now, from /proc, in KiB.
qint64 ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Milliseconds from the browser's connection to the code, with `idle` connections open.
double TimeToRedirect(int idle) {
    CLoopbackRedirect redirect;
    if (!redirect.Listen())
        return -1;
    const quint16 port = quint16(redirect.RedirectUri().port());
    QCoro::Task<CLoopbackRedirect::Outcome> waiting = redirect.WaitForCode("s", 60s);
    // The idle connections are open, and taken by the listener, before the browser comes.
    std::vector<std::unique_ptr<QTcpSocket>> idlers;
    for (int i = 0; i < idle; ++i) {
        idlers.push_back(std::make_unique<QTcpSocket>());
        idlers.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    QElapsedTimer opening;
    opening.start();
    while (redirect.OpenConnections() < idle && opening.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer timer;
    timer.start();
    QTcpSocket browser;
    QObject::connect(&browser, &QTcpSocket::connected, &browser, [&browser] {
        browser.write("GET /?state=s&code=c HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    browser.connectToHost(QHostAddress::LocalHost, port);
    const CLoopbackRedirect::Outcome outcome = QCoro::waitFor(waiting);
    return outcome.code == QStringLiteral("c") ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

void RedirectFigures(int runs) {
    for (int idle : {0, 4, 100}) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run)
            times.push_back(TimeToRedirect(idle));
        std::sort(times.begin(), times.end());
        std::printf("redirect with %3d idle connections: median %.2f ms, worst %.2f ms (%d runs)\n",
                    idle, times[times.size() / 2], times.back(), runs);
    }
}

// Refreshes against a hostile endpoint with the limits Kerbo uses; the growth of the resident
// size over the exchange (sampled every 10 ms) and its length.
void EndpointFigure(OAuthServerFixture& provider, const char* path) {
    const OAuthClientSettings settings{provider.Url("/authorize"),
                                       provider.Url(path),
                                       QStringLiteral("imap"),
                                       QStringLiteral("bench"),
                                       {}};
    const qint64 before = ResidentKiB();
    qint64 peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler,
                     [&peak] { peak = std::max(peak, ResidentKiB()); });
    sampler.start(10);
    QElapsedTimer timer;
    timer.start();
    const OAuthGrant grant = QCoro::waitFor(RefreshAccessToken(settings, QStringLiteral("r")));
    const double seconds = double(timer.elapsed()) / 1000;
    peak = std::max(peak, ResidentKiB());
    std::printf("%s: given up after %.2f s, resident size +%lld KiB at most: %s\n", path, seconds,
                peak - before, qPrintable(grant.error));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    RedirectFigures(runs);
    OAuthServerFixture provider;
    if (!provider.IsRunning()) {
        std::fputs("the test provider did not start\n", stderr);
        return 1;
    }
    EndpointFigure(provider, "/flood");
    EndpointFigure(provider, "/trickle");
    return 0;
}
