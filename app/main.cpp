/*
 * Reads the command line by hand before any Qt application object exists, and decides whether this
 * process becomes the notifier or only does one short job. Printing the version or help and
 * sending quit, mute or unmute to a running Kerbo happen as soon as their option is met, and end
 * the process there. The other options are gathered until the loop ends, and only then is a
 * display required and CNotifierApp built and started. Exit code 2 means a bad option value, 1 a
 * failed request or no display.
 */
#include "app/InstanceChannel.h"
#include "app/NotifierApp.h"
#include "platform/Console.h"
#include "platform/CoreDumps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Nothing ties this text to the parsing in main, so a new option needs both a line here and a
// branch there.
const char* const usage =
    "Usage: kerbo [/c NAME | -c NAME] [--demo | --quit | --mute MINUTES | --unmute] [--portable]\n"
    "             [--protocol-log FILE]\n"
    "Watches IMAP mailboxes and announces new mail.\n"
    "  /c NAME, -c NAME     the configuration name shown in window titles\n"
    "  --demo               watch a demo mailbox on a private server\n"
    "  --quit               end the Kerbo running for this user, as its Exit does\n"
    "  --mute MINUTES       the Kerbo running for this user announces no new mail for\n"
    "                       MINUTES minutes, as its tray menu's Mute does\n"
    "  --unmute             the Kerbo running for this user announces new mail again\n"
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
    // A variable that is set but empty counts too, since getenv returns null only for an unset
    // one. Nothing here tries to reach the display.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "-display") == 0)
            return true;
    }
    return false;
}

// The value of "FLAG VALUE" or "FLAG=VALUE" at argv[i] (i moves past VALUE); "" when it lacks
// one; null for any other argument.
const char* OptionValue(const char* flag, int argc, char** argv, int& i) {
    const std::size_t length = std::strlen(flag);
    if (std::strncmp(argv[i], flag, length) != 0)
        return nullptr;
    const char* rest = argv[i] + length;
    if (*rest == '=')
        return rest + 1;
    // The flag is only the start of a longer word, as "--muted" is for "--mute".
    if (*rest != '\0')
        return nullptr;
    // The next argument is taken whatever it looks like: "--mute --demo" yields "--demo", which
    // MuteMinutes then turns into 0.
    return i + 1 < argc ? argv[++i] : "";
}

// Time the running Kerbo has to close its connections and end.
constexpr int QuitWaitMilliseconds = 10000;

// 0 once no Kerbo runs for this user, 1 while one still does.
int QuitRunningKerbo(int argc, char** argv) {
    // A core application needs no display, so the request also works where HasGraphicalSession
    // would return false.
    QCoreApplication app(argc, argv);
    if (CInstanceChannel().RequestQuit(QuitWaitMilliseconds))
        return 0;
    std::fputs("kerbo: the running Kerbo did not end\n", stderr);
    return 1;
}

// Mutes (minutes > 0) or unmutes the Kerbo running for this user: 0 once it has confirmed, 1
// where none runs or it does not answer.
int MuteRunningKerbo(int argc, char** argv, int minutes) {
    QCoreApplication app(argc, argv);
    CInstanceChannel channel;
    // Asked first only to choose the message: both failures return 1.
    if (!channel.IsListenedTo()) {
        std::fputs("kerbo: no Kerbo is running for this user\n", stderr);
        return 1;
    }
    if (minutes > 0 ? channel.RequestMute(minutes) : channel.RequestUnmute())
        return 0;
    std::fputs("kerbo: Kerbo runs but does not answer\n", stderr);
    return 1;
}

// The minutes of --mute, or 0 where the text is no whole number from 1 to the longest mute.
int MuteMinutes(const char* text) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    const long minutes = std::strtol(text, &end, 10);
    // "15" leaves end on the terminator, "15m" leaves it on the 'm'. Empty text also leaves it on
    // a terminator, hence the separate first test.
    const bool whole = *text != '\0' && *end == '\0' && errno == 0;
    // The range is checked while the value is still a long, so the cast to int cannot cut it
    // short.
    return whole && minutes >= 1 && minutes <= CInstanceChannel::MaxMuteMinutes ? int(minutes) : 0;
}
} // namespace

int main(int argc, char** argv) {
    DisableCoreDumps();
    QStringList arguments;
    bool demo = false;
    QString protocolLog;
    bool portable = false;
    // The first option that ends the process wins: "--demo --quit" quits, and "--quit --version"
    // prints no version.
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
        if (const char* text = OptionValue("--mute", argc, argv, i)) {
            UseParentConsole();
            const int minutes = MuteMinutes(text);
            // Zero has to stop here, because MuteRunningKerbo takes 0 as the request to unmute.
            if (minutes == 0) {
                std::fprintf(stderr, "kerbo: --mute needs a number of minutes from 1 to %d\n",
                             CInstanceChannel::MaxMuteMinutes);
                return 2;
            }
            return MuteRunningKerbo(argc, argv, minutes);
        }
        if (std::strcmp(argv[i], "--unmute") == 0) {
            UseParentConsole();
            return MuteRunningKerbo(argc, argv, 0);
        }
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
            continue;
        }
        if (const char* file = OptionValue("--protocol-log", argc, argv, i)) {
            // Both "--protocol-log" as the last argument and "--protocol-log=" arrive as empty
            // text.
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
        // Whatever no branch claimed, such as "-c NAME" or Qt's own options, is passed on in its
        // original order.
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Without one the toolkit would abort with advice about reinstalling it.
    if (!HasGraphicalSession(argc, argv)) {
        std::fputs("kerbo: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    CNotifierApp app(argc, argv, arguments);
    // These fields are set after the constructor has run, so whatever depends on them has to wait
    // for InitInstance.
    app.m_bDemo = demo;
    app.m_strProtocolLog = protocolLog;
    app.m_bPortable = portable;
    return app.InitInstance();
}
