/*
 * Lets output reach the console of the parent process: a standard stream without a usable handle
 * is reopened there, while one that already has a handle, such as a redirection, is kept.
 */
#include "platform/Console.h"

#include <cstdio>

#include <windows.h>

namespace {
bool HasStandardHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
} // namespace

void UseParentConsole() {
    const bool output = HasStandardHandle(STD_OUTPUT_HANDLE);
    const bool error = HasStandardHandle(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        (void)std::freopen("CONOUT$", "w", stdout);
    if (!error)
        (void)std::freopen("CONOUT$", "w", stderr);
}
