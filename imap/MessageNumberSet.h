#pragma once

#include <QList>

#include <vector>

// A set of message sequence numbers: element n is 1 when message n is a member.
// Its length is how far it has been grown and says nothing about the mailbox.
//
// The members are kept in a balanced tree (a treap) of the gaps between neighbours, so that
// adding, finding and removing with renumbering (as an expunge renumbers the messages above
// it) each cost O(log members), however large the numbers are. Numbers added in ascending order,
// as searches report them, wait in a list and join the tree in one go when it is next changed.
class MessageNumberSet {
public:
    int Add(unsigned n);    // 2 when added, 1 when already a member
    int Remove(unsigned n); // removes element n, renumbering the ones above; always 3
    int CountMembers() const;
    int Merge(const MessageNumberSet& other); // adds other's members; returns other's length
    bool IsEqual(const MessageNumberSet& other) const; // same length and same elements
    void RemoveAll();
    // Shortens the set to `length`, dropping the members from there on.
    void Truncate(qsizetype length);
    qsizetype GetSize() const { return m_length; }
    unsigned GetAt(qsizetype i) const { return Contains(i) ? 1 : 0; }
    bool Contains(qsizetype n) const;
    QList<unsigned> Members() const; // in ascending order

private:
    struct Node {
        quint64 gap;     // this member less the one before it (less 0 for the first)
        quint64 sum = 0; // gaps of the subtree: its last member, counted from before its first
        int size = 1;
        quint32 priority;
        int left = -1;
        int right = -1;
    };

    void FlushTail(); // builds the tail into the tree
    int NewNode(quint64 gap);
    void Update(int t);
    int Join(int a, int b);
    // Splits `t` into the members below `n` and the rest; `before` is what precedes `t`.
    void Split(int t, quint64 n, quint64 before, int& below, int& rest);
    quint64 FirstGap(int t) const;
    int AddToFirstGap(int t, qint64 delta);
    int DropFirst(int t, quint64& gap);
    quint64 Sum(int t) const { return t < 0 ? 0 : m_nodes[size_t(t)].sum; }
    void Free(int t); // gives the nodes of a subtree back
    void Collect(int t, quint64 before, QList<unsigned>& members) const;

    std::vector<Node> m_nodes;
    std::vector<int> m_free;
    int m_root = -1;
    std::vector<unsigned> m_tail; // members above all of the tree's, ascending, not yet in it
    qsizetype m_length = 0;
    quint32 m_seed = 2463534242u;
};
