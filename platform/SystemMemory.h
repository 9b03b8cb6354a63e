#pragma once

#include <QtGlobal>

// The machine's physical memory in bytes; 0 where the system does not tell.
quint64 TotalPhysicalMemory();
