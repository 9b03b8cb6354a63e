#include "app/NotifierApp.h"
#include "platform/CoreDumps.h"

#include <cstdio>
#include <cstring>

namespace {
const char* const usage = "Usage: kerbo [/c NAME | -c NAME]\n"
                          "Watches IMAP mailboxes and announces new mail.\n"
                          "  /c NAME, -c NAME  the configuration name shown in window titles\n"
                          "  --demo            watch a demo mailbox on a private server\n"
                          "  --version         print the version and exit\n"
                          "  --help            print this text and exit\n";
} // namespace

int main(int argc, char** argv) {
    DisableCoreDumps();
    QStringList arguments;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Kerbo 1.2.9");
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
            continue;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    CNotifierApp app(argc, argv, arguments);
    app.m_bDemo = demo;
    return app.InitInstance();
}
