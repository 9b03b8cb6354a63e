// The Windows desktop's calls on real Win32 windows (under Wine in the cross build).
#include "platform/Desktop.h"
#include "platform/SystemMemory.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <shellapi.h>
// <windows.h> would rename the desktop's methods to FindWindowW and PlaySoundW.
#undef FindWindow
#undef PlaySound

namespace {

// A top-level window of the test's own, gone with the object.
class TestWindow {
public:
    explicit TestWindow(const wchar_t* title)
        : m_window(CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 200, 100, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr)) {}
    ~TestWindow() { DestroyWindow(m_window); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Hwnd() const { return m_window; }
    WindowHandle Handle() const { return WindowHandle(quintptr(m_window)); }

private:
    HWND m_window;
};

// MemTotal of Linux's /proc/meminfo in KiB, which Wine reports (in whole pages) as the
// physical memory; 0 on Windows itself.
quint64 LinuxMemTotalKiB() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    const auto match =
        QRegularExpression(QStringLiteral("MemTotal:\\s*(\\d+) kB")).match(meminfo.readAll());
    return match.captured(1).toULongLong();
}

} // namespace

class TestWin32Desktop : public QObject {
    Q_OBJECT
private slots:
    void findsTheWindowWithTheExactTitle_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("expected"); // index of the window found, -1 for none
        QTest::newRow("first") << QStringLiteral("Kerbo - NEW Mail") << 0;
        QTest::newRow("second, same letters in another case")
            << QStringLiteral("Kerbo - New Mail") << 1;
        QTest::newRow("only the case matches neither") << QStringLiteral("kerbo - new mail") << -1;
        QTest::newRow("part of a title") << QStringLiteral("Kerbo") << -1;
        QTest::newRow("no such window") << QStringLiteral("Absent") << -1;
    }
    void findsTheWindowWithTheExactTitle() {
        QFETCH(QString, search);
        QFETCH(int, expected);
        const TestWindow first(L"Kerbo - NEW Mail");
        const TestWindow second(L"Kerbo - New Mail");
        QVERIFY(first.Hwnd() && second.Hwnd());
        const WindowHandle windows[] = {first.Handle(), second.Handle()};

        QCOMPARE(Desktop().FindWindow(search), expected < 0 ? 0u : windows[expected]);
    }

    void restoresAMinimizedWindow() {
        const TestWindow window(L"Kerbo test mail client");
        ShowWindow(window.Hwnd(), SW_MINIMIZE);
        QVERIFY(IsIconic(window.Hwnd()));

        Desktop().RestoreAndRaise(Desktop().FindWindow(QStringLiteral("Kerbo test mail client")));

        QVERIFY(!IsIconic(window.Hwnd()));
        QVERIFY(IsWindowVisible(window.Hwnd()));
    }

    // A program named relative to the working directory starts there.
    void opensAProgramInTheWorkingDirectory() {
        QTemporaryDir dir;
        QFile program(dir.filePath(QStringLiteral("client.cmd")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("echo started> started.txt\r\n");
        program.close();

        Desktop().Open(QStringLiteral("client.cmd"), QDir::toNativeSeparators(dir.path()));

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("started.txt"))), 10000);
    }

    // The tone plays on a thread of its own; a coroutine that missed its end would hang here.
    void beepResumesWhenTheToneHasEnded() { QCoro::waitFor(Desktop().Beep(400, 50)); }

    // A WAV file plays through PlaySound and a MIDI file through MCI's sequencer; where the
    // sequencer has no device (Wine without a MIDI synthesizer), and for a file of any other
    // type, the text returned says why nothing plays. An empty or missing file only stops.
    void playsWaveAndMidiAndSaysWhyNot() {
        QTemporaryDir dir;
        auto write = [&](const char* name, const QByteArray& bytes) {
            QFile file(dir.filePath(QLatin1String(name)));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
                       ? file.fileName()
                       : QString();
        };
        QByteArray wave("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                        "\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00data\x00\x00\x00\x00",
                        44);
        const QString midi = write("tune.mid", QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60"
                                                          "MTrk\0\0\0\x04\0\xff\x2f\0",
                                                          26));
        const QString other = write("tune.ogg", "OggS");
        QCOMPARE(Desktop().PlaySound(write("ding.wav", wave)), QString());
        const QString midiProblem = Desktop().PlaySound(midi);
        QVERIFY2(midiProblem.isEmpty() || midiProblem.startsWith("Kerbo could not play the MIDI"),
                 qPrintable(midiProblem));
        qInfo("MIDI: %s", midiProblem.isEmpty() ? "plays" : qPrintable(midiProblem));
        QVERIFY(Desktop().PlaySound(other).contains(QStringLiteral("WAV (.wav) and MIDI (.mid)")));
        QCOMPARE(Desktop().PlaySound(QString()), QString());
        QCOMPARE(Desktop().PlaySound(dir.filePath(QStringLiteral("missing.wav"))), QString());
    }

    // The user notification state is read: where it accepts notifications (Wine's, and a
    // desktop at rest) nothing asks Kerbo to keep quiet.
    void userNotificationStateAsksForNoQuiet() {
        QUERY_USER_NOTIFICATION_STATE state{};
        QVERIFY(SUCCEEDED(SHQueryUserNotificationState(&state)));
        if (state != QUNS_ACCEPTS_NOTIFICATIONS)
            QSKIP(qPrintable(QStringLiteral("the desktop is in state %1").arg(int(state))));
        QVERIFY(!Desktop().AsksForQuiet());
    }

    void tellsThePhysicalMemory() {
        const quint64 bytes = TotalPhysicalMemory();
        QVERIFY(bytes > 0);
        if (const quint64 linuxKiB = LinuxMemTotalKiB())
            QVERIFY2(
                qAbs(qint64(bytes / 1024) - qint64(linuxKiB)) < 1024,
                qPrintable(
                    QStringLiteral("%1 KiB, Linux says %2 KiB").arg(bytes / 1024).arg(linuxKiB)));
    }
};

QTEST_MAIN(TestWin32Desktop)
#include "test_win32_desktop.moc"
