/*
 * Reads the total from GlobalMemoryStatusEx, which needs dwLength set beforehand; a failed call
 * gives 0.
 */
#include "platform/SystemMemory.h"

#include <windows.h>

quint64 TotalPhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}
