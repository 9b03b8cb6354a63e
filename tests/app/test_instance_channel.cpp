// One Kerbo per user and display: a later start's request reaches the running window over
// the local socket, a socket left by a killed Kerbo is taken over, and anything else sent
// to the socket is dropped without an answer or an effect.
#include "app/InstanceChannel.h"
#include "platform/DropDownComboBox.h"
#include "tests/support/window/KerboFixture.h"

#include <QLocalSocket>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int DropTimeout = 2 * CInstanceChannel::RequestTimeout;

// A socket at the path that the system accepts connections for but nobody answers, as a
// process that hangs holds it; -1 when it could not be made.
int ListenWithoutAnswering(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::copy(name.begin(), name.end(), address.sun_path);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd, 8) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Leaves a socket file that nobody listens on, as a killed process leaves it.
bool LeaveDeadSocket(const QString& path) {
    const int fd = ListenWithoutAnswering(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return QFile::exists(path);
}
} // namespace

class TestInstanceChannel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<KerboFixture> k;
    QString SocketPath() const { return m_runtime->filePath("kerbo-test"); }

    // Sends the bytes as a client and returns all the channel answered before it ended the
    // connection; "(open)" when it did not end it in time.
    QByteArray Exchange(const QByteArray& bytes) {
        QLocalSocket client;
        QByteArray answer;
        connect(&client, &QLocalSocket::readyRead, [&] { answer += client.readAll(); });
        client.connectToServer(SocketPath());
        if (!client.waitForConnected(1000))
            return "(not connected)";
        client.write(bytes);
        if (!QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; },
                             DropTimeout))
            return "(open)";
        return answer + client.readAll();
    }

    // Starts Kerbo again, as another process would, from another thread; true once the
    // running one has confirmed.
    bool StartAgain(const QString& configName) {
        bool forwarded = false;
        std::unique_ptr<QThread> later(QThread::create([&] {
            CInstanceChannel channel(SocketPath());
            forwarded =
                channel.Take() == CInstanceChannel::Claim::Running && channel.Forward(configName);
        }));
        later->start();
        return QTest::qWaitFor([&] { return later->isFinished(); }, DropTimeout) && forwarded;
    }

    // Asks, as `kerbo --quit` would from another process, from another thread; what
    // RequestQuit answered, or nothing when it did not return in time.
    std::optional<bool> RequestQuit(int wait) {
        std::optional<bool> ended;
        std::unique_ptr<QThread> later(
            QThread::create([&] { ended = CInstanceChannel(SocketPath()).RequestQuit(wait); }));
        later->start();
        if (!QTest::qWaitFor([&] { return later->isFinished(); }, wait + DropTimeout))
            later->wait();
        return ended;
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() {
        m_runtime = std::make_unique<QTemporaryDir>();
        k = std::make_unique<KerboFixture>();
    }
    void cleanup() {
        k.reset();
        m_runtime.reset();
    }

    // A second start brings the hidden or minimised window back to the front through the
    // desktop, and one with a configuration name chooses that configuration there.
    void secondStartBringsTheWindowForward() {
        k->WriteSettingsFile("[Configurations/Home]\nServer=h\n[Configurations/Work]\nServer=w\n");
        CNotifierDlg& dlg = k->Open();
        dlg.KillTimer(TimerId::Poll); // nothing to poll here
        k->desktop->Windows.insert("main", WindowHandle(dlg.winId()));
        k->desktop->Take();
        CInstanceChannel channel(SocketPath());
        QCOMPARE(channel.Take(), CInstanceChannel::Claim::First);
        connect(&channel, &CInstanceChannel::requested, &dlg, &CNotifierDlg::OnSecondStart);
        QCOMPARE(dlg.ConfigCombo()->SelectedText(), "Home");

        dlg.hide();
        QVERIFY(StartAgain("work"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.ConfigCombo()->SelectedText(), "Work");
        QCOMPARE(k->desktop->Take(), QStringList{"raise main"});

        dlg.showMinimized();
        QVERIFY(StartAgain(QString()));
        QVERIFY(dlg.isVisible() && !dlg.isMinimized());
        QCOMPARE(dlg.ConfigCombo()->SelectedText(), "Work");
        QCOMPARE(k->desktop->Take(), QStringList{"raise main"});

        // A name no configuration has changes no choice.
        QVERIFY(StartAgain("Elsewhere"));
        QCOMPARE(dlg.ConfigCombo()->SelectedText(), "Work");
    }

    // A quit request ends the window as Exit does, and the asking process returns once the
    // channel has gone with it; a Kerbo that goes on listening is reported, and where none runs
    // there is nothing to wait for.
    void quitRequestEndsTheRunningKerbo() {
        CNotifierDlg& dlg = k->Open();
        auto* channel = new CInstanceChannel(SocketPath());
        QCOMPARE(channel->Take(), CInstanceChannel::Claim::First);
        connect(channel, &CInstanceChannel::quitRequested, &dlg, &CNotifierDlg::OnExit);
        connect(&dlg, &QDialog::finished, channel, &QObject::deleteLater); // as the program ends
        QCOMPARE(RequestQuit(5000), true);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), 1);

        CInstanceChannel deaf(SocketPath());
        QCOMPARE(deaf.Take(), CInstanceChannel::Claim::First);
        QSignalSpy quits(&deaf, &CInstanceChannel::quitRequested);
        QCOMPARE(RequestQuit(500), false);
        QCOMPARE(quits.count(), 1);
    }
    void quitWithNoKerboRunningReturnsAtOnce() { QCOMPARE(RequestQuit(0), true); }

    // A mute request mutes the window's announcements for the minutes asked, an unmute request
    // ends the mute, each confirmed to the asking process.
    void muteRequestsReachTheWindow() {
        k->system->SetNow(QDateTime(QDate(2025, 6, 6), QTime(12, 0)));
        CNotifierDlg& dlg = k->Open();
        dlg.KillTimer(TimerId::Poll); // nothing to poll here
        CInstanceChannel channel(SocketPath());
        QCOMPARE(channel.Take(), CInstanceChannel::Claim::First);
        connect(&channel, &CInstanceChannel::muteRequested, &dlg, &CNotifierDlg::OnMuteRequest);
        connect(&channel, &CInstanceChannel::unmuteRequested, &dlg, &CNotifierDlg::OnUnmuteRequest);
        const auto ask = [&](auto request) {
            bool confirmed = false;
            std::unique_ptr<QThread> later(QThread::create([&] {
                CInstanceChannel asking(SocketPath());
                confirmed = asking.IsListenedTo() && request(asking);
            }));
            later->start();
            return QTest::qWaitFor([&] { return later->isFinished(); }, DropTimeout) && confirmed;
        };
        QVERIFY(ask([](CInstanceChannel& asking) { return asking.RequestMute(90); }));
        QVERIFY(dlg.Notifier().Mute().IsMuted());
        QCOMPARE(dlg.Notifier().Mute().Until(), QDateTime(QDate(2025, 6, 6), QTime(13, 30)));
        QVERIFY(ask([](CInstanceChannel& asking) { return asking.RequestUnmute(); }));
        QVERIFY(!dlg.Notifier().Mute().IsMuted());
    }

    // Only a short line of a known form is a request; anything else ends the connection
    // unanswered, within the time limit, and the channel serves the next client as before.
    void badInputIsDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("hello\n");
        QTest::newRow("request without its space") << QByteArray("selectWork\n");
        QTest::newRow("empty name") << QByteArray("select \n");
        QTest::newRow("control character") << QByteArray("select a\tb\n");
        QTest::newRow("not UTF-8") << QByteArray("select \xff\xfe\n");
        QTest::newRow("nul byte") << QByteArray("show\0\n", 6);
        QTest::newRow("overlong line") << "select " + QByteArray(600, 'x') + "\n";
        QTest::newRow("endless line") << QByteArray(1 << 20, 'x');
        QTest::newRow("no line end") << QByteArray("show");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("mute for no time") << QByteArray("mute 0\n");
        QTest::newRow("mute for longer than a year") << QByteArray("mute 527041\n");
        QTest::newRow("mute for a word") << QByteArray("mute soon\n");
        QTest::newRow("mute without minutes") << QByteArray("mute\n");
    }
    void badInputIsDropped() {
        QFETCH(QByteArray, bytes);
        CInstanceChannel channel(SocketPath());
        QCOMPARE(channel.Take(), CInstanceChannel::Claim::First);
        QSignalSpy requests(&channel, &CInstanceChannel::requested);
        QSignalSpy mutes(&channel, &CInstanceChannel::muteRequested);
        QCOMPARE(Exchange(bytes), QByteArray());
        QCOMPARE(requests.count(), 0);
        QCOMPARE(mutes.count(), 0);
        QCOMPARE(Exchange("select Work\n"), "ok\n");
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toString(), "Work");
    }

    // Clients that connect and say nothing keep no later start out, however many: each is
    // let go within its time limit, and past a few the one that waited longest goes first.
    void silentClientsDoNotKeepTheNextStartOut() {
        CInstanceChannel channel(SocketPath());
        QCOMPARE(channel.Take(), CInstanceChannel::Claim::First);
        QSignalSpy requests(&channel, &CInstanceChannel::requested);
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        for (int i = 0; i < 5; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(SocketPath());
            QVERIFY(silent.back()->waitForConnected(1000));
        }
        QVERIFY(StartAgain("Work"));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toString(), "Work");
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.begin(), silent.end(),
                                             [](const auto& client) {
                                                 return client->state() ==
                                                        QLocalSocket::UnconnectedState;
                                             }),
                                 DropTimeout);
    }

    // A Kerbo that hangs takes the connection and never answers: the next start gives up on
    // it within its limit, listens in its place, and the start after that reaches it.
    void hungOwnerIsReplaced() {
        const int hung = ListenWithoutAnswering(SocketPath());
        QVERIFY(hung >= 0);
        CInstanceChannel channel(SocketPath());
        QCOMPARE(channel.Take(), CInstanceChannel::Claim::Running);
        QVERIFY(!channel.Forward("Work"));
        QCOMPARE(channel.TakeOver(), CInstanceChannel::Claim::First);
        QSignalSpy requests(&channel, &CInstanceChannel::requested);
        QVERIFY(StartAgain(QString()));
        QCOMPARE(requests.count(), 1);
        ::close(hung);
    }

    // The socket of a Kerbo that was killed answers nothing: the next start listens there.
    // Where the channel cannot be made at all, Kerbo runs without it and says why.
    void deadSocketIsTakenOver() {
        QVERIFY(LeaveDeadSocket(SocketPath()));
        CInstanceChannel channel(SocketPath());
        QCOMPARE(channel.Take(), CInstanceChannel::Claim::First);
        QCOMPARE(Exchange("show\n"), "ok\n");

        CInstanceChannel nowhere(m_runtime->filePath("missing/kerbo"));
        QCOMPARE(nowhere.Take(), CInstanceChannel::Claim::Alone);
        QVERIFY(!nowhere.Error().isEmpty());
    }
};

QTEST_MAIN(TestInstanceChannel)
#include "test_instance_channel.moc"
