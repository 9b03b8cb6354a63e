// The fair floor for Kerbo's figures: the least a Qt program needs that watches COUNT
// mailboxes as Kerbo does. A shown window with a text label in the default font, a tray icon,
// and one QSslSocket per account of the benchmark's Dovecot (user1..userCOUNT on 127.0.0.1),
// all at once: greeting, STARTTLS, LOGIN, SELECT INBOX, IDLE. Nothing else: no settings, no
// password protection, no menus, no checks beyond SELECT.
//
//   fair_floor PORT COUNT FINGERPRINT < PASSWORD
//
// The server's certificate is trusted by its SHA-256 FINGERPRINT, as Kerbo trusts one a user
// accepted. The window title tells the benchmark what happened: "Fair floor" while the
// connections are made, "Fair floor - idle" once every one of them waits in IDLE, and
// "Fair floor - EXISTS n" after the n-th EXISTS of the first account's connection.
#include <QApplication>
#include <QCryptographicHash>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSslSocket>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class Watcher : public QObject {
public:
    Watcher(QWidget& window, quint16 port, const QByteArray& user, const QByteArray& password,
            const QByteArray& fingerprint, bool first, int& idleCount, int total)
        : m_window(window), m_user(user), m_password(password), m_fingerprint(fingerprint),
          m_bFirst(first), m_idleCount(idleCount), m_nTotal(total) {
        connect(&m_socket, &QSslSocket::readyRead, this, &Watcher::ReadLines);
        connect(&m_socket, &QSslSocket::encrypted, this,
                [this] { Send("a2 LOGIN \"" + m_user + "\" \"" + m_password + '"'); });
        connect(&m_socket, &QSslSocket::sslErrors, this, [this] {
            const QByteArray der = m_socket.peerCertificate().toDer();
            if (QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex() == m_fingerprint)
                m_socket.ignoreSslErrors();
        });
        connect(&m_socket, &QSslSocket::disconnected, this,
                [] { std::fputs("fair_floor: a connection ended\n", stderr); });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

private:
    void Send(const QByteArray& line) { m_socket.write(line + "\r\n"); }

    void ReadLines() {
        while (m_socket.canReadLine())
            Handle(m_socket.readLine().trimmed());
    }

    void Handle(const QByteArray& line) {
        if (line.startsWith("* OK") && !m_bGreeted) {
            m_bGreeted = true;
            Send("a1 STARTTLS");
        } else if (line.startsWith("a1 OK")) {
            m_socket.startClientEncryption();
        } else if (line.startsWith("a2 OK")) {
            Send("a3 SELECT INBOX");
        } else if (line.startsWith("a3 OK")) {
            Send("a4 IDLE");
        } else if (line.startsWith("+ ") && !m_bIdling) {
            m_bIdling = true;
            if (++m_idleCount == m_nTotal)
                m_window.setWindowTitle(QStringLiteral("Fair floor - idle"));
        } else if (m_bIdling && m_bFirst && line.startsWith("* ") && line.endsWith(" EXISTS")) {
            m_window.setWindowTitle(QStringLiteral("Fair floor - EXISTS %1").arg(++m_nExists));
        } else if (line.startsWith('a') && (line.contains(" NO ") || line.contains(" BAD "))) {
            std::fprintf(stderr, "fair_floor: %s\n", line.constData());
        }
    }

    QSslSocket m_socket;
    QWidget& m_window;
    QByteArray m_user, m_password, m_fingerprint;
    bool m_bFirst;
    int& m_idleCount;
    int m_nTotal;
    bool m_bGreeted = false;
    bool m_bIdling = false;
    int m_nExists = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: fair_floor PORT COUNT FINGERPRINT < PASSWORD\n", stderr);
        return 2;
    }
    const auto port = quint16(QByteArray(argv[1]).toUInt());
    const int count = QByteArray(argv[2]).toInt();
    const QByteArray fingerprint = QByteArray(argv[3]).toLower();
    const QByteArray password = QTextStream(stdin).readLine().toUtf8();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Fair floor"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Unread Messages"), &window));
    window.resize(300, 200);
    window.show();
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkBlue);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.show();

    int idleCount = 0;
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 1; i <= count; ++i) {
        watchers.push_back(std::make_unique<Watcher>(window, port, "user" + QByteArray::number(i),
                                                     password, fingerprint, i == 1, idleCount,
                                                     count));
    }
    return app.exec();
}
