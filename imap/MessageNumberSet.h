#pragma once

#include <QList>

// A set of message sequence numbers: element n is 1 when message n is a member.
// Its length is how far it has been grown and says nothing about the mailbox.
class MessageNumberSet {
public:
    int Add(unsigned n);    // 2 when added, 1 when already a member
    int Remove(unsigned n); // removes element n, renumbering the ones above; always 3
    int CountMembers() const;
    int Merge(const MessageNumberSet& other); // adds other's members; returns other's length
    bool IsEqual(const MessageNumberSet& other) const; // same length and same elements
    void RemoveAll() { m_elements.clear(); }
    qsizetype GetSize() const { return m_elements.size(); }
    unsigned GetAt(qsizetype i) const { return m_elements.at(i); }

private:
    QList<quint8> m_elements;
};
