#pragma once

#include "config/MailConfig.h"
#include "imap/MailHeaders.h"
#include "imap/MessageUids.h"

#include <QList>
#include <optional>

// Mail that has just arrived in one of a configuration's further folders.
struct CFolderArrival {
    QString folder;
    int count = 0; // the unseen messages that arrived
    bool operator==(const CFolderArrival&) const = default;
};

// The messages of one folder an announcement told of, by UID.
struct CFolderMessages {
    QString mailbox;
    MessageUids messages;
    bool operator==(const CFolderMessages&) const = default;
};

// The messages an announcement told of, as the mail server names them: what "Mark as read"
// marks. Empty where they were not read (a configuration that announces neither by its window
// nor by a notification offers nothing to mark).
struct CAnnouncedMessages {
    QString section; // the configuration's
    // The first folder's, then the further folders' in the configuration's order; only
    // folders with messages.
    QList<CFolderMessages> folders;
    bool IsEmpty() const { return folders.isEmpty(); }
    int Count() const {
        int count = 0;
        for (const CFolderMessages& folder : folders)
            count += int(folder.messages.uids.size());
        return count;
    }
    bool operator==(const CAnnouncedMessages&) const = default;
};

// One configuration's mail that has just arrived, as its check found it.
struct CNewMailArrival {
    int slot = 0;
    CMailConfig config; // as it was when the check ended
    int unread = 0;     // the mailbox's unread messages
    // The newest new messages, newest first, where they were read; how many more there are.
    QList<MessageSummary> newest;
    int moreNew = 0;
    // The new messages the user has not acknowledged, read or not, in all its folders.
    int waiting = 0;
    bool inFirstFolder = true;           // mail arrived in config.MailBoxName
    QList<CFolderArrival> inMoreFolders; // and in these further folders, in their order
    CAnnouncedMessages announced;        // its messages by UID
};

// The newest mail not acknowledged, for the tray's tip: a message of a first folder, where its
// sender and subject were read, else a further folder that has new mail.
struct CPendingMail {
    std::optional<MessageSummary> message;
    QString folder;
};

// What one check cycle found arriving: every configuration's new mail, in slot order.
struct CNewMailAnnouncement {
    QList<CNewMailArrival> arrivals;
};
