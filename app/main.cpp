#include "app/InstanceChannel.h"
#include "app/NotifierApp.h"
#include "platform/Console.h"
#include "platform/CoreDumps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* const usage =
    "Usage: kerbo [/c NAME | -c NAME] [--demo | --quit] [--portable] [--protocol-log FILE]\n"
    "Watches IMAP mailboxes and announces new mail.\n"
    "  /c NAME, -c NAME     the configuration name shown in window titles\n"
    "  --demo               watch a demo mailbox on a private server\n"
    "  --quit               end the Kerbo running for this user, as its Exit does\n"
    "  --portable           keep the settings in Kerbo.ini beside the program, as a file\n"
    "                       named portable there does\n"
    "  --protocol-log FILE  write what Kerbo and the mail servers say to each other to FILE\n"
    "                       (passwords and tokens masked), for a bug report\n"
    "  --version            print the version and exit\n"
    "  -h, --help           print this text and exit\n"
    "Qt's own options (-platform NAME, -display DISPLAY, ...) are understood too.\n"
    "Where Kerbo runs already on this display, a start brings its window to the front\n"
    "(choosing the configuration NAME there) and ends.\n";

bool HasGraphicalSession(int argc, char** argv) {
#ifdef Q_OS_WIN
    // Every Windows session has its desktop.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "-display") == 0)
            return true;
    }
    return false;
}

// The file of "--protocol-log FILE" or "--protocol-log=FILE" at argv[i] (i moves past FILE); ""
// when it lacks one; null for any other argument.
const char* ProtocolLogArgument(int argc, char** argv, int& i) {
    static constexpr char flag[] = "--protocol-log";
    if (std::strncmp(argv[i], flag, sizeof flag - 1) != 0)
        return nullptr;
    const char* rest = argv[i] + sizeof flag - 1;
    if (*rest == '=')
        return rest + 1;
    if (*rest != '\0')
        return nullptr;
    return i + 1 < argc ? argv[++i] : "";
}

// Time the running Kerbo has to close its connections and end.
constexpr int QuitWaitMilliseconds = 10000;

// 0 once no Kerbo runs for this user, 1 while one still does.
int QuitRunningKerbo(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (CInstanceChannel().RequestQuit(QuitWaitMilliseconds))
        return 0;
    std::fputs("kerbo: the running Kerbo did not end\n", stderr);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    DisableCoreDumps();
    QStringList arguments;
    bool demo = false;
    QString protocolLog;
    bool portable = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            UseParentConsole();
            std::puts("Kerbo " KERBO_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            UseParentConsole();
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--quit") == 0) {
            UseParentConsole();
            return QuitRunningKerbo(argc, argv);
        }
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
            continue;
        }
        if (const char* file = ProtocolLogArgument(argc, argv, i)) {
            if (*file == '\0') {
                std::fputs("kerbo: --protocol-log needs the name of a file\n", stderr);
                return 2;
            }
            protocolLog = QString::fromLocal8Bit(file);
            continue;
        }
        if (std::strcmp(argv[i], "--portable") == 0) {
            portable = true;
            continue;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Without one the toolkit would abort with advice about reinstalling it.
    if (!HasGraphicalSession(argc, argv)) {
        std::fputs("kerbo: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    CNotifierApp app(argc, argv, arguments);
    app.m_bDemo = demo;
    app.m_strProtocolLog = protocolLog;
    app.m_bPortable = portable;
    return app.InitInstance();
}
