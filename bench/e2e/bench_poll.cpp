// Time from a poll timer firing to the window title announcing a message that was delivered
// just before, with the real main window (offscreen) against the tests' private Dovecot
// over STARTTLS. The delivery itself is not timed; with Query Time 1 the whole delay from
// delivery to announcement is the wait for the next poll (at most a minute) plus this.
#include "imap/ImapSession.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/window/KerboFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

static void PollToNewMailTitle(benchmark::State& state) {
    DovecotFixture dovecot({{QStringLiteral("kerbo"), QStringLiteral("bench")}});
    if (!dovecot.IsRunning()) {
        state.SkipWithError("no Dovecot");
        return;
    }
    CImapSession::AddTrustedCa(dovecot.CaCertificates());
    KerboFixture k;
    TestConfig config(QStringLiteral("Bench"), dovecot.ImapPort());
    config.username = QStringLiteral("kerbo");
    config.password = QStringLiteral("bench");
    config.encryption = 2; // STARTTLS
    k.AddConfig(config);
    k.SetApp(QStringLiteral("Query Time"), 1);
    CNotifierDlg& dlg = k.Open();
    if (!k.WaitForPoll()) {
        state.SkipWithError("no first poll");
        return;
    }
    int delivered = 0;
    for (auto _ : state) {
        dovecot.Deliver(QStringLiteral("kerbo"),
                        DovecotFixture::Message(QStringLiteral("bench %1").arg(++delivered)));
        QElapsedTimer clock;
        QSignalSpy polled(&dlg.Table(), &CMailboxTable::pollFinished);
        qint64 announced = -1;
        const QMetaObject::Connection titles =
            QObject::connect(&dlg, &QWidget::windowTitleChanged, [&](const QString& title) {
                if (title == QLatin1String("Kerbo - NEW Mail"))
                    announced = clock.nsecsElapsed();
            });
        clock.start();
        dlg.OnTimer(TimerId::Poll);
        if (!polled.wait(10000) || announced < 0) {
            state.SkipWithError("no announcement");
            break;
        }
        QObject::disconnect(titles);
        state.SetIterationTime(double(announced) / 1e9);
        dlg.OnCommand(Id::ResetAll, false);
    }
}
BENCHMARK(PollToNewMailTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!InitPasswordProtection(KeyBackend::KeyFile))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
