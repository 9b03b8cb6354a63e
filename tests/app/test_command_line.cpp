/*
 * Checks the command line at two levels: the parsing and settings-path functions are called
 * directly, and the built program is started as a child process whose exit code and output are
 * compared. QTest runs a test slot once for each row its _data slot adds. The expected texts are
 * literals here, so rewording a message in the program means changing it here too. Status 2 goes
 * with a missing or unusable option value, status 1 with a request that was understood but could
 * not be carried out.
 */
#include "app/CommandLineInfo.h"
#include "app/NotifierApp.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        QTest::newRow("no arguments") << QStringList{} << "Default";
        QTest::newRow("slash c") << QStringList{"/c", "Work"} << "Work";
        QTest::newRow("dash capital C") << QStringList{"-C", "Work"} << "Work";
        // The flag stays in force after its first value, so Home is taken as a name too and
        // replaces Work.
        QTest::newRow("last plain argument wins") << QStringList{"/c", "Work", "Home"} << "Home";
        QTest::newRow("flag last") << QStringList{"/c"} << "Default";
        // A plain argument after some other flag is not a name. The next row shows that the whole
        // flag is compared, not just its first letter.
        QTest::newRow("other flag") << QStringList{"/x", "Work"} << "Default";
        QTest::newRow("longer flag") << QStringList{"/config", "Work"} << "Default";
        // Here -x ends the effect of /c: Home is ignored and the name already taken stays.
        QTest::newRow("flag replaced by another")
            << QStringList{"/c", "Work", "-x", "Home"} << "Work";
        QTest::newRow("leading quote") << QStringList{"/c", "\"Work"} << "Work";
        QTest::newRow("ends at quote") << QStringList{"/c", "Work\"Home"} << "Work";
        // The leading quote is skipped and the name ends at the next one, so the x behind it is
        // lost.
        QTest::newRow("quoted with space") << QStringList{"/c", "\"My Work\" x"} << "My Work";
        // Directly after the flag an empty argument changes nothing, while after a name, as in the
        // next row, it clears that name.
        QTest::newRow("empty argument") << QStringList{"/c", ""} << "Default";
        QTest::newRow("empty after a name") << QStringList{"/c", "Work", ""} << "";
        QTest::newRow("CR and LF dropped") << QStringList{"-c", "Wo\r\nrk"} << "Work";
        // Not an empty argument, so it counts as a name, and dropping the CR then leaves nothing
        // of it; compare the empty argument above, which keeps Default.
        QTest::newRow("only CR") << QStringList{"-c", "\r"} << "";
    }
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        CNotifierCommandLineInfo info;
        ParseCommandLine(info, arguments);
        QCOMPARE(info.m_strConfigName, name);
    }

    // The application replaces an empty result by "Default"; --version and --help answer
    // without starting the program.
    void versionAndHelp() {
        const QString kerbo = QStringLiteral(KERBO_BINARY);
        QProcess process;
        process.start(kerbo, {"--version"});
        // Also fails when the program could not be started, so a wrong binary path shows up here.
        // The limit is ten seconds.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("Kerbo " KERBO_VERSION "\n"));
        for (const char* help : {"--help", "-h"}) {
            process.start(kerbo, {QString::fromLatin1(help)});
            QVERIFY(process.waitForFinished(10000));
            QCOMPARE(process.exitCode(), 0);
            const QByteArray text = process.readAllStandardOutput();
            QVERIFY(text.startsWith("Usage: kerbo"));
            // Only the presence of each option is checked, which leaves the wording around them
            // free. The option doubles as the failure message.
            for (const char* option :
                 {"-c NAME", "--demo", "--quit", "--mute MINUTES", "--unmute", "--portable",
                  "--protocol-log FILE", "--version", "-h, --help", "-platform"})
                QVERIFY2(text.contains(option), option);
        }
    }

    // A protocol log that cannot be written stops the start with the reason, before any
    // window opens.
    void protocolLogRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << QStringList{"--protocol-log"} << 2
                                 << "kerbo: --protocol-log needs the name of a file\n";
        QTest::newRow("empty file name") << QStringList{"--protocol-log="} << 2
                                         << "kerbo: --protocol-log needs the name of a file\n";
        // LINK and DIR stand for paths in a temporary folder that does not exist yet when the rows
        // are built; the test puts the real ones in.
        QTest::newRow("a symbolic link")
            << QStringList{"/c", "Work", "--protocol-log", "LINK"} << 1
            << "kerbo: Kerbo cannot write the protocol log LINK: it is "
               "a symbolic link.\n";
        // The expected text stops before the reason, which the startsWith comparison leaves open.
        QTest::newRow("a folder") << QStringList{"--protocol-log=DIR"} << 1
                                  << "kerbo: Kerbo cannot write the protocol log DIR: ";
    }
    void protocolLogRefused() {
#ifdef Q_OS_WIN
        QSKIP("runs the Linux program");
#endif
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("protocol.log"));
        // The link's target is never created, so a program that followed the link when opening the
        // log would create it. The last check of this test looks for exactly that.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), link));
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("LINK"), link)
                .replace(QStringLiteral("DIR"), dir.path());
        // The message names the same path as the argument, so it needs the same replacement.
        message.replace(QStringLiteral("LINK"), link).replace(QStringLiteral("DIR"), dir.path());
        QProcess process;
        process.start(QStringLiteral(KERBO_BINARY), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), status);
        QVERIFY2(QString::fromLocal8Bit(process.readAllStandardError()).startsWith(message),
                 qPrintable(message));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
    }

    // --mute and --unmute tell the running Kerbo and end; where none runs, or the minutes are
    // no whole number from 1 to a year's, they say so.
    void muteAndUnmuteTheRunningKerbo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        const QByteArray none = "kerbo: no Kerbo is running for this user\n";
        // 527040 is 366 * 24 * 60, the minutes of a leap year. The rows with 0 and 527041 lie just
        // outside the range at either end.
        const QByteArray minutes = "kerbo: --mute needs a number of minutes from 1 to 527040\n";
        // The three rows expecting this message hold only while the user running the tests has no
        // instance of the program open.
        QTest::newRow("mute, none running") << QStringList{"--mute", "30"} << 1 << none;
        QTest::newRow("mute=, none running") << QStringList{"--mute=30"} << 1 << none;
        QTest::newRow("unmute, none running") << QStringList{"--unmute"} << 1 << none;
        // No instance runs here either, yet the complaint is about the minutes: they are checked
        // before a running program is looked for.
        QTest::newRow("no minutes") << QStringList{"--mute"} << 2 << minutes;
        QTest::newRow("zero") << QStringList{"--mute", "0"} << 2 << minutes;
        QTest::newRow("not a number") << QStringList{"--mute", "soon"} << 2 << minutes;
        QTest::newRow("more than a year") << QStringList{"--mute", "527041"} << 2 << minutes;
    }
    void muteAndUnmuteTheRunningKerbo() {
#ifdef Q_OS_WIN
        QSKIP("runs the Linux program");
#endif
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        QProcess process;
        process.start(QStringLiteral(KERBO_BINARY), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), status);
        QCOMPARE(process.readAllStandardError(), message);
    }

    // The settings stay beside the program where it is portable: asked to be, or with the
    // marker file there; otherwise they are the user's own.
    void portableSettingsBesideTheProgram_data() {
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("portable");
        QTest::newRow("neither") << false << false << false;
        QTest::newRow("marker") << true << false << true;
        QTest::newRow("asked") << false << true << true;
    }
    void portableSettingsBesideTheProgram() {
        QFETCH(bool, marker);
        QFETCH(bool, asked);
        QFETCH(bool, portable);
        QTemporaryDir program;
        if (marker) {
            // Opening for writing creates the file, and it stays empty: its presence alone is the
            // marker.
            QFile file(program.filePath(QStringLiteral("portable")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // An empty result means the settings are not portable. Only the path is compared; no
        // settings file has to exist.
        QCOMPARE(PortableSettingsFile(program.path(), asked),
                 portable ? program.filePath(QStringLiteral("Kerbo.ini")) : QString());
    }

    // Without a display the program says so in one line and fails, before the toolkit starts.
    void noGraphicalSession() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well, since a value such as offscreen lets a Qt program run
        // without a display. The rest of the environment is kept.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KERBO_BINARY), {});
        QVERIFY(process.waitForFinished(10000));
        // The exit code means something only after a normal exit. Qt aborts the process when it
        // finds no usable platform plugin, and that would show here as a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(),
                 QByteArray("kerbo: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is "
                            "set)\n"));
    }
};

// Runs under a QCoreApplication, so the test program itself needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
