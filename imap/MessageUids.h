#pragma once

#include <QList>
#include <QtGlobal>

// Messages of one mailbox by their UIDs, which name them for as long as the mailbox keeps the
// UIDVALIDITY given.
struct MessageUids {
    quint32 uidValidity = 0;
    QList<quint32> uids; // ascending, each once
    bool operator==(const MessageUids&) const = default;
};
