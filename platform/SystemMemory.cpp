/*
 * Multiplies sysconf's page count by its page size, widened to 64 bits first; a failed query (-1)
 * gives 0.
 */
#include "platform/SystemMemory.h"

#include <unistd.h>

quint64 TotalPhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return quint64(pages) * quint64(pageSize);
}
