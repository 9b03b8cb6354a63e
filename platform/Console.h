#pragma once

#include <QtGlobal>

// Where the program has no standard output and error of its own, as a Windows program of the
// graphical subsystem started from a console window has not, they go to the console it was
// started from; output sent to a file or a pipe keeps going there. For the texts printed before
// the program ends (its version, its usage): a program attached to a console is ended with it.
#ifdef Q_OS_WIN
void UseParentConsole();
#else
inline void UseParentConsole() {}
#endif
