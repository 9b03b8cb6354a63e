#pragma once

#include "imap/ImapSession.h"
#include "imap/MessageUids.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One further folder of a configuration, watched through what the server tells of it by STATUS
// and never selected. Mail arrived when the folder's next UID went up and its unseen count with
// it: that many messages (no more than the UIDs that came) are new, and stay so until they are
// acknowledged or read. What it held when first told of is not new, unless the recorded values
// of an earlier run say since when; a folder told of with another UIDVALIDITY was made anew or
// renumbered, and what it holds then is not new either. A folder that goes missing is reported
// once; one that comes back as another folder (another UIDVALIDITY) holds only mail that
// arrived since, all of it new where unseen.
class CWatchedFolder {
public:
    // What the server told at the last check, to be recorded for the next run.
    struct Values {
        quint32 validity = 0;
        quint32 next = 0;
        quint32 unseen = 0;
        quint32 messages = 0;
        bool operator==(const Values&) const = default;
    };
    enum class Change { None, NewMail, Missing };

    CWatchedFolder(QString name, std::optional<Values> recorded);

    const QString& Name() const { return m_name; }
    Change Take(const FolderStatus& status);
    // The unseen new messages that the last Take found arriving.
    int Arrived() const { return m_nArrived; }
    int NewCount() const { return m_nNew; }
    bool HasNewMail() const { return m_nNew > 0; }
    // The UIDs the folder's next UID went past at arrivals since the mail was last
    // acknowledged, with the UIDVALIDITY they belong to: the messages its announcements told
    // of, some perhaps expunged or read since. At most the newest MaxPendingUids of them.
    static constexpr quint32 MaxPendingUids = 10000;
    const MessageUids& PendingUids() const { return m_pendingUids; }
    void Acknowledge();
    bool IsMissing() const { return m_bMissing; }
    int Unseen() const;
    int Messages() const;
    // What to record: what the next arrival is measured against, else the values recorded
    // before.
    std::optional<Values> ToRecord() const;

private:
    QString m_name;
    std::optional<Values> m_recorded; // of an earlier run, until the folder is first told of
    std::optional<Values> m_known;    // as last told
    // What the next arrival is measured against: the next UID and unseen count last told
    // together, the unseen count lowered by what was read since.
    std::optional<Values> m_base;
    bool m_bMissing = false;
    bool m_bWasMissing = false; // missing before it was first told of in this run
    int m_nNew = 0;
    int m_nArrived = 0;
    MessageUids m_pendingUids;
    void AddPendingUids(quint32 validity, quint32 from, quint32 to);
};

// The recorded values of the further folders as the store keeps them (MoreMailBoxUids): one a
// line, UIDVALIDITY, UIDNEXT and unseen count, then the name. Lines that do not read are left
// out.
QHash<QString, CWatchedFolder::Values> ReadFolderRecords(const QString& text);
QString FolderRecords(const QList<std::pair<QString, CWatchedFolder::Values>>& records);
