#pragma once

#include <QApplication>
#include <QByteArray>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// A private X server for one test process, started before the QApplication so that the
// test runs on the xcb platform. Display() is empty when Xvfb could not be started.
class XvfbServer {
public:
    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
                   "800x600x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_pid > 0)
            m_display = ReadDisplay(fds[0]);
        close(fds[0]);
    }
    ~XvfbServer() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty.
    QByteArray Display() const { return m_display; }

private:
    static QByteArray ReadDisplay(int fd) {
        QByteArray number;
        pollfd wait{fd, POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) == 1 && read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        return number.isEmpty() || c != '\n' ? QByteArray() : ":" + number;
    }

    pid_t m_pid = -1;
    QByteArray m_display;
};

// The main() of a widget test: its slots run on a private X server where one starts (else on
// the platform the environment names).
template <typename Test> int ExecOnPrivateXServer(int argc, char** argv) {
    const XvfbServer server;
    if (!server.Display().isEmpty()) {
        qputenv("DISPLAY", server.Display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
