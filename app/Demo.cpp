#include "app/Demo.h"

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "imap/ConnectionSecurity.h"
#include "imap/ImapTls.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSslCertificate>
#ifndef Q_OS_WIN
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

constexpr int FixtureTimeout = 30000;
const QString DemoUser = QStringLiteral("demo");
const QString DemoConfiguration = QStringLiteral("Demo");

// The server script: installed beside the program, else the one in the source tree the
// program was built from.
QString FixtureScript() {
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../libexec/kerbo/demo-server.sh");
    return QFileInfo::exists(installed) ? installed : QStringLiteral(KERBO_DOVECOT_FIXTURE);
}

QString RandomPassword() {
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

bool WriteFile(const QString& fileName, const QByteArray& content) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

quint16 StartTlsPort(const QString& serverDir) {
    QFile ports(serverDir + QStringLiteral("/ports"));
    if (!ports.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : ports.readAll().split('\n')) {
        if (line.startsWith("IMAP_PORT="))
            return quint16(line.mid(10).toUInt());
    }
    return 0;
}

// Why the server did not start, in words for the user: the packages the server script found
// missing, where that was the cause.
QString StartFailure(const QString& serverDir) {
    QFile missing(serverDir + QStringLiteral("/missing"));
    const QStringList packages =
        missing.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(missing.readAll()).split(u'\n', Qt::SkipEmptyParts)
            : QStringList();
    if (packages.isEmpty())
        return QCoreApplication::translate("CDemo", "the demo IMAP server (Dovecot) did not start");
    return QCoreApplication::translate("CDemo",
                                       "its mail server needs packages that are not installed: %1")
        .arg(packages.join(QStringLiteral(", ")));
}

#ifdef Q_OS_WIN
// Windows sends a program no termination signal; closing it ends the event loop.
void QuitOnTerminationSignals() {}
#else
int g_signalPipe[2] = {-1, -1};

void WriteSignalByte(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
}

// Interrupt and termination end the event loop, so the demo is cleaned up as on any other
// end of the program (the signal handler only writes a byte; the loop does the rest).
void QuitOnTerminationSignals() {
    if (g_signalPipe[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
#endif

} // namespace

CDemo::CDemo() {
    m_deliveries.setInterval(DeliveryInterval);
    QObject::connect(&m_deliveries, &QTimer::timeout, [this] { DeliverMessage(); });
}

CDemo::~CDemo() {
    m_deliveries.stop();
    m_store.reset();
    if (m_bRunning)
        RunFixture({QStringLiteral("stop"), m_strServerDir});
}

bool CDemo::Start() {
#ifdef Q_OS_WIN
    return Fail(QCoreApplication::translate(
        "CDemo", "it needs the Dovecot mail server, which runs on Linux only"));
#endif
    if (!m_dir.isValid())
        return Fail(QCoreApplication::translate("CDemo", "no temporary directory could be made"));
    m_strServerDir = m_dir.filePath(QStringLiteral("server"));
    const QString password = RandomPassword();
    if (!QDir().mkpath(m_strServerDir) ||
        !WriteFile(m_strServerDir + QStringLiteral("/users"),
                   DemoUser.toUtf8() + '\t' + password.toUtf8() + '\n'))
        return Fail(
            QCoreApplication::translate("CDemo", "the demo files could not be written in %1")
                .arg(m_dir.path()));
    // The server must be readable by Dovecot's own users; the settings stay private.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    m_bRunning = RunFixture({QStringLiteral("start"), m_strServerDir});
    const quint16 port = m_bRunning ? StartTlsPort(m_strServerDir) : 0;
    if (port == 0)
        return Fail(StartFailure(m_strServerDir));
    if (!WriteSettings(port, password))
        return Fail(QCoreApplication::translate("CDemo", "the demo settings could not be written"));
    QuitOnTerminationSignals();
    // A first message before the window opens, so the first poll has one to announce: it
    // counts as arrived since an earlier check that saw the mailbox empty.
    if (const QStringList first = NextDelivery(); !first.isEmpty() && RunFixture(first))
        RecordEmptyMailbox();
    m_deliveries.start();
    return true;
}

// Kerbo runs on after a failed start to show the error, and may be ended by a signal then:
// nothing of the demo is kept meanwhile.
bool CDemo::Fail(const QString& error) {
    m_strError = error;
    m_store.reset();
    if (m_bRunning)
        RunFixture({QStringLiteral("stop"), m_strServerDir});
    m_bRunning = false;
    m_dir.remove();
    return false;
}

bool CDemo::RunFixture(const QStringList& arguments) {
    QProcess script;
    // Should Kerbo die without stopping the server, the script stops it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KERBO_FIXTURE_OWNER"),
                       QString::number(QCoreApplication::applicationPid()));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral("/bin/bash"), QStringList{FixtureScript()} + arguments);
    return script.waitForFinished(FixtureTimeout) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

bool CDemo::WriteSettings(quint16 port, const QString& password) {
    m_store = std::make_unique<CSettingsStore>(m_dir.filePath(QStringLiteral("Kerbo.conf")));
    CMailConfig config;
    config.Server = QStringLiteral("127.0.0.1");
    config.Port = port;
    config.Encryption = int(Encryption::StartTls);
    config.Username = DemoUser;
    config.MailBoxName = QStringLiteral("INBOX");
    // Its certificate is trusted as a user trusts one they accepted: a CA of its own would
    // make every connection load the system's whole CA store beside it.
    const QList<QSslCertificate> certificate =
        QSslCertificate::fromPath(m_strServerDir + QStringLiteral("/server.crt"));
    if (certificate.size() != 1)
        return false;
    config.TrustedCertificate = CertificateFingerprint(certificate.constFirst());
    config.FlashWindow = 1;
    config.DisplayMBox = 1;
    CAppSettings app;
    app.QueryTime = 1;
    app.DefaultConfiguration = DemoConfiguration;
    CSettingsBatch batch;
    WriteMailConfig(batch, DemoConfiguration, config);
    // Under a key of this process only: the demo leaves the user's keyring and key alone.
    batch.WriteProfileString(CSettingsStore::ConfigurationsPrefix + DemoConfiguration,
                             QStringLiteral("Password"), ProtectDemoPassword(password));
    WriteAppSettings(batch, app);
    return m_store->Commit(batch);
}

void CDemo::RecordEmptyMailbox() {
    // Dovecot's index of the maildir opens with "3 V<uidvalidity> N<uidnext> ...".
    QFile index(m_strServerDir + QStringLiteral("/home/") + DemoUser +
                QStringLiteral("/Maildir/dovecot-uidlist"));
    if (!index.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> fields = index.readLine().trimmed().split(' ');
    if (fields.size() < 2 || !fields[1].startsWith('V'))
        return;
    StoreUidValues(*m_store, DemoConfiguration, fields[1].mid(1).toUInt(), 1);
}

QStringList CDemo::NextDelivery() {
    ++m_nDelivered;
    const QString file = m_dir.filePath(QStringLiteral("message-%1.eml").arg(m_nDelivered));
    const QByteArray message =
        "From: Kerbo Demo <demo@kerbo.invalid>\r\n"
        "To: demo@kerbo.invalid\r\n"
        "Subject: Demo message " +
        QByteArray::number(m_nDelivered) +
        "\r\n"
        "Date: " +
        QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() +
        "\r\n"
        "\r\n"
        "Kerbo's demo delivers a message like this one every 30 seconds.\r\n";
    if (!WriteFile(file, message))
        return {};
    return {QStringLiteral("deliver"), m_strServerDir, DemoUser, file};
}

void CDemo::DeliverMessage() {
    const QStringList arguments = NextDelivery();
    if (arguments.isEmpty())
        return;
    // In the background: the window goes on working while the server stores it.
    auto* delivery = new QProcess(&m_deliveries); // ended with the demo
    QObject::connect(delivery, &QProcess::finished, delivery, &QObject::deleteLater);
    QObject::connect(delivery, &QProcess::errorOccurred, delivery, &QObject::deleteLater);
    delivery->start(QStringLiteral("/bin/bash"), QStringList{FixtureScript()} + arguments);
}
