/*
 * Keeps a name, three counts and two flags as independent values: no setter checks its argument or
 * changes another field, so callers keep them consistent.
 */
#pragma once

#include <QString>

// What the last check of one slot found, as the main window shows it.
class CMailboxStatus {
public:
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetName() const { return m_strName; }
    void SetDeleted(int n) { m_nDeleted = n; }
    int GetDeleted() const { return m_nDeleted; }
    void SetUnread(int n) { m_nUnread = n; }
    int GetUnread() const { return m_nUnread; }
    void SetTotal(int n) { m_nTotal = n; }
    int GetTotal() const { return m_nTotal; }
    void SetLoggedIn(bool loggedIn) { m_bLoggedIn = loggedIn; }
    // True alone does not prove a live connection; CMailboxSlot::IsLoggedIn also requires its own
    // connected flag.
    bool IsLoggedIn() const { return m_bLoggedIn; }
    void SetNewMail(bool newMail) { m_bNewMail = newMail; }
    bool HasNewMail() const { return m_bNewMail; }

private:
    QString m_strName;
    // The counts start at zero, so an empty mailbox and one not yet counted look alike.
    int m_nDeleted = 0;
    int m_nUnread = 0;
    int m_nTotal = 0;
    bool m_bLoggedIn = false;
    bool m_bNewMail = false;
};
