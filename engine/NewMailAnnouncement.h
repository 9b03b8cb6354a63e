#pragma once

#include "config/MailConfig.h"
#include "imap/MailHeaders.h"

#include <QList>

// One configuration's mail that has just arrived, as its check found it.
struct CNewMailArrival {
    int slot = 0;
    CMailConfig config; // as it was when the check ended
    int unread = 0;     // the mailbox's unread messages
    // The newest new messages, newest first, where they were read; how many more there are.
    QList<MessageSummary> newest;
    int moreNew = 0;
    int waiting = 0; // the new messages the user has not acknowledged, read or not
};

// What one check cycle found arriving: every configuration's new mail, in slot order.
struct CNewMailAnnouncement {
    QList<CNewMailArrival> arrivals;
};
