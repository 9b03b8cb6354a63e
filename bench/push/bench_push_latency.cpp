// Latency from a delivery to the window title "Kerbo - NEW Mail" with the real main window
// (offscreen) on the tests' private Dovecot over STARTTLS, and beside it the time at which an
// independent IDLE client (idle_client.py) sees the server's EXISTS.
//
//   bench_push_latency idle|poll CONFIGURATIONS [DELIVERIES]
//
// Each configuration is its own account and connection; mail goes to the first one, which
// the independent client watches too. A delivery is a maildir file renamed into new/, the
// instant taken right before the rename. With "poll" UseIdle is 0 and Query Time 1, and
// each delivery comes a random time after the last poll. The independent client stays in one
// IDLE throughout; Kerbo's session ends its IDLE for each check and starts another after it.
#include "imap/ImapSession.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/window/KerboFixture.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
const QString Password = QStringLiteral("bench");

qint64 NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Writes the message in tmp/ and renames it into new/; the time just before the rename.
qint64 DeliverFile(const DovecotFixture& dovecot, const QString& user, int n) {
    const QString maildir = dovecot.MaildirPath(user);
    const QFileInfo owner(maildir);
    const QString name = QStringLiteral("%1.M%2P%3.bench").arg(time(nullptr)).arg(n).arg(getpid());
    const QString temporary = maildir + QStringLiteral("/tmp/") + name;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(DovecotFixture::Message(QStringLiteral("bench %1").arg(n))) < 0)
        return -1;
    file.close();
    if (::chown(QFile::encodeName(temporary), owner.ownerId(), owner.groupId()) != 0)
        return -1;
    const qint64 delivered = NowNs();
    if (!QFile::rename(temporary, maildir + QStringLiteral("/new/") + name))
        return -1;
    return delivered;
}

double Percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const qsizetype index = qsizetype(p * double(values.size() - 1) + 0.5);
    return values.value(index);
}

void Report(const char* what, const QList<double>& ms) {
    std::printf("  %-44s median %9.2f ms   p95 %9.2f ms   (%lld deliveries)\n", what,
                Percentile(ms, 0.5), Percentile(ms, 0.95), static_cast<long long>(ms.size()));
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] != QLatin1String("idle") && args[1] != QLatin1String("poll"))) {
        std::fputs("usage: bench_push_latency idle|poll CONFIGURATIONS [DELIVERIES]\n", stderr);
        return 2;
    }
    const bool idle = args[1] == QLatin1String("idle");
    const int configurations = std::clamp(args[2].toInt(), 1, 32);
    const int deliveries = args.size() > 3 ? args[3].toInt() : 20;
    if (!InitPasswordProtection(KeyBackend::KeyFile))
        return 1;

    QList<DovecotFixture::User> users;
    for (int i = 1; i <= configurations; ++i)
        users.append({QStringLiteral("user%1").arg(i), Password});
    DovecotFixture dovecot(users);
    if (!dovecot.IsRunning()) {
        std::fprintf(stderr, "no Dovecot: %s\n", qPrintable(dovecot.Error()));
        return 1;
    }
    CImapSession::AddTrustedCa(dovecot.CaCertificates());
    KerboFixture k;
    for (int i = 1; i <= configurations; ++i) {
        TestConfig config(QStringLiteral("Bench %1").arg(i, 2, 10, QLatin1Char('0')),
                          dovecot.ImapPort());
        config.username = QStringLiteral("user%1").arg(i);
        config.password = Password;
        config.encryption = 2; // STARTTLS
        config.useIdle = idle ? 1 : 0;
        k.AddConfig(config);
    }
    k.SetApp(QStringLiteral("Query Time"), 1);
    CNotifierDlg& dlg = k.Open();
    if (!k.WaitForPoll(60000) || (idle && !QTest::qWaitFor(
                                              [&] {
                                                  for (int i = 0; i < configurations; ++i) {
                                                      if (!dlg.Table().Slot(i).IsIdling())
                                                          return false;
                                                  }
                                                  return true;
                                              },
                                              30000))) {
        std::fputs("the window did not get ready\n", stderr);
        return 1;
    }
    QTest::qWait(1000); // every IDLE accepted

    QProcess client;
    if (idle) {
        client.start(QStringLiteral("python3"),
                     {QStringLiteral(KERBO_IDLE_CLIENT), QString::number(dovecot.ImapPort()),
                      QStringLiteral("user1")});
        client.write(Password.toUtf8() + '\n');
        client.closeWriteChannel();
        if (!client.waitForReadyRead(10000) || !client.readLine().startsWith("ready")) {
            std::fputs("the independent client did not start\n", stderr);
            return 1;
        }
    }

    // Waits run in a real event loop: QTest::qWaitFor sleeps 10 ms between its rounds.
    qint64 announced = -1;
    QEventLoop waiting;
    QObject::connect(&dlg, &QWidget::windowTitleChanged, [&](const QString& title) {
        if (title == QLatin1String("Kerbo - NEW Mail")) {
            announced = NowNs();
            waiting.quit();
        }
    });
    QTimer pause;
    pause.setSingleShot(true);
    QObject::connect(&pause, &QTimer::timeout, &waiting, &QEventLoop::quit);
    QList<double> kerbo, independent, behind;
    for (int n = 1; n <= deliveries; ++n) {
        // A random point of the poll interval, or after the last check ended 0.3 to 1.3 s, so
        // that deliveries do not keep step with the server's own batching of notifications.
        pause.start(int(QRandomGenerator::global()->bounded(idle ? 1000 : 60000)) +
                    (idle ? 300 : 0));
        waiting.exec();
        announced = -1;
        const qint64 delivered = DeliverFile(dovecot, QStringLiteral("user1"), n);
        pause.start(120000);
        if (delivered >= 0)
            waiting.exec();
        if (delivered < 0 || announced < 0) {
            std::fprintf(stderr, "delivery %d was not announced\n", n);
            return 1;
        }
        kerbo.append(double(announced - delivered) / 1e6);
        if (idle) {
            // The first EXISTS after the delivery; the server may repeat one it sent before.
            qint64 seen = -1;
            while (seen < delivered) {
                if (!client.canReadLine() && !client.waitForReadyRead(10000)) {
                    std::fprintf(stderr, "the independent client missed delivery %d\n", n);
                    return 1;
                }
                seen = client.readLine().trimmed().toLongLong();
            }
            independent.append(double(seen - delivered) / 1e6);
            behind.append(double(announced - seen) / 1e6);
        }
        dlg.OnCommand(Id::ResetAll, false);
    }
    client.kill();
    client.waitForFinished(5000);

    std::printf("%s, %d configuration%s:\n", idle ? "IDLE" : "polling, Query Time 1",
                configurations, configurations == 1 ? "" : "s");
    Report("delivery to \"Kerbo - NEW Mail\"", kerbo);
    if (idle) {
        Report("delivery to EXISTS at the independent client", independent);
        Report("Kerbo's title after the client's EXISTS", behind);
    }
    return 0;
}
