/*
 * Keeps message numbers as gaps in a treap, so that changing one gap shifts every member above it.
 * A number above all the others goes to m_tail; inserting lower down, Remove and Truncate first
 * call FlushTail, because Split sees only the tree. Add and Remove then split the tree at a
 * number, adjust the first gap of the upper part and join the halves again. Nodes refer to each
 * other by index into m_nodes, and indices given back in m_free are reused before the vector
 * grows.
 */
#include "imap/MessageNumberSet.h"

#include <algorithm>

int MessageNumberSet::Add(unsigned n) {
    // With an empty tail, Sum(m_root) is the tree's largest member, so one comparison tells
    // whether n is the new highest; an empty tree takes any n, including 0.
    const bool last = m_tail.empty() ? m_root < 0 || n > Sum(m_root) : n > m_tail.back();
    m_length = qMax(m_length, qsizetype(n) + 1);
    if (last) {
        m_tail.push_back(n);
        return 2;
    }
    if (Contains(n))
        return 1;
    FlushTail();
    int below = -1;
    int rest = -1;
    Split(m_root, n, 0, below, rest);
    // With members 2 and 7, adding 5 gives a gap of 5 - 2 = 3, and the gap of 7 shrinks from 5 to
    // 2.
    const quint64 gap = n - Sum(below);
    // The first member above n now counts from n.
    rest = AddToFirstGap(rest, -qint64(gap));
    m_root = Join(Join(below, NewNode(gap)), rest);
    return 2;
}

int MessageNumberSet::Remove(unsigned n) {
    // Every member is below m_length, so from there on nothing can be removed or renumbered.
    if (qsizetype(n) >= m_length)
        return 3;
    FlushTail();
    --m_length;
    int below = -1;
    int rest = -1;
    Split(m_root, n, 0, below, rest);
    // For members 2, 5, 7 and n = 5, 2 + 3 = 5 shows that n is a member. It is dropped, its gap
    // raises the next one to 2 + 3 = 5, and the step down by one leaves 4: the members are now 2
    // and 6.
    if (rest >= 0 && Sum(below) + FirstGap(rest) == n) {
        quint64 gap = 0;
        rest = DropFirst(rest, gap);
        rest = AddToFirstGap(rest, qint64(gap));
    }
    // Every member above n moves down by one.
    rest = AddToFirstGap(rest, -1);
    m_root = Join(below, rest);
    return 3;
}

int MessageNumberSet::CountMembers() const {
    return (m_root < 0 ? 0 : m_nodes[size_t(m_root)].size) + int(m_tail.size());
}

int MessageNumberSet::Merge(const MessageNumberSet& other) {
    // Members() builds its own list, so Add can change this set even when other is the same
    // object.
    for (unsigned n : other.Members())
        Add(n);
    return int(other.m_length);
}

bool MessageNumberSet::IsEqual(const MessageNumberSet& other) const {
    return m_length == other.m_length && CountMembers() == other.CountMembers() &&
           Members() == other.Members();
}

void MessageNumberSet::RemoveAll() {
    m_nodes.clear();
    m_free.clear();
    m_tail.clear();
    m_root = -1;
    m_length = 0;
}

void MessageNumberSet::Truncate(qsizetype length) {
    if (length >= m_length)
        return;
    FlushTail();
    int below = -1;
    int rest = -1;
    Split(m_root, quint64(qMax<qsizetype>(length, 0)), 0, below, rest);
    Free(rest);
    m_root = below;
    m_length = qMax<qsizetype>(length, 0);
}

bool MessageNumberSet::Contains(qsizetype n) const {
    if (n < 0)
        return false;
    // Tail members are above all of the tree's, so a number from the tail's first on cannot be in
    // the tree.
    if (!m_tail.empty() && quint64(n) >= m_tail.front())
        return std::binary_search(m_tail.begin(), m_tail.end(), quint64(n));
    quint64 before = 0;
    int t = m_root;
    while (t >= 0) {
        const Node& node = m_nodes[size_t(t)];
        const quint64 value = before + Sum(node.left) + node.gap;
        if (value == quint64(n))
            return true;
        if (quint64(n) < value) {
            t = node.left;
        } else {
            before = value;
            t = node.right;
        }
    }
    return false;
}

QList<unsigned> MessageNumberSet::Members() const {
    QList<unsigned> members;
    members.reserve(CountMembers());
    Collect(m_root, 0, members);
    members.append(QList<unsigned>(m_tail.begin(), m_tail.end()));
    return members;
}

void MessageNumberSet::FlushTail() {
    if (m_tail.empty())
        return;
    // The tail in ascending order makes a treap in one pass: each node goes on the right spine,
    // taking the nodes of lower priority it passes as its left subtree.
    std::vector<int> spine;
    // The first tail gap counts from the tree's largest member, which lets the final Join link
    // both trees without adjusting a gap.
    quint64 previous = Sum(m_root);
    for (unsigned value : m_tail) {
        const int t = NewNode(value - previous);
        previous = value;
        int left = -1;
        while (!spine.empty() &&
               m_nodes[size_t(spine.back())].priority < m_nodes[size_t(t)].priority) {
            // A popped node gets no further children, so its totals can be fixed now, lower nodes
            // first. With priorities 5, 3, 9 the third node pops 3, then 5, and takes 5 as its
            // left child.
            left = spine.back();
            spine.pop_back();
            Update(left);
        }
        m_nodes[size_t(t)].left = left;
        if (!spine.empty())
            m_nodes[size_t(spine.back())].right = t;
        spine.push_back(t);
    }
    // Update reads the children's totals, so the remaining spine is done from the bottom up.
    for (auto t = spine.rbegin(); t != spine.rend(); ++t)
        Update(*t);
    m_tail.clear();
    m_root = Join(m_root, spine.front());
}

// Reuses a freed index if there is one. Otherwise push_back may move the nodes, so a Node
// reference must not be held across this call.
int MessageNumberSet::NewNode(quint64 gap) {
    // xorshift32: priorities need only look random to keep the tree balanced.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    Node node;
    node.gap = node.sum = gap;
    node.priority = m_seed;
    if (m_free.empty()) {
        m_nodes.push_back(node);
        return int(m_nodes.size() - 1);
    }
    const int t = m_free.back();
    m_free.pop_back();
    m_nodes[size_t(t)] = node;
    return t;
}

void MessageNumberSet::Update(int t) {
    Node& node = m_nodes[size_t(t)];
    node.sum = Sum(node.left) + node.gap + Sum(node.right);
    node.size = 1 + (node.left < 0 ? 0 : m_nodes[size_t(node.left)].size) +
                (node.right < 0 ? 0 : m_nodes[size_t(node.right)].size);
}

// The members of a must all precede those of b, and b's first gap must count from a's last member.
// The root of higher priority stays on top, which keeps the heap order.
int MessageNumberSet::Join(int a, int b) {
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    if (m_nodes[size_t(a)].priority > m_nodes[size_t(b)].priority) {
        const int right = Join(m_nodes[size_t(a)].right, b);
        m_nodes[size_t(a)].right = right;
        Update(a);
        return a;
    }
    const int left = Join(a, m_nodes[size_t(b)].left);
    m_nodes[size_t(b)].left = left;
    Update(b);
    return b;
}

// Relinks nodes and leaves the gaps alone, so the first gap of rest still counts from the last
// member of below. The base `before` changes only on a step to the right, where it becomes the
// value of the node just passed.
void MessageNumberSet::Split(int t, quint64 n, quint64 before, int& below, int& rest) {
    if (t < 0) {
        below = rest = -1;
        return;
    }
    Node& node = m_nodes[size_t(t)];
    const quint64 value = before + Sum(node.left) + node.gap;
    if (value < n) {
        int right = -1;
        Split(node.right, n, value, right, rest);
        m_nodes[size_t(t)].right = right;
        below = t;
    } else {
        int left = -1;
        Split(node.left, n, before, below, left);
        m_nodes[size_t(t)].left = left;
        rest = t;
    }
    Update(t);
}

quint64 MessageNumberSet::FirstGap(int t) const {
    while (m_nodes[size_t(t)].left >= 0)
        t = m_nodes[size_t(t)].left;
    return m_nodes[size_t(t)].gap;
}

// Moves the whole subtree by delta, since its later members count from the first; the sums are
// refreshed on the way back up.
int MessageNumberSet::AddToFirstGap(int t, qint64 delta) {
    if (t < 0)
        return t;
    Node& node = m_nodes[size_t(t)];
    if (node.left < 0)
        node.gap = quint64(qint64(node.gap) + delta);
    else
        AddToFirstGap(node.left, delta);
    Update(t);
    return t;
}

// The subtree must not be empty. Its first node has no left child, so the right subtree takes its
// place.
int MessageNumberSet::DropFirst(int t, quint64& gap) {
    Node& node = m_nodes[size_t(t)];
    if (node.left < 0) {
        gap = node.gap;
        m_free.push_back(t);
        return node.right;
    }
    const int left = DropFirst(node.left, gap);
    m_nodes[size_t(t)].left = left;
    Update(t);
    return t;
}

void MessageNumberSet::Free(int t) {
    std::vector<int> pending;
    if (t >= 0)
        pending.push_back(t);
    while (!pending.empty()) {
        // A freed node keeps its links until NewNode reuses the index, so its children can still
        // be read after the push.
        const Node& node = m_nodes[size_t(pending.back())];
        m_free.push_back(pending.back());
        pending.pop_back();
        for (int child : {node.left, node.right}) {
            if (child >= 0)
                pending.push_back(child);
        }
    }
}

void MessageNumberSet::Collect(int t, quint64 before, QList<unsigned>& members) const {
    // An explicit stack: a degenerate tree must not exhaust the call stack.
    struct Frame {
        int node;
        quint64 before;
    };
    std::vector<Frame> stack;
    for (;;) {
        while (t >= 0) {
            stack.push_back({t, before});
            t = m_nodes[size_t(t)].left;
        }
        if (stack.empty())
            return;
        const Frame frame = stack.back();
        stack.pop_back();
        const Node& node = m_nodes[size_t(frame.node)];
        // A left subtree starts from the same base as its parent, a right one from the parent's
        // own value.
        const quint64 value = frame.before + Sum(node.left) + node.gap;
        members.append(unsigned(value));
        t = node.right;
        before = value;
    }
}
