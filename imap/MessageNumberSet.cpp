#include "imap/MessageNumberSet.h"

int MessageNumberSet::Add(unsigned n) {
    if (n >= m_elements.size())
        m_elements.resize(qsizetype(n) + 1, 0);
    else if (m_elements[n] == 1)
        return 1;
    m_elements[n] = 1;
    return 2;
}

int MessageNumberSet::Remove(unsigned n) {
    if (n < m_elements.size())
        m_elements.removeAt(n);
    return 3;
}

int MessageNumberSet::CountMembers() const {
    return int(m_elements.count(quint8(1)));
}

int MessageNumberSet::Merge(const MessageNumberSet& other) {
    for (qsizetype i = 0; i < other.m_elements.size(); ++i) {
        if (other.m_elements[i] == 1)
            Add(unsigned(i));
    }
    return int(other.m_elements.size());
}

bool MessageNumberSet::IsEqual(const MessageNumberSet& other) const {
    return m_elements == other.m_elements;
}
