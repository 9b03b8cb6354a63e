#include "platform/CoreDumps.h"

#include <windows.h>

// Windows writes a crash dump only where error reporting was set up to collect them, and
// then for the user's own eyes; what stays open is the crash dialog, which offers to send a
// report. It is turned off, so that no report with the process's memory leaves the machine.
bool DisableCoreDumps() {
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    return true;
}
