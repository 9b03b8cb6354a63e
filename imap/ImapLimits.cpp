/*
 * Holds one set of limits for the whole process.
 */
#include "imap/ImapLimits.h"

namespace {
ImapLimits& Instance() {
    static ImapLimits limits;
    return limits;
}
} // namespace

const ImapLimits& ImapLimits::Current() {
    return Instance();
}

void ImapLimits::Set(const ImapLimits& limits) {
    // Assigned in place, so references Current gave out see the new values.
    Instance() = limits;
}
