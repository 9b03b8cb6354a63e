// New mail in a folder watched by STATUS alone: what counts as arriving, what does not, and
// what a record of an earlier run, a new UIDVALIDITY or a folder that goes missing change.
#include "engine/WatchedFolder.h"

#include <QTest>

namespace {

// "v9 n3 u1 m3": UIDVALIDITY 9, UIDNEXT 3, unseen 1, messages 3 (each optional); "missing".
FolderStatus Status(const QString& step) {
    // Items a step leaves out stay unset, so "u1" plays a status that tells the unseen count and
    // nothing else.
    FolderStatus status;
    status.name = QStringLiteral("Lists");
    // Has to come before the loop, which would read the leading m of "missing" as a message count.
    if (step == QLatin1String("missing")) {
        status.missing = true;
        return status;
    }
    // "v9 n3" splits into "v9" and "n3" and sets 9 and 3. A step must not be empty or hold two
    // spaces in a row, as item[0] needs a character.
    for (const QString& item : step.split(QLatin1Char(' '))) {
        const quint32 value = item.mid(1).toUInt();
        switch (item[0].toLatin1()) {
        case 'v':
            status.uidValidity = value;
            break;
        case 'n':
            status.uidNext = value;
            break;
        case 'u':
            status.unseen = value;
            break;
        case 'm':
            status.messages = value;
            break;
        }
    }
    return status;
}

// "new 1/2": mail arrived, 1 message of it, 2 new in all; "none 0", "missing 0".
QString Outcome(CWatchedFolder::Change change, const CWatchedFolder& folder) {
    const char* word = change == CWatchedFolder::Change::NewMail   ? "new"
                       : change == CWatchedFolder::Change::Missing ? "missing"
                                                                   : "none";
    QString text = QLatin1String(word);
    // Arrived() is put in for new mail alone; the other outcomes show just the running NewCount().
    if (change == CWatchedFolder::Change::NewMail)
        text += QStringLiteral(" %1/").arg(folder.Arrived());
    else
        text += QLatin1Char(' ');
    return text + QString::number(folder.NewCount());
}

} // namespace

// The table test plays short status scripts and compares the outcome after each step; the other
// two look at the pending UIDs and at the counts and stored records directly.
class TestWatchedFolder : public QObject {
    Q_OBJECT
private slots:
    void arrivals_data() {
        QTest::addColumn<QString>("recorded");  // "v9 n3 u1", or empty
        QTest::addColumn<QStringList>("steps"); // statuses, "ack" acknowledges
        QTest::addColumn<QStringList>("outcomes");

        // UIDNEXT goes from 3 to 4 and unseen from 1 to 2, so one arrived. The same status again
        // brings nothing, while the count stays at 1 until acknowledged.
        QTest::newRow("what is there first is not new; then one arrives")
            << QString() << QStringList{"v9 n3 u1 m2", "v9 n4 u2 m3", "v9 n4 u2 m3"}
            << QStringList{"none 0", "new 1/1", "none 1"};
        QTest::newRow("a message moved in already read is no arrival")
            << QString() << QStringList{"v9 n3 u1", "v9 n4 u1"} << QStringList{"none 0", "none 0"};
        // UIDs 3, 4 and 5 were given out, but unseen rose by 2 only: the smaller number counts.
        QTest::newRow("three came, two of them unseen")
            << QString() << QStringList{"v9 n3 u0", "v9 n6 u2"} << QStringList{"none 0", "new 2/2"};
        // The other way round: unseen rose by 3, yet only UID 3 is new, so the other two are old
        // messages marked unread again.
        QTest::newRow("no more arrive than UIDs came")
            << QString() << QStringList{"v9 n3 u0", "v9 n4 u3"} << QStringList{"none 0", "new 1/1"};
        // "u1" alone lowers the new count from 2 to 1, as one was read elsewhere; "ack" clears the
        // rest. The last status is measured from n5 u1, hence 1/1.
        QTest::newRow("read elsewhere, acknowledged, then more")
            << QString() << QStringList{"v9 n3 u0", "v9 n5 u2", "u1", "ack", "v9 n5 u1", "v9 n6 u2"}
            << QStringList{"none 0", "new 2/2", "none 1", "none 0", "none 0", "new 1/1"};
        // Notifications may tell a flag change alone, or a new UID without the unseen count.
        QTest::newRow("partial news")
            << QString() << QStringList{"v9 n3 u0", "n4 m3", "u1", "v9 n4 u1 m3"}
            << QStringList{"none 0", "none 0", "none 0", "new 1/1"};
        QTest::newRow("recorded: what came while away is new")
            << "v9 n3 u1" << QStringList{"v9 n5 u3"} << QStringList{"new 2/2"};
        QTest::newRow("recorded under another UIDVALIDITY")
            << "v8 n3 u1" << QStringList{"v9 n5 u3"} << QStringList{"none 0"};
        // The change to v10 also drops the one message still counted as new; v10 n9 u5 is the
        // start from which the next status finds one.
        QTest::newRow("a new UIDVALIDITY announces nothing")
            << QString() << QStringList{"v9 n3 u1", "v9 n4 u2", "v10 n9 u5", "v10 n10 u6"}
            << QStringList{"none 0", "new 1/1", "none 0", "new 1/1"};
        // Unlike a plain change of UIDVALIDITY, which announces nothing, one that follows
        // "missing" counts the unseen mail as new.
        QTest::newRow("missing is told once; back as another folder, all unseen in it are new")
            << QString() << QStringList{"v9 n3 u1", "missing", "missing", "v10 n3 u1"}
            << QStringList{"none 0", "missing 0", "none 0", "new 1/1"};
        // The values from before the gap still hold under the same UIDVALIDITY: n3 u1 to n4 u2 is
        // one message.
        QTest::newRow("back as the same folder: only what came since")
            << QString() << QStringList{"v9 n3 u1", "missing", "v9 n4 u2"}
            << QStringList{"none 0", "missing 0", "new 1/1"};
        QTest::newRow("missing from the start, then made")
            << "v9 n3 u1" << QStringList{"missing", "v10 n2 u1"}
            << QStringList{"missing 0", "new 1/1"};
    }
    void arrivals() {
        QFETCH(QString, recorded);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, outcomes);
        std::optional<CWatchedFolder::Values> values;
        if (!recorded.isEmpty()) {
            const FolderStatus r = Status(recorded);
            // The dereferences need v, n and u in each recorded text. A record holds no message
            // count, so 0 stands in for it.
            values = CWatchedFolder::Values{*r.uidValidity, *r.uidNext, *r.unseen, 0};
        }
        CWatchedFolder folder(QStringLiteral("Lists"), values);
        QStringList seen;
        for (const QString& step : steps) {
            // An acknowledgement is no status, but adds an entry all the same, so that outcomes
            // line up with steps one to one.
            if (step == QLatin1String("ack")) {
                folder.Acknowledge();
                seen << QStringLiteral("none %1").arg(folder.NewCount());
                continue;
            }
            // The folder is passed by reference, so Outcome reads its counts after Take has
            // changed them.
            seen << Outcome(folder.Take(Status(step)), folder);
        }
        QCOMPARE(seen, outcomes);
    }

    // The UIDs of the mail that arrived, since it was last acknowledged, are what its
    // announcement offers to mark: the newest only where the next UID leaps far, never UID 0.
    void pendingUids() {
        CWatchedFolder folder(QStringLiteral("Lists"), std::nullopt);
        folder.Take(Status("v9 n3 u0"));
        // UIDNEXT from 3 to 5 means that UIDs 3 and 4 were given out.
        folder.Take(Status("v9 n5 u2"));
        QCOMPARE(folder.PendingUids(), (MessageUids{9, {3, 4}}));
        // One was read elsewhere, but a count does not tell which, so both UIDs stay pending and
        // UID 5 joins them.
        folder.Take(Status("u1"));
        folder.Take(Status("v9 n6 u2"));
        QCOMPARE(folder.PendingUids(), (MessageUids{9, {3, 4, 5}}));
        folder.Acknowledge();
        QCOMPARE(folder.PendingUids(), MessageUids());
        folder.Take(Status("v9 n7 u3"));
        // Pending UIDs mean nothing under another UIDVALIDITY, so the one that v9 n7 added is
        // dropped.
        folder.Take(Status("v10 n7 u3"));
        QCOMPARE(folder.PendingUids(), MessageUids());

        // The leap from 7 to 4000000000 would list billions of UIDs. The list keeps the last
        // MaxPendingUids of them, ending at UIDNEXT - 1.
        folder.Take(Status("v10 n4000000000 u4"));
        const QList<quint32>& uids = folder.PendingUids().uids;
        QCOMPARE(uids.size(), qsizetype(CWatchedFolder::MaxPendingUids));
        QCOMPARE(uids.first(), 4000000000u - CWatchedFolder::MaxPendingUids);
        QCOMPARE(uids.last(), 3999999999u);

        // With a recorded UIDNEXT of 0 the range would begin at 0, which is no valid UID; it
        // begins at 1.
        CWatchedFolder recordedAtZero(QStringLiteral("Lists"), CWatchedFolder::Values{9, 0, 0, 0});
        recordedAtZero.Take(Status("v9 n3 u2"));
        QCOMPARE(recordedAtZero.PendingUids(), (MessageUids{9, {1, 2}}));
    }

    void countsAndRecords() {
        CWatchedFolder folder(QStringLiteral("Lists"), std::nullopt);
        // Before the first status there is nothing worth recording.
        QCOMPARE(folder.ToRecord(), std::nullopt);
        folder.Take(Status("v9 n4 u2 m3"));
        QCOMPARE(folder.Unseen(), 2);
        QCOMPARE(folder.Messages(), 3);
        folder.Take(Status("missing"));
        QCOMPARE(folder.Unseen() + folder.Messages(), 0);

        // The name stands last on its line, so it may hold spaces. The message count is not
        // written: the 3 of "Lists" is absent from the text.
        const QString text =
            FolderRecords({{"Lists", {9, 4, 2, 3}}, {"Mit Leer zeichen", {1, 2, 0, 0}}});
        QCOMPARE(text, QStringLiteral("9 4 2 Lists\n1 2 0 Mit Leer zeichen"));
        // The three added lines are dropped: a UIDVALIDITY that is no number, one that is 0, and a
        // line without a name.
        const auto read = ReadFolderRecords(text + "\nx 1 2 Bad\n0 1 1 NoValidity\n7 1 1");
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.value("Mit Leer zeichen"), (CWatchedFolder::Values{1, 2, 0, 0}));
        QCOMPARE(read.value("Lists").next, 4u);
    }
};

QTEST_GUILESS_MAIN(TestWatchedFolder)
#include "test_watched_folder.moc"
