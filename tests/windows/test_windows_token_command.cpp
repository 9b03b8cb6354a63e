// The token command on Windows: what it starts is ended with it at the time limit. The test
// program plays the command: run with "--spawn FILE" it starts a copy of itself that hangs,
// writes that copy's process id to FILE, and hangs too.
#include "oauth/TokenCommand.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <cstring>
#include <string>

using namespace std::chrono_literals;

namespace {

int SpawnAndHang(const char* pidFile) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --hang";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &child))
        return 2;
    QFile file(QString::fromLocal8Bit(pidFile));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::number(quint64(child.dwProcessId))) < 0)
        return 3;
    file.close();
    Sleep(INFINITE);
    return 0;
}

} // namespace

class TestWindowsTokenCommand : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void theCommandsChildrenEndWithIt() {
        const QString pidFile = m_dir.filePath("child.pid");
        const QString line = '\'' + QCoreApplication::applicationFilePath() + "' --spawn '" +
                             QDir::toNativeSeparators(pidFile) + '\'';
        const TokenCommandResult result = QCoro::waitFor(RunTokenCommand(line, 3s));
        QCOMPARE(result.error, "The token command did not finish within 3 seconds.");
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const DWORD child = DWORD(file.readAll().toULong());
        QVERIFY(child != 0);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, child);
        if (!process)
            return; // gone already
        const DWORD waited = WaitForSingleObject(process, 5000);
        CloseHandle(process);
        QCOMPARE(waited, DWORD(WAIT_OBJECT_0));
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--spawn") == 0)
        return SpawnAndHang(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--hang") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestWindowsTokenCommand test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windows_token_command.moc"
