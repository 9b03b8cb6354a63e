/*
 * Tests a set of message numbers that behaves as an array of 0 and 1 elements with a length of its
 * own. Fixed cases pin down how adding, removing, merging and comparing treat both members and
 * length, and a long random run checks the set against a plain list. Elements copies a set into
 * such a list, so that one comparison covers its length and its contents.
 */
#include "imap/MessageNumberSet.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QList<unsigned> Elements(const MessageNumberSet& set) {
    QList<unsigned> elements;
    for (qsizetype i = 0; i < set.GetSize(); ++i)
        elements.append(set.GetAt(i));
    return elements;
}

} // namespace

class TestMessageNumberSet : public QObject {
    Q_OBJECT
private slots:
    void addGrowsAndReportsWhetherNew() {
        MessageNumberSet set;
        // Adding 3 to an empty set makes four elements, 0 to 3. The result is 2 for a new member
        // and 1 for one already there.
        QCOMPARE(set.Add(3), 2);
        QCOMPARE(Elements(set), (QList<unsigned>{0, 0, 0, 1}));
        QCOMPARE(set.Add(3), 1);
        QCOMPARE(set.Add(1), 2);
        QCOMPARE(Elements(set), (QList<unsigned>{0, 1, 0, 1}));
        QCOMPARE(set.CountMembers(), 2);
    }

    void removeRenumbersLikeAnExpunge() {
        MessageNumberSet set;
        set.Add(3);
        set.Add(5);
        QCOMPARE(set.GetSize(), 6);
        // The element itself is taken out, so member 5 becomes 4 and the length drops from 6 to 5.
        QCOMPARE(set.Remove(3), 3);
        QCOMPARE(Elements(set), (QList<unsigned>{0, 0, 0, 0, 1}));
        QCOMPARE(set.Remove(17), 3);
        QCOMPARE(set.GetSize(), 5);
    }

    void mergeAddsMembersAndReturnsTheOtherLength() {
        MessageNumberSet acknowledged;
        acknowledged.Add(1);
        MessageNumberSet fresh;
        fresh.Add(2);
        fresh.Add(4);
        fresh.Remove(4); // length 4, member 2 only
        QCOMPARE(acknowledged.Merge(fresh), 4);
        // The set grows only as far as the highest member merged in, 2, which gives length 3
        // although the other set's length is 4.
        QCOMPARE(Elements(acknowledged), (QList<unsigned>{0, 1, 1}));
    }

    void isEqualCountsTheLength_data() {
        QTest::addColumn<QList<unsigned>>("added");
        QTest::addColumn<QList<unsigned>>("removed");
        QTest::addColumn<bool>("equalToMember2AtLength3");
        QTest::newRow("same members, same length")
            << QList<unsigned>{2} << QList<unsigned>{} << true;
        // Removing 4 cuts the length from 5 to 4 and leaves a zero at index 3: the members match,
        // the lengths do not.
        QTest::newRow("same member, length 4")
            << QList<unsigned>{2, 4} << QList<unsigned>{4} << false;
        QTest::newRow("other member, length 3")
            << QList<unsigned>{1, 3} << QList<unsigned>{3} << false;
        QTest::newRow("empty") << QList<unsigned>{} << QList<unsigned>{} << false;
    }
    void isEqualCountsTheLength() {
        QFETCH(QList<unsigned>, added);
        QFETCH(QList<unsigned>, removed);
        QFETCH(bool, equalToMember2AtLength3);
        MessageNumberSet reference;
        reference.Add(2);
        MessageNumberSet other;
        for (unsigned n : added)
            other.Add(n);
        for (unsigned n : removed)
            other.Remove(n);
        QCOMPARE(reference.IsEqual(other), equalToMember2AtLength3);
        QCOMPARE(other.IsEqual(reference), equalToMember2AtLength3);
        QVERIFY(MessageNumberSet().IsEqual(MessageNumberSet()));
    }

    // Against the plain array of elements it stands for, over many random steps, numbers large
    // and small, so that every path through the tree is taken.
    void behavesAsTheArrayOfElements() {
        // The fixed seed repeats the same steps in each run, so a failure can be reproduced.
        QRandomGenerator random(7);
        MessageNumberSet set;
        QList<unsigned> reference;
        for (int step = 0; step < 20'000; ++step) {
            const unsigned n = random.bounded(step % 3 == 0 ? 400u : 60u);
            switch (random.bounded(5)) {
            case 0:
            case 1: {
                // Worked out before the list changes. The range test comes first so that
                // reference[n] is not read past the end.
                const bool added = n >= unsigned(reference.size()) || reference[n] == 0;
                if (n >= unsigned(reference.size()))
                    reference.resize(qsizetype(n) + 1, 0);
                reference[n] = 1;
                QCOMPARE(set.Add(n), added ? 2 : 1);
                break;
            }
            case 2:
            case 3:
                // removeAt needs a valid index, while the set is also given numbers past its end
                // and must then stay as it is.
                if (n < unsigned(reference.size()))
                    reference.removeAt(n);
                set.Remove(n);
                break;
            case 4:
                // Truncating never lengthens: an n above the current size changes nothing.
                reference.resize(qMin<qsizetype>(reference.size(), n));
                set.Truncate(n);
                break;
            }
            QCOMPARE(set.GetSize(), reference.size());
            QCOMPARE(set.CountMembers(), int(reference.count(1u)));
            if (step % 500 == 0)
                QCOMPARE(Elements(set), reference);
        }
        QCOMPARE(Elements(set), reference);
    }
};

QTEST_APPLESS_MAIN(TestMessageNumberSet)
#include "test_message_number_set.moc"
