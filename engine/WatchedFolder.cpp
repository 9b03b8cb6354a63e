/*
 * Tells from successive status readings of one mail folder whether mail arrived, by comparing the
 * next UID and the unseen count with a base kept from an earlier reading. Take does the comparison
 * and moves the base on, while new messages and their UIDs pile up until Acknowledge. The two
 * functions at the end turn such bases into text lines and back, so a later run can start from
 * them.
 */
#include "engine/WatchedFolder.h"

#include <QStringList>

#include <algorithm>
#include <climits>

CWatchedFolder::CWatchedFolder(QString name, std::optional<Values> recorded)
    : m_name(std::move(name)), m_recorded(recorded) {}

CWatchedFolder::Change CWatchedFolder::Take(const FolderStatus& status) {
    m_nArrived = 0;
    if (status.missing) {
        Acknowledge();
        // Only the first of several missing readings in a row is reported. The base stays, so a
        // folder that returns with the same UIDVALIDITY is compared with what it held before.
        if (std::exchange(m_bMissing, true))
            return Change::None;
        if (!m_known)
            m_bWasMissing = true;
        return Change::Missing;
    }
    const bool cameBack = std::exchange(m_bMissing, false) || std::exchange(m_bWasMissing, false);
    // Values the status leaves out keep what was last known.
    Values told = m_known.value_or(Values{});
    if (status.uidValidity)
        told.validity = *status.uidValidity;
    if (status.messages)
        told.messages = *status.messages;
    if (status.unseen)
        told.unseen = *status.unseen;
    // The next UID says something only together with the unseen count.
    const bool full = status.uidNext && status.unseen;
    if (full)
        told.next = *status.uidNext;
    m_known = told;

    std::optional<Values> base = m_base;
    if (cameBack && (!base || base->validity != told.validity))
        base = Values{told.validity, 1, 0, 0}; // another folder: all of it came since
    else if (!base && m_recorded && m_recorded->validity == told.validity)
        base = m_recorded;
    if (!base || base->validity != told.validity) {
        // What is there when first told of, or after a new UIDVALIDITY, is not new.
        Acknowledge();
        m_base = full ? std::optional(told) : std::nullopt;
        return Change::None;
    }
    if (!full) {
        // Read elsewhere: fewer unseen to compare with. More unseen wait for the UIDs.
        if (status.unseen)
            base->unseen = qMin(base->unseen, told.unseen);
        m_base = base;
        m_nNew = int(qMin<qint64>(m_nNew, told.unseen));
        return Change::None;
    }
    // Both must grow: a higher next UID alone may be mail already read, more unseen alone old mail
    // marked unread. From next 100, unseen 2 to next 103, unseen 4, two arrived, yet UIDs 100 to
    // 102 are all noted.
    if (told.next > base->next && told.unseen > base->unseen) {
        m_nArrived = int(qMin<quint32>(told.unseen - base->unseen, told.next - base->next));
        AddPendingUids(told.validity, base->next, told.next);
    }
    m_base = told;
    m_nNew = int(qMin<qint64>(qint64(m_nNew) + m_nArrived, told.unseen));
    return m_nArrived > 0 ? Change::NewMail : Change::None;
}

void CWatchedFolder::Acknowledge() {
    m_nNew = 0;
    m_pendingUids = {};
}

void CWatchedFolder::AddPendingUids(quint32 validity, quint32 from, quint32 to) {
    m_pendingUids.uidValidity = validity;
    QList<quint32>& uids = m_pendingUids.uids;
    // Only the newest: a server whose next UID leaps must not make the list huge.
    from = std::max({from, 1u, to - std::min(to, MaxPendingUids)});
    // The oldest UIDs make room, so old and new together stay within MaxPendingUids.
    const qsizetype keep = qMin<qsizetype>(uids.size(), MaxPendingUids - (to - from));
    uids.remove(0, uids.size() - keep);
    for (quint32 uid = from; uid < to; ++uid)
        uids.append(uid);
}

int CWatchedFolder::Unseen() const {
    return m_known && !m_bMissing ? int(qMin<quint32>(m_known->unseen, INT_MAX)) : 0;
}

int CWatchedFolder::Messages() const {
    return m_known && !m_bMissing ? int(qMin<quint32>(m_known->messages, INT_MAX)) : 0;
}

std::optional<CWatchedFolder::Values> CWatchedFolder::ToRecord() const {
    // Until a base exists the loaded record is handed back, so saving early does not lose it.
    return m_base ? m_base : m_recorded;
}

QHash<QString, CWatchedFolder::Values> ReadFolderRecords(const QString& text) {
    QHash<QString, CWatchedFolder::Values> records;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() < 4)
            continue;
        bool ok[3] = {};
        const CWatchedFolder::Values values{fields[0].toUInt(&ok[0]), fields[1].toUInt(&ok[1]),
                                            fields[2].toUInt(&ok[2]), 0};
        // The name comes last because it may hold spaces: "7 120 3 My Folder" gives validity 7,
        // next 120, unseen 3.
        const QString name = line.section(QLatin1Char(' '), 3);
        if (ok[0] && ok[1] && ok[2] && values.validity != 0 && !name.isEmpty())
            records.insert(name, values);
    }
    return records;
}

QString FolderRecords(const QList<std::pair<QString, CWatchedFolder::Values>>& records) {
    QStringList lines;
    for (const auto& [name, values] : records) {
        // The name is filled in last, so a "%1" inside it is not taken for a placeholder.
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(values.validity)
                     .arg(values.next)
                     .arg(values.unseen)
                     .arg(name);
    }
    return lines.join(QLatin1Char('\n'));
}
