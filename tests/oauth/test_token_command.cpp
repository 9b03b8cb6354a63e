// The token command: how a stored line splits into program and arguments, and what running
// small scripts gives, failures included.
#include "oauth/TokenCommand.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Checks first how a command line is split, without starting anything, and then what comes back
// from running real shell scripts. Script writes an executable file into the temporary folder and
// returns its quoted path; Run takes that as a command line and blocks until the result is there.
// The folder belongs to the test object and is shared by all its tests, so two scripts of the same
// name would overwrite each other.
class TestTokenCommand : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A shell script in the temporary folder; returns its path, quoted for a command line.
    QString Script(const QString& name, const QByteArray& body) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
            return {};
        // Closing flushes the buffered text and must come before the run: Linux refuses to execute
        // a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Single quotes keep spaces in the path, and script names do contain them, as the data
        // tags serve as names. A name with a single quote in it would end the quoting early.
        return '\'' + path + '\'';
    }
    static TokenCommandResult Run(const QString& line, std::chrono::milliseconds limit = 10s) {
        return QCoro::waitFor(RunTokenCommand(line, limit));
    }

private slots:
    void splitting_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words"); // empty: refused
        QTest::newRow("plain words")
            << "pass show mail/token" << QStringList{"pass", "show", "mail/token"};
        QTest::newRow("runs of spaces and tabs") << "  a \t b  " << QStringList{"a", "b"};
        QTest::newRow("single quotes keep everything")
            << "get 'a \"b\" \\c d'" << QStringList{"get", "a \"b\" \\c d"};
        QTest::newRow("double quotes with escapes")
            << "get \"say \\\"hi\\\" \\\\ \\n\"" << QStringList{"get", "say \"hi\" \\ \\n"};
        QTest::newRow("quotes join a word") << "--key=\"a b\"'c'" << QStringList{"--key=a bc"};
        QTest::newRow("backslash outside quotes") << "a\\ b \\'c" << QStringList{"a b", "'c"};
        // Quotes with nothing between them still make a word, so an empty argument keeps its
        // place.
        QTest::newRow("empty quoted argument") << "cmd '' x" << QStringList{"cmd", "", "x"};
        QTest::newRow("nothing is expanded")
            << "echo $HOME `id` ; rm" << QStringList{"echo", "$HOME", "`id`", ";", "rm"};
        QTest::newRow("open quote") << "get 'token" << QStringList();
        QTest::newRow("lone backslash at the end") << "get \\" << QStringList();
        QTest::newRow("blank") << "   " << QStringList();
        // An empty word is accepted as an argument, as above, but not as the program.
        QTest::newRow("empty program") << "'' x" << QStringList();
    }
    void splitting() {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        const std::optional<QStringList> split = SplitCommandLine(line);
        QCOMPARE(split.value_or(QStringList()), words);
        // The comparison above cannot tell a refusal from an accepted line without words, as
        // value_or makes both an empty list. This one demands that a refusal is nullopt.
        QCOMPARE(split.has_value(), !words.isEmpty());
    }

    void firstLineOfOutputIsTheToken() {
        // The shell's printf repeats its format for each argument, giving two lines, "tok-a b-1"
        // and "second-line". The 1 comes from $# and shows that the quoted "a b" arrived as a
        // single argument.
        const QString script = Script("print", "printf '%s\\n' \"tok-$1-$#\" second-line");
        const TokenCommandResult result = Run(script + " \"a b\"");
        QVERIFY2(result.Succeeded(), qPrintable(result.error));
        QCOMPARE(result.accessToken, "tok-a b-1");
    }

    // Each body runs as a script and must give exactly the error text beside it. In the row on
    // credentials, values are hidden after a known name in several spellings (name=value, JSON,
    // colon, Bearer), and long runs of mixed characters even without one, while the URL, the
    // status 400 and the library path stay readable.
    void failuresAreToldWithTheErrorOutput_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("exit status")
            << QByteArray("echo 'no entry for mail' >&2\nexit 3\n")
            << "The token command failed with exit status 3:\nno entry for mail";
        // The first line of standard output counts as the token even though the command fails, and
        // is replaced wherever the error output repeats it.
        QTest::newRow("a token printed before failing stays out of the message")
            << QByteArray("echo half-token-XYZ\necho 'gave half-token-XYZ up' >&2\nexit 1\n")
            << "The token command failed with exit status 1:\ngave [token] up";
        QTest::newRow("no output")
            << QByteArray("exit 0\n") << "The token command printed no access token";
        // $$ is the shell's own process id, so the script dies by a signal and has no exit status
        // to report.
        QTest::newRow("killed") << QByteArray("kill -9 $$\n") << "The token command crashed";
        // exec replaces the shell with yes, so the process that is stopped is the one writing.
        QTest::newRow("endless output")
            << QByteArray("exec yes\n")
            << "The token command printed more than 64 KiB and was stopped.";
        QTest::newRow("endless error output")
            << QByteArray("exec yes >&2\n")
            << "The token command printed more than 64 KiB and was stopped.";
        QTest::newRow("time limit") << QByteArray("exec sleep 30\n")
                                    << "The token command did not finish within 0.3 seconds.";
        // What a failing helper prints may hold the secrets it works with.
        QTest::newRow("credentials in the error output are hidden")
            << QByteArray("echo 'https://id.example/token (400) refresh_token=1//0gAbC-dEf_123 "
                          "client_secret=\"GOCSPX-x\"'"
                          " >&2\n"
                          "echo '{\"access_token\": \"ya29.a0Af\", \"Token\":\"t1\"} password: "
                          "hunter2' >&2\n"
                          "echo 'Authorization: Bearer abc.def' >&2\n"
                          "echo 'key 3f2a9c0d1e2b3a4c5d6e7f80 blob Zm9vYmFyQmF6cXV4MTIzNDU2Nzg5 at "
                          "/usr/lib/x86_64-linux-gnu' >&2\n"
                          "exit 2\n")
            << "The token command failed with exit status 2:\n"
               "https://id.example/token (400) refresh_token=[hidden] client_secret=\"[hidden]\"\n"
               "{\"access_token\": \"[hidden]\", \"Token\":\"[hidden]\"} password: [hidden]\n"
               "Authorization: Bearer [hidden]\n"
               "key [hidden] blob [hidden] at /usr/lib/x86_64-linux-gnu";
        // Of 41 lines the first five remain, and the dots stand on a line of their own. The last
        // printf pads a zero to 300 digits, which tr turns into x.
        QTest::newRow("long error output is cut to its first lines")
            << QByteArray("i=0; while [ $i -lt 40 ]; do i=$((i+1)); echo \"line $i\" >&2; done\n"
                          "printf '%0300d\\n' 0 | tr 0 x >&2\nexit 1\n")
            << "The token command failed with exit status 1:\nline 1\nline 2\nline 3\nline 4\n"
               "line 5\n...";
        // Here 160 of the 300 characters remain and the dots follow on the same line.
        QTest::newRow("a long line is cut")
            << QByteArray("printf '%0300d\\n' 0 | tr 0 x >&2\nexit 1\n")
            << "The token command failed with exit status 1:\n" + QString(160, 'x') + "...";
    }
    void failuresAreToldWithTheErrorOutput() {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const QString script = Script(QTest::currentDataTag(), body);
        QElapsedTimer timer;
        timer.start();
        // The 300 ms apply to every row, so a script that is meant to fail in another way has to
        // do so within that time.
        const TokenCommandResult result = Run(script, 300ms);
        QCOMPARE(result.error, error);
        QCOMPARE(result.accessToken, QString());
        QVERIFY(timer.elapsed() < 10000); // the hung one was stopped, not waited for
    }

    // A command whose own child hangs: at the time limit both are ended, not only the
    // command itself.
    void theCommandsChildrenEndWithIt() {
        const QString pidFile = m_dir.filePath("child.pid");
        // The shell stores the process id of its background sleep and then waits for it, so parent
        // and child are both alive when the limit strikes. The id must be written within the 500
        // ms.
        const QString script =
            Script("parent", "sleep 300 &\necho $! > '" + pidFile.toUtf8() + "'\nwait\n");
        const TokenCommandResult result = Run(script, 500ms);
        QCOMPARE(result.error, "The token command did not finish within 0.5 seconds.");
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray child = file.readAll().trimmed();
        // With an empty id the path below would become /proc//stat, which is the kernel's own
        // statistics file and not a process.
        QVERIFY(!child.isEmpty());
        // Gone, or a zombie that only waits for its new parent to collect it.
        const auto ended = [&] {
            QFile stat("/proc/" + QString::fromLatin1(child) + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray fields = stat.readAll();
            // The state letter follows the program name, which stands in parentheses and may
            // contain some itself, hence the search for the last one. In "4711 (sleep) Z 1" it is
            // at index 11, and index 13 holds the Z.
            return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
        };
        // Polled, because a killed process does not vanish from /proc the instant the signal is
        // sent.
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 5000);
    }

    void commandsThatCannotRun_data() {
        QTest::addColumn<QString>("line");
        // Only the beginning of the message is compared, which leaves room for a reason after it.
        QTest::addColumn<QString>("start");
        QTest::newRow("no such program") << "/nonexistent/kerbo-token"
                                         << "The token command \"/nonexistent/kerbo-token\" "
                                            "could not be started";
        // This line already fails at the splitting, so no program is looked for.
        QTest::newRow("open quote") << "pass 'x"
                                    << "The token command is empty or has a quote left open.";
    }
    void commandsThatCannotRun() {
        QFETCH(QString, line);
        QFETCH(QString, start);
        const TokenCommandResult result = Run(line);
        QVERIFY2(result.error.startsWith(start), qPrintable(result.error));
    }
};

QTEST_GUILESS_MAIN(TestTokenCommand)
#include "test_token_command.moc"
