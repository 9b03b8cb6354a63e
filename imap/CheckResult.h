#pragma once

// What one mailbox check found.
struct CheckResult {
    int NewMail = 0;      // 1 when "new" reported a number not yet in NewMessages
    int DeletedCount = 0; // messages flagged deleted
    int TotalCount = 0;   // last EXISTS of the SELECT or NOOP reply; -1 when none came
    int NewCount = 0;     // members of NewMessages after the check
    int UnseenCount = 0;  // messages not seen
    // The connection was lost (or never authenticated) during the check: the counts above
    // are not fresh and the caller keeps its old values and reconnects.
    bool Disconnected = false;
};
