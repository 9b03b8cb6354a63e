#pragma once

// What one mailbox check found.
struct CheckResult {
    int NewMail = 0;      // 1 when the search for new mail reported a number it had not
                          // reported before on this connection
    int DeletedCount = 0; // messages flagged deleted
    int TotalCount = 0;   // messages by the last EXISTS (less the EXPUNGEs after it) the server
                          // sent since the last check; -1 when it sent neither
    int NewCount = 0;     // members of NewMessages after the check
    int UnseenCount = 0;  // messages not seen
    // The connection was lost (or never authenticated) during the check: the counts above
    // are not fresh and the caller keeps its old values and reconnects.
    bool Disconnected = false;
};
