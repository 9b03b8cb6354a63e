/*
 * Runs a Dovecot server for tests through an external script and fills, changes and reads its
 * mailboxes. The constructor writes its settings into a temporary directory, has the script start
 * the server there and reads back the ports; Stop, also called by the destructor, ends it. Deliver
 * and the doveadm calls pass that same directory to the script through Run, while
 * WriteMaildirMessages puts files straight into a Maildir. Failed steps leave their reason in
 * m_error.
 */
#include "tests/support/DovecotFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

// Applies to each wait in Run separately, so one call may spend up to 30 s on starting and another
// 30 s on finishing.
constexpr int scriptTimeoutMs = 30'000;

QString Script() {
    return QStringLiteral(KERBO_DOVECOT_FIXTURE);
}

// Gives the file to the owner of the other: Dovecot's mail processes run as the mail user.
// Windows files have no such owner.
bool HandTo(const QFileInfo& owner, const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(owner);
    Q_UNUSED(path);
    return true;
#else
    // Changing the owner to another user needs privileges; without them this succeeds only where
    // the owner is already the right one.
    return ::chown(QFile::encodeName(path), owner.ownerId(), owner.groupId()) == 0;
#endif
}

} // namespace

// A constructor returns nothing, so each early return leaves the reason in m_error, and m_running
// is set only once the ports are known.
DovecotFixture::DovecotFixture(const QList<User>& users, const QString& oauthIntrospectionUrl) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return;
    }
    QFile usersFile(m_dir.filePath("users"));
    if (!usersFile.open(QIODevice::WriteOnly)) {
        m_error = usersFile.errorString();
        return;
    }
    for (const User& user : users)
        usersFile.write(user.name.toUtf8() + '\t' + user.password.toUtf8() + '\n');
    // Closing flushes the buffered lines, which the script must find on disk when it starts. The
    // introspection file below is closed by the end of its block.
    usersFile.close();
    if (!oauthIntrospectionUrl.isEmpty()) {
        QFile introspection(m_dir.filePath("oauth2-introspection"));
        if (!introspection.open(QIODevice::WriteOnly) ||
            introspection.write(oauthIntrospectionUrl.toUtf8() + '\n') < 0) {
            m_error = introspection.errorString();
            return;
        }
    }

    if (!Run({"start", m_dir.path()}))
        return;
    QFile ports(m_dir.filePath("ports"));
    ports.open(QIODevice::ReadOnly);
    for (const QByteArray& line : ports.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('=');
        // A line such as "name=10143" gives one entry; the empty piece after the last newline has
        // a single part and is skipped.
        if (parts.size() == 2)
            m_ports.insert(QString::fromLatin1(parts[0]), quint16(parts[1].toUInt()));
    }
    // Exactly four different names must be there: a repeated name overwrites its entry and counts
    // once.
    m_running = m_ports.size() == 4;
    if (!m_running)
        m_error = QStringLiteral("no ports written");
}

DovecotFixture::~DovecotFixture() {
    // Members are destroyed after this body, so the directory still exists while the script stops
    // the server.
    Stop();
}

QList<QSslCertificate> DovecotFixture::CaCertificates() const {
    return QSslCertificate::fromPath(CaFile());
}

QSslCertificate DovecotFixture::OtherHostCertificate() const {
    // A missing or unreadable file gives a null certificate, not an error.
    return QSslCertificate::fromPath(m_dir.filePath("other.crt")).value(0);
}

QString DovecotFixture::MaildirPath(const QString& user) const {
    return m_dir.filePath("home/" + user + "/Maildir");
}

bool DovecotFixture::Deliver(const QString& user, const QByteArray& message,
                             const QString& mailbox) {
    // Every delivery reuses this file, which works because Run returns only after the script has
    // ended or been killed.
    const QString file = m_dir.filePath("message.eml");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(message) != message.size()) {
        m_error = out.errorString();
        return false;
    }
    out.close();
    return Run({"deliver", m_dir.path(), user, file, mailbox});
}

// The user's home must exist already, as its owner is copied to the new files. The names are
// fixed, so a second call with the same numbers overwrites the messages instead of adding more.
bool DovecotFixture::WriteMaildirMessages(const QString& user, int count, int seenCount) {
    // The files belong to whoever owns the user's home: the mail processes run as that user.
    const QString home = m_dir.filePath("home/" + user);
    const QFileInfo owner(home);
    const QString maildir = MaildirPath(user);
    for (const char* sub : {"cur", "new", "tmp"}) {
        const QString path = maildir + '/' + sub;
        // mkpath may have created the Maildir itself along with the subfolder, so both are handed
        // over.
        if (!QDir().mkpath(path) || !HandTo(owner, path) || !HandTo(owner, maildir)) {
            m_error = QStringLiteral("cannot prepare %1").arg(path);
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        // In a Maildir name the letters after ":2," are the flags, S meaning seen. With count 3
        // and seenCount 1, M0 ends in ":2,S" and M1 and M2 in ":2,".
        const QString name = QStringLiteral("%1/cur/1700000000.M%2P1.kerbo:2,%3")
                                 .arg(maildir)
                                 .arg(i)
                                 .arg(i < seenCount ? "S" : "");
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(Message(QStringLiteral("message %1").arg(i))) < 0) {
            m_error = file.errorString();
            return false;
        }
        file.close();
        if (!HandTo(owner, name)) {
            m_error = QStringLiteral("cannot hand %1 to the mail user").arg(name);
            return false;
        }
    }
    return true;
}

bool DovecotFixture::Doveadm(const QStringList& arguments, QByteArray* output) {
    return Run(QStringList{"doveadm", m_dir.path()} + arguments, {}, output);
}

bool DovecotFixture::AddFlags(const QString& user, const QString& mailbox, const QString& flags,
                              const QString& uids) {
    return Doveadm({"flags", "add", "-u", user, flags, "mailbox", mailbox, "uid", uids});
}

bool DovecotFixture::RemoveFlags(const QString& user, const QString& mailbox, const QString& flags,
                                 const QString& uids) {
    return Doveadm({"flags", "remove", "-u", user, flags, "mailbox", mailbox, "uid", uids});
}

bool DovecotFixture::Expunge(const QString& user, const QString& mailbox, const QString& uids) {
    return Doveadm({"expunge", "-u", user, "mailbox", mailbox, "uid", uids});
}

// An empty list means an empty mailbox, nullopt a failed doveadm.
std::optional<QList<DovecotFixture::Stored>> DovecotFixture::Messages(const QString& user,
                                                                      const QString& mailbox) {
    QByteArray output;
    if (!Doveadm({"fetch", "-u", user, "uid flags hdr.subject", "mailbox", mailbox}, &output))
        return std::nullopt;
    QList<Stored> messages;
    // Each uid line opens a record that the later lines fill, so uid has to come first in the
    // fetched fields. "uid: 7", "flags: \Seen" and "hdr.subject: message 0" give UID 7, seen,
    // "message 0".
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("uid: "))
            messages.append({line.mid(5).trimmed().toUInt(), {}, false});
        else if (line.startsWith("flags: ") && !messages.isEmpty())
            messages.last().seen = line.contains("\\Seen");
        else if (line.startsWith("hdr.subject: ") && !messages.isEmpty())
            messages.last().subject = QString::fromUtf8(line.mid(13).trimmed());
    }
    return messages;
}

QList<quint32> DovecotFixture::SeenUids(const QString& user, const QString& mailbox) {
    const std::optional<QList<Stored>> messages = Messages(user, mailbox);
    if (!messages)
        return {0};
    QList<quint32> seen;
    for (const Stored& message : *messages) {
        if (message.seen)
            seen << message.uid;
    }
    return seen;
}

QStringList DovecotFixture::SeenSubjects(const QString& user, const QString& mailbox) {
    const std::optional<QList<Stored>> messages = Messages(user, mailbox);
    if (!messages)
        return {QStringLiteral("(doveadm failed)")};
    QStringList seen;
    for (const Stored& message : *messages) {
        if (message.seen)
            seen << message.subject;
    }
    // Makes comparisons independent of mailbox order; the sort is by text, so "message 10"
    // precedes "message 2".
    seen.sort();
    return seen;
}

bool DovecotFixture::Stop() {
    if (!m_running)
        return true;
    // Cleared before the script runs, so the destructor does not stop the server again after an
    // explicit Stop, even a failed one.
    m_running = false;
    return Run({"stop", m_dir.path()});
}

// The subject goes in as raw UTF-8 and must hold no line break, which would end its header.
QByteArray DovecotFixture::Message(const QString& subject) {
    return "From: Sender <sender@example.org>\r\n"
           "To: kerbo@example.org\r\n"
           "Subject: " +
           subject.toUtf8() +
           "\r\n"
           "Date: Thu, 18 Dec 2025 10:00:00 +0000\r\n"
           "\r\n"
           "Hello.\r\n";
}

bool DovecotFixture::Run(const QStringList& arguments, const QByteArray& input,
                         QByteArray* output) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KERBO_FIXTURE_OWNER", QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    process.start(Script(), arguments);
    if (!process.waitForStarted(scriptTimeoutMs)) {
        m_error = process.errorString();
        return false;
    }
    process.write(input);
    // Gives the script end of file on its input; one that reads to the end would otherwise wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(scriptTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        m_error = QStringLiteral("%1 did not finish").arg(arguments.join(' '));
        return false;
    }
    // Filled before the exit code is checked, so a failing command still hands over what it
    // printed; after a timeout it stays untouched.
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1: %2").arg(
            arguments.join(' '), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}
