#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A private Dovecot in a temporary directory, run by app/demo-server.sh: started by the
// constructor, stopped by the destructor (so also when a test fails). Mail reaches it through
// doveadm, never through the code under test.
class DovecotFixture {
public:
    struct User {
        QString name;
        QString password;
    };

    // With an introspection URL, the users may also sign in with access tokens (XOAUTH2 and
    // OAUTHBEARER) that this RFC 7662 endpoint vouches for.
    explicit DovecotFixture(const QList<User>& users = {{"kerbo", "kerbo"}},
                            const QString& oauthIntrospectionUrl = {});
    ~DovecotFixture();
    DovecotFixture(const DovecotFixture&) = delete;
    DovecotFixture& operator=(const DovecotFixture&) = delete;

    bool IsRunning() const { return m_running; }
    // What went wrong, for a test's failure message.
    const QString& Error() const { return m_error; }

    quint16 ImapPort() const { return m_ports.value("IMAP_PORT"); }   // 127.0.0.1, STARTTLS
    quint16 ImapsPort() const { return m_ports.value("IMAPS_PORT"); } // 127.0.0.1, implicit TLS
    // 127.0.0.2, plain; the server announces LOGINDISABLED there.
    quint16 LoginDisabledPort() const { return m_ports.value("IMAP2_PORT"); }
    // 127.0.0.3, implicit TLS with a certificate for "mail.other.example".
    quint16 OtherHostPort() const { return m_ports.value("OTHER_PORT"); }

    QString Directory() const { return m_dir.path(); }
    QString CaFile() const { return m_dir.filePath("ca.crt"); } // PEM
    QList<QSslCertificate> CaCertificates() const;
    QSslCertificate OtherHostCertificate() const;
    QString MaildirPath(const QString& user) const;

    bool Deliver(const QString& user, const QByteArray& message, const QString& mailbox = "INBOX");
    // Writes `count` messages straight into the user's INBOX maildir, much faster than
    // delivering them one by one; Dovecot indexes them when the mailbox is next opened. The
    // first `seenCount` of them are seen, the others unseen.
    bool WriteMaildirMessages(const QString& user, int count, int seenCount = 0);
    // Runs doveadm against this instance; its standard output goes to `output`.
    bool Doveadm(const QStringList& arguments, QByteArray* output = nullptr);
    bool AddFlags(const QString& user, const QString& mailbox, const QString& flags,
                  const QString& uids);
    bool RemoveFlags(const QString& user, const QString& mailbox, const QString& flags,
                     const QString& uids);
    bool Expunge(const QString& user, const QString& mailbox, const QString& uids);
    // The UIDs, and the subjects (sorted), of the mailbox's messages that have \Seen; {0} and
    // {"(doveadm failed)"} where doveadm failed.
    QList<quint32> SeenUids(const QString& user, const QString& mailbox = "INBOX");
    QStringList SeenSubjects(const QString& user, const QString& mailbox = "INBOX");
    bool Stop();

    // A small message with the subject given.
    static QByteArray Message(const QString& subject);

private:
    // A message of a mailbox as doveadm reads it.
    struct Stored {
        quint32 uid = 0;
        QString subject;
        bool seen = false;
    };
    // The messages of the mailbox, in UID order; nothing where doveadm failed.
    std::optional<QList<Stored>> Messages(const QString& user, const QString& mailbox);
    bool Run(const QStringList& arguments, const QByteArray& input = {},
             QByteArray* output = nullptr);

    QTemporaryDir m_dir;
    QHash<QString, quint16> m_ports;
    bool m_running = false;
    QString m_error;
};
