// The protocol log: what it masks of what a client sends, how its file is made and kept small,
// and how a connection's bytes become its entries.
#include "imap/ProtocolLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// Checks the protocol log at three levels: the masking function on its own, the log file, and the
// stream that turns a connection's bytes into entries. One ClientMaskState is passed through all
// pieces of a conversation here, because a literal or a SASL exchange may begin in one piece and
// end in a later one. The file tests open the log in a temporary directory, write through
// ProtocolLogStream or ProtocolLog::Write, and read the entries back without their time stamps.
// The log is one for the whole process, so cleanup closes it after each test.
QList<QByteArray> Masked(const QList<QByteArray>& pieces) {
    ClientMaskState state;
    QList<QByteArray> entries;
    for (const QByteArray& piece : pieces)
        entries += MaskClientLines(piece, state);
    return entries;
}

// Cuts the same bytes into pieces of one byte each, the hardest way a stream can arrive: every
// line end, byte count and literal is then split between calls.
QList<QByteArray> Bytewise(const QList<QByteArray>& pieces) {
    QList<QByteArray> bytes;
    for (const QByteArray& piece : pieces) {
        for (const char c : piece)
            bytes.append(QByteArray(1, c));
    }
    return bytes;
}

// A file that cannot be opened reads as empty, so a missing log shows up as missing entries in the
// comparison.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entries of a log file without their time stamps.
QList<QByteArray> EntriesOf(const QString& path) {
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
    QList<QByteArray> entries;
    // The line end after the last entry leaves an empty piece behind, which is skipped. Blank
    // lines in the log are therefore not noticed.
    for (const QByteArray& line : ReadAll(path).split('\n')) {
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        const QRegularExpressionMatch match = stamp.match(text);
        // A line without a stamp is kept and marked, so that the comparison fails and shows the
        // line.
        entries.append(match.hasMatch() ? text.mid(match.capturedLength()).toUtf8()
                                        : "no time stamp: " + line);
    }
    return entries;
}

#ifndef Q_OS_WIN
// Uses lstat so that a symbolic link is judged itself and not its target. The mask keeps the
// set-id and sticky bits too, and the -1 for a failed call equals no real mode.
int ModeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777)
                                                                      : -1;
}
#endif

} // namespace

class TestProtocolLog : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row, also when a failed check returned
    // early. Without it an open log would carry over into the next test.
    void cleanup() { ProtocolLog::Close(); }

    // Each row lists the client's writes and the entries they must produce; the two counts differ
    // when a write holds several lines or a line spans several writes. Literal lengths count
    // bytes, not characters: {5+} covers "jürg", whose ü takes two. Masked sees no server replies,
    // so the end of a SASL exchange has to be recognised from the client's bytes alone.
    void masksSecrets_data() {
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QList<QByteArray>>("entries");
        using L = QList<QByteArray>;
        QTest::newRow("LOGIN with quoted strings")
            << L{"a1 LOGIN \"kerbo\" \"s3cret\"\r\n"} << L{"a1 LOGIN \"kerbo\" ***"};
        // An escaped quote does not end the string and a space inside it does not split it;
        // otherwise the tail of the password would appear in the log.
        QTest::newRow("escaped quotes and a space in the password")
            << L{"a1 LOGIN \"ke\\\"rbo\" \"s\\\"3 cr\\\\et\"\r\n"}
            << L{"a1 LOGIN \"ke\\\"rbo\" ***"};
        QTest::newRow("atoms, lower case")
            << L{"a1 login kerbo s3cret\r\n"} << L{"a1 login kerbo ***"};
        // The byte count is masked along with the literal, as it would give away the password's
        // length.
        QTest::newRow("password as a literal, after the go-ahead")
            << L{"a1 LOGIN \"kerbo\" {6}\r\n", "s3cret\r\n"}
            << L{"a1 LOGIN \"kerbo\" {***}", "***"};
        // The literal's bytes hold a line end and what looks like another command.
        QTest::newRow("user and password as LITERAL+ literals in one write")
            << L{"a1 LOGIN {5+}\r\nj\xc3\xbcrg {16+}\r\npa\r\na2 LOGIN x y\r\n"}
            << L{"a1 LOGIN {5+}", "j\xc3\xbcrg {***+}", "***"};
        // The three writes after the command give a single "***", so the log does not show how the
        // password was cut up. Once six bytes and the line end have passed, the next command is
        // readable again.
        QTest::newRow("a literal password cut between writes")
            << L{"a1 LOGIN \"kerbo\" {6}\r\n", "s3c", "ret", "\r\n", "a2 SELECT INBOX\r\n"}
            << L{"a1 LOGIN \"kerbo\" {***}", "***", "a2 SELECT INBOX"};
        QTest::newRow("AUTHENTICATE PLAIN with SASL-IR")
            << L{"a1 AUTHENTICATE PLAIN AGtlcmJvAHMzY3JldA==\r\n", "a2 CAPABILITY\r\n"}
            << L{"a1 AUTHENTICATE PLAIN ***", "a2 CAPABILITY"};
        // The empty line is the client's answer to the server's error. It is masked like any other
        // answer and does not end the exchange by itself.
        QTest::newRow("AUTHENTICATE XOAUTH2 with continuation and error answer")
            << L{"a1 AUTHENTICATE XOAUTH2\r\n", "dXNlcj1rZXJibwFhdXRoPUJlYXJlciB0b2sBAQ==\r\n",
                 "\r\n", "a2 LOGOUT\r\n"}
            << L{"a1 AUTHENTICATE XOAUTH2", "***", "***", "a2 LOGOUT"};
        QTest::newRow("AUTHENTICATE OAUTHBEARER with SASL-IR, then the %x01 answer")
            << L{"a1 authenticate OAUTHBEARER bixhPWtlcmJvLAFhdXRoPUJlYXJlciB0b2sBAQ==\r\n",
                 "AQ==\r\n", "*\r\n", "a2 NOOP\r\n"}
            << L{"a1 authenticate OAUTHBEARER ***", "***", "***", "a2 NOOP"};
        // DONE has no tag, yet it stays readable because no SASL exchange is under way.
        QTest::newRow("the commands of a check stay")
            << L{"a2 SELECT \"INBOX\"\r\n", "a3 SEARCH UNSEEN UID 5:*\r\n", "a4 IDLE\r\n",
                 "DONE\r\na5 NOOP\r\na6 SEARCH DELETED\r\n"}
            << L{"a2 SELECT \"INBOX\"", "a3 SEARCH UNSEEN UID 5:*", "a4 IDLE", "DONE", "a5 NOOP",
                 "a6 SEARCH DELETED"};
        // The seven bytes are "IN", a line end and "BOX", logged as one entry. In the last command
        // only position counts: the second LOGIN is the user name and the third the password.
        QTest::newRow("a mailbox literal stays, line ends and all")
            << L{"a2 SELECT {7}\r\n", "IN\r\nBOX\r\n", "a3 LOGIN LOGIN LOGIN\r\n"}
            << L{"a2 SELECT {7}", "IN\r\nBOX", "a3 LOGIN LOGIN ***"};
        // No bytes follow the {0}, so the line end right after it closes the command. Waiting for
        // a password here would swallow a2.
        QTest::newRow("an empty literal password") << L{"a1 LOGIN kerbo {0}\r\n\r\na2 NOOP\r\n"}
                                                   << L{"a1 LOGIN kerbo {***}", "***", "a2 NOOP"};
    }
    // The entries must not depend on how the bytes were cut, so each row runs twice: as written,
    // and one byte at a time.
    void masksSecrets() {
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QList<QByteArray>, entries);
        QCOMPARE(Masked(sent), entries);
        // A piece of the stream may end anywhere.
        QCOMPARE(Masked(Bytewise(sent)), entries);
    }

    void writesEntriesWithTimeAndName() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("protocol.log"));
        // Open returns the problem as text, and an empty string means success.
        QCOMPARE(ProtocolLog::Open(path), QString());
        QVERIFY(ProtocolLog::IsOpen());
        QCOMPARE(ProtocolLog::FileName(), path);

        ProtocolLogStream stream;
        stream.SetName(QStringLiteral("Work [1]"));
        stream.Note(QStringLiteral("connecting to imap.example.org port 993"));
        // The unfinished "* 3 EXI" is held back until the next call brings its end, and both parts
        // become one entry.
        stream.Received("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] Dovecot ready.\r\n* 3 EXI");
        // Server literals are logged line by line like other text. The control byte comes out as
        // the four characters \x01, so it cannot act on a terminal that shows the log.
        stream.Received("STS\r\n* 1 FETCH (BODY[HEADER.FIELDS (SUBJECT)] {9}\r\nSubject:\x01\r\n");
        stream.Sent("a1 LOGIN \"kerbo\" \"s3cret\"\r\na2 SELECT INBOX\r\n");
        // A bare LF ends a line too.
        stream.Received("a1 OK Logged in\n");
        // The line has 6 + MaxEntryBytes + 2 bytes. The first MaxEntryBytes are kept, which leaves
        // MaxEntryBytes - 6 of the x's, and the 8 bytes cut off are six x's and "yz".
        stream.Received(QByteArray("* BAD ") + QByteArray(ProtocolLog::MaxEntryBytes, 'x') +
                        "yz\r\n");
        ProtocolLog::Close();
        QVERIFY(!ProtocolLog::IsOpen());
        stream.Received("* 4 EXISTS\r\n"); // no log: nothing written

        const QList<QByteArray> expected{
            "[Work [1]] -- connecting to imap.example.org port 993",
            "[Work [1]] S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] Dovecot ready.",
            "[Work [1]] S: * 3 EXISTS",
            "[Work [1]] S: * 1 FETCH (BODY[HEADER.FIELDS (SUBJECT)] {9}",
            "[Work [1]] S: Subject:\\x01",
            "[Work [1]] C: a1 LOGIN \"kerbo\" ***",
            "[Work [1]] C: a2 SELECT INBOX",
            "[Work [1]] S: a1 OK Logged in",
            "[Work [1]] S: * BAD " + QByteArray(ProtocolLog::MaxEntryBytes - 6, 'x') +
                " ... (8 bytes more)",
        };
        QCOMPARE(EntriesOf(path), expected);
    }

    // Masking goes on while no log is open, so a log begun within an exchange masks its rest.
    void logOpenedDuringSaslExchangeStillMasks() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("protocol.log"));
        ProtocolLogStream stream;
        stream.Sent("a1 AUTHENTICATE XOAUTH2\r\n");
        QCOMPARE(ProtocolLog::Open(path), QString());
        stream.Sent("dXNlcj1rZXJibwFhdXRoPUJlYXJlciB0b2sBAQ==\r\na2 NOOP\r\n");
        // Read while the log is still open, so entries must reach the file without waiting for
        // Close. The stream was given no name, hence the empty brackets.
        QCOMPARE(EntriesOf(path), (QList<QByteArray>{"[] C: ***", "[] C: a2 NOOP"}));
    }

    void fileIsPrivate() {
#ifdef Q_OS_WIN
        QSKIP("file modes are POSIX");
#else
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.log"));
        // With no umask to help, the 0600 checked below must come from Open itself. The old value
        // is restored before the first check, since a failing QCOMPARE returns at once and the
        // umask belongs to the whole process.
        const mode_t umaskBefore = ::umask(0);
        const QString problem = ProtocolLog::Open(fresh);
        ::umask(umaskBefore);
        QCOMPARE(problem, QString());
        QCOMPARE(ModeOf(fresh), 0600);

        // An existing log is appended to and made private; it never becomes wider.
        const QString existing = dir.filePath(QStringLiteral("existing.log"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier run\n");
        file.close();
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0644) == 0);
        QCOMPARE(ProtocolLog::Open(existing), QString());
        ProtocolLog::Write(QStringLiteral("Home"), ProtocolLog::Direction::Note, "started");
        ProtocolLog::Close();
        QCOMPARE(ModeOf(existing), 0600);
        QVERIFY(ReadAll(existing).startsWith("earlier run\n"));
        QVERIFY(ReadAll(existing).endsWith("[Home] -- started\n"));

        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0400) == 0);
        // The result is not checked because root may open the file anyway. What counts is that the
        // mode stays 0400 and is not raised to 0600.
        ProtocolLog::Open(existing); // refused, unless the tests run as root
        ProtocolLog::Close();
        QCOMPARE(ModeOf(existing), 0400);
#endif
    }

    void refusesSymbolicLinkAndDirectory() {
#ifdef Q_OS_WIN
        QSKIP("symbolic links need rights on Windows");
#else
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("victim"));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString link = dir.filePath(QStringLiteral("protocol.log"));
        QVERIFY(QFile::link(victim, link));
        const QString problem = ProtocolLog::Open(link);
        QVERIFY2(problem.contains(QStringLiteral("symbolic link")), qPrintable(problem));
        // The message has to name the path as well as the reason.
        QVERIFY(problem.contains(link));
        QVERIFY(!ProtocolLog::IsOpen());
        QCOMPARE(QFileInfo(victim).size(), 0);

        QVERIFY(!ProtocolLog::Open(dir.path()).isEmpty());
        QVERIFY(!ProtocolLog::IsOpen());
#endif
    }

    void rotatesBeforeTheLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("protocol.log"));
        const QString previous = path + QStringLiteral(".1");
        // Puts an older FILE.1 in place, so that rotation has to replace it rather than fail or
        // append to it.
        QFile old(previous);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("from a run long ago\n");
        old.close();

        constexpr qint64 limit = 4000;
        QCOMPARE(ProtocolLog::Open(path, limit), QString());
        const QByteArray text(100, 'a');
        // An entry takes about 134 bytes: 24 for the time stamp, 9 for name and direction, 100 of
        // text and the line end. A file of 4000 holds 29 of them, so 100 entries rotate three
        // times and leave 13 in the current file.
        for (int i = 0; i < 100; ++i)
            ProtocolLog::Write(QStringLiteral("n%1").arg(i), ProtocolLog::Direction::Received,
                               text);
        QVERIFY(ProtocolLog::IsOpen());
        ProtocolLog::Close();

        QVERIFY(QFileInfo(path).size() <= limit);
        QVERIFY(QFileInfo(previous).size() <= limit);
        // The margin of 200 is more than one entry but less than two, so a file moved even one
        // entry too early fails.
        QVERIFY(QFileInfo(previous).size() > limit - 200); // filled before it was moved
        QVERIFY(!ReadAll(previous).contains("long ago"));
        // The newest entry is last in the file, the one before it last in FILE.1.
        const QList<QByteArray> current = EntriesOf(path);
        QVERIFY(!current.isEmpty());
        QCOMPARE(current.last(), "[n99] S: " + text);
        const QList<QByteArray> before = EntriesOf(previous);
        // The current file ends with n99, so the entry before its first has the number 99 minus
        // its entry count: with 13 entries, n86. A gap would mean that rotation lost an entry.
        QCOMPARE(before.last(),
                 QByteArray("[n") + QByteArray::number(99 - current.size()) + "] S: " + text);
#ifndef Q_OS_WIN
        QCOMPARE(ModeOf(path), 0600);
        // The earlier FILE.1 was made by QFile with default rights, so 0600 here shows that the
        // log's own file took its place.
        QCOMPARE(ModeOf(previous), 0600);
#endif
    }
};

QTEST_GUILESS_MAIN(TestProtocolLog)
#include "test_protocol_log.moc"
