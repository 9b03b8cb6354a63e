/*
 * Turns the command line into a running program or an early exit. The options that only print text
 * are answered during the scan, so they work without a display. What remains is gathered for the
 * application object, which is built only once a graphical session seems available, and whose
 * result becomes the exit code.
 */
#include "app/NotifierApp.h"
#include "platform/CoreDumps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* const usage =
    "Usage: kerbo [/c NAME | -c NAME] [--demo]\n"
    "Watches IMAP mailboxes and announces new mail.\n"
    "  /c NAME, -c NAME  the configuration name shown in window titles\n"
    "  --demo            watch a demo mailbox on a private server\n"
    "  --version         print the version and exit\n"
    "  -h, --help        print this text and exit\n"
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
    // A variable set to an empty string counts too, since only a null result means unset.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM"))
        return true;
    // Either option names a display by itself, so no variable is needed; the match is exact and
    // argv[0] is skipped.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "-display") == 0)
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    DisableCoreDumps();
    QStringList arguments;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Kerbo " KERBO_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
            continue;
        }
        // "kerbo -c Work --demo" leaves "-c" and "Work" here and sets demo; Qt's own options land
        // here as well.
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Without one the toolkit would abort with advice about reinstalling it.
    if (!HasGraphicalSession(argc, argv)) {
        std::fputs("kerbo: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    CNotifierApp app(argc, argv, arguments);
    // Set between construction and InitInstance, so the constructor cannot depend on it.
    app.m_bDemo = demo;
    return app.InitInstance();
}
