// The mailbox table without a window against a private Dovecot over STARTTLS: a poll cycle
// across three configurations with one announcement of what arrived, the counter resets, every
// configuration connecting anew after a wake, and marking announced mail read.
#include "TableFixture.h"
#include "imap/ImapSession.h"
#include "tests/support/DovecotFixture.h"

namespace {
// Each test has mailboxes of its own: "poll-1", "poll-2", "poll-3", "reset-1", ...
const QStringList Tests = {"poll", "reset", "wake", "mark", "idle"};
QString User(const QString& test, int slot) {
    return test + QLatin1Char('-') + QString::number(slot + 1);
}
} // namespace

class TestMailboxTableDovecot : public QObject {
    Q_OBJECT

    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<TableFixture> f;

    QString m_test; // whose mailboxes the test uses

    bool Deliver(int slot, const QString& subject) {
        return m_dovecot->Deliver(User(m_test, slot), DovecotFixture::Message(subject));
    }
    CMailboxTable::MarkAsReadOutcome MarkAsRead(const CAnnouncedMessages& announced) {
        return QCoro::waitFor(f->table.MarkAsRead(announced)).outcome;
    }

    // The three configurations of the test, each with a mailbox of its own, polled once with
    // nothing new.
    void StartThree(const QString& test) {
        m_test = test;
        for (int i = 0; i < 3; ++i) {
            f->AddConfig(User(test, i), m_dovecot->ImapPort(), User(test, i),
                         QStringLiteral("secret"), 2);
        }
        f->Start();
        QVERIFY(f->Poll());
        QCOMPARE(f->table.ConfigCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f->table.Config(i).Name(), User(test, i));
            QVERIFY(f->table.Slot(i).IsLoggedIn());
        }
        QVERIFY(f->user.announcements.isEmpty());
        // What is delivered from now on is new, also to a connection made anew.
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE(f->store.GetProfileString(f->table.Config(i).Section, "UidNext"), "1");
    }

private slots:
    void initTestCase() {
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        QList<DovecotFixture::User> users;
        for (const QString& test : Tests) {
            for (int i = 0; i < 3; ++i)
                users.append({User(test, i), QStringLiteral("secret")});
        }
        users.append({QStringLiteral("folders"), QStringLiteral("secret")});
        users.append({QStringLiteral("markfolders"), QStringLiteral("secret")});
        m_dovecot = std::make_unique<DovecotFixture>(users);
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void init() { f = std::make_unique<TableFixture>(); }
    void cleanup() { f.reset(); }
    void cleanupTestCase() { m_dovecot.reset(); }

    // Mail in the first and third mailboxes: one poll connects, logs in and checks all three,
    // and one announcement names both arrivals in slot order with their newest messages; the
    // UID values of all three go to the store in one write.
    void pollAcrossThreeAnnouncesOnce() {
        StartThree("poll");
        QVERIFY(Deliver(0, "to the first"));
        QVERIFY(Deliver(2, "to the third"));
        QVERIFY(Deliver(2, "again to the third"));
        QSignalSpy checked(&f->table, &CMailboxTable::mailboxChecked);
        const quint64 before = f->store.Version();
        QVERIFY(f->Poll());

        QCOMPARE(f->user.AnnouncedSlots(), QStringList{"0 2"});
        const CNewMailAnnouncement& announcement = f->user.announcements.first();
        QCOMPARE(announcement.arrivals[0].config.Name(), QStringLiteral("poll-1"));
        QCOMPARE(announcement.arrivals[0].unread, 1);
        QCOMPARE(announcement.arrivals[1].unread, 2);
        QCOMPARE(announcement.arrivals[1].newest.first().subject,
                 QStringLiteral("again to the third"));
        QCOMPARE(checked.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(checked.at(i).first().toInt(), i);
        QVERIFY(f->table.Status(0).HasNewMail() && !f->table.Status(1).HasNewMail());
        QCOMPARE(f->table.NewestPendingMail()->message->subject,
                 QStringLiteral("again to the third"));
        QTRY_COMPARE(f->store.Version(), before + 1);
        QCOMPARE(f->store.GetProfileString(f->table.Config(2).Section, QStringLiteral("UidNext")),
                 QStringLiteral("3"));

        // Nothing new: no announcement, the mail stays pending.
        QVERIFY(f->Poll());
        QCOMPARE(f->user.announcements.size(), 1);
        QVERIFY(f->table.AnyNewMail());
    }

    // Reset Current Counter acknowledges one configuration's mail, Reset All Counters every
    // one; the counts stay, and the same messages are not announced again.
    void resetsAcknowledge() {
        StartThree("reset");
        QVERIFY(Deliver(0, "one"));
        QVERIFY(Deliver(1, "two"));
        QVERIFY(f->Poll());
        QSignalSpy acknowledged(&f->table, &CMailboxTable::newMailAcknowledged);

        QVERIFY(!f->table.ResetCounter(QStringLiteral("Reset-1")));
        QVERIFY(f->table.ResetCounter(QStringLiteral("reset-1")));
        QVERIFY(!f->table.Status(0).HasNewMail());
        QVERIFY(f->table.Status(1).HasNewMail());
        QVERIFY(f->table.AnyNewMail());
        QCOMPARE(f->table.NewestPendingMail()->message->subject, QStringLiteral("two"));
        f->table.ResetAllCounters();
        QVERIFY(!f->table.AnyNewMail());
        QCOMPARE(acknowledged.size(), 4);
        QCOMPARE(f->table.Status(1).GetUnread(), 1);

        QVERIFY(f->Poll());
        QCOMPARE(f->user.announcements.size(), 1);
        QVERIFY(!f->table.AnyNewMail());
        QVERIFY(Deliver(1, "three"));
        QVERIFY(f->Poll());
        QCOMPARE(f->user.AnnouncedSlots(), (QStringList{"0 1", "1"}));
    }

    // After a wake every configuration drops its connection, connects anew and is checked,
    // without a poll and without a word to the user; mail that came meanwhile is announced.
    void wakeReconnectsEverySlot() {
        StartThree("wake");
        std::array<const CImapSession*, 3> before{};
        for (int i = 0; i < 3; ++i)
            before[i] = f->table.Slot(i).Session();
        QVERIFY(Deliver(1, "while asleep"));
        QSignalSpy checked(&f->table, &CMailboxTable::mailboxChecked);
        QSignalSpy polls(&f->table, &CMailboxTable::pollFinished);
        f->system.Resume();
        QTRY_COMPARE(checked.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(f->table.Slot(i).IsLoggedIn());
            QVERIFY(f->table.Slot(i).Session() != before[i]);
        }
        QCOMPARE(polls.size(), 0);
        QVERIFY(f->user.asked.isEmpty());
        QTRY_COMPARE(f->user.AnnouncedSlots(), QStringList{"1"});
    }

    // One configuration of three folders on one connection, which NOTIFY serves: mail into the
    // INBOX or a further folder is announced while the connection waits in IDLE, once each and
    // with its folder. Dovecot's NOTIFY leaves out names outside ASCII, which each poll asks
    // by STATUS. A folder deleted is told once; made again, its mail is announced.
    void foldersOnOneConnection() {
        const QString user = QStringLiteral("folders");
        for (const QString& folder : {QStringLiteral("Lists"), QStringLiteral("Projekte.Ärger")})
            QVERIFY(m_dovecot->Doveadm({"mailbox", "create", "-u", user, folder}));
        f->AddConfig(user, m_dovecot->ImapPort(), user, QStringLiteral("secret"), 2, 1);
        const QString section = CSettingsStore::ConfigurationsPrefix + user;
        QVERIFY(f->store.WriteProfileString(section, "MoreMailBoxNames", "Lists\nProjekte.Ärger"));
        f->Start();
        QVERIFY(f->Poll());
        QVERIFY(f->user.announcements.isEmpty());
        QVERIFY(f->table.Slot(0).Session()->NotifiesFolders());
        QTRY_VERIFY(f->table.Slot(0).IsIdling());

        const auto deliver = [&](const QString& folder, const QString& subject) {
            return m_dovecot->Deliver(user, DovecotFixture::Message(subject), folder);
        };
        QVERIFY(deliver("Lists", "to the list"));
        QTRY_COMPARE(f->user.ArrivalPlaces(), QStringList{"Lists 1"});
        QVERIFY(deliver("INBOX", "to the inbox"));
        QTRY_COMPARE(f->user.ArrivalPlaces().size(), 2);
        QCOMPARE(f->user.ArrivalPlaces().last(), QStringLiteral("INBOX+"));
        QVERIFY(deliver("Projekte.Ärger", "to the projects"));
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces().last(), QStringLiteral("Projekte.Ärger 1"));
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces().size(), 3);
        QCOMPARE(f->table.Status(0).GetUnread(), 3);
        QCOMPARE(f->table.Status(0).GetTotal(), 3);

        QByteArray who;
        QVERIFY(m_dovecot->Doveadm({"who", "-1", user}, &who));
        QCOMPARE(who.trimmed().split('\n').size(), 2); // the heading and one connection

        QVERIFY(m_dovecot->Doveadm({"mailbox", "delete", "-u", user, "Lists"}));
        QTRY_COMPARE(f->user.asked, QStringList{"missing 0 Lists"});
        QVERIFY(m_dovecot->Doveadm({"mailbox", "create", "-u", user, "Lists"}));
        QVERIFY(deliver("Lists", "to the list made again"));
        QTRY_COMPARE(f->user.ArrivalPlaces().size(), 4);
        QCOMPARE(f->user.ArrivalPlaces().last(), QStringLiteral("Lists 1"));
        QVERIFY(f->Poll());
        QCOMPARE(f->user.ArrivalPlaces().size(), 4);
        QCOMPARE(f->user.asked.size(), 1);
    }

    // Mark as read sets \Seen on exactly the messages announced: not on mail that was there
    // before, nor on mail delivered after the announcement, nor in another configuration; the
    // counts follow at once. Once the mailbox's UIDVALIDITY has changed, the same UIDs mark
    // nothing.
    void markAsReadMarksExactlyTheAnnounced() {
        m_test = QStringLiteral("mark");
        QVERIFY(Deliver(0, "there before"));
        QVERIFY(Deliver(1, "elsewhere, there before"));
        for (int i = 0; i < 2; ++i)
            f->AddConfig(User(m_test, i), m_dovecot->ImapPort(), User(m_test, i), "secret", 2);
        f->Start();
        QVERIFY(f->Poll());
        QVERIFY(f->user.announcements.isEmpty());
        QVERIFY(Deliver(0, "one"));
        QVERIFY(Deliver(0, "two"));
        QVERIFY(Deliver(1, "elsewhere"));
        QVERIFY(f->Poll());
        QCOMPARE(f->user.AnnouncedSlots(), QStringList{"0 1"});
        const CAnnouncedMessages announced = f->user.announcements[0].arrivals[0].announced;
        QCOMPARE(announced.section, f->table.Config(0).Section);
        const MessageUids inbox{f->table.Slot(0).Session()->UidValidity(), {2, 3}};
        QCOMPARE(announced.folders, (QList<CFolderMessages>{{"INBOX", inbox}}));
        QVERIFY(Deliver(0, "after the announcement"));

        QCOMPARE(MarkAsRead(announced), CMailboxTable::MarkAsReadOutcome::Marked);
        QCOMPARE(m_dovecot->SeenUids(User(m_test, 0)), (QList<quint32>{2, 3}));
        QCOMPARE(m_dovecot->SeenUids(User(m_test, 1)), QList<quint32>());
        // The check that follows counts what is unread now, and announces the mail it finds.
        QCOMPARE(f->table.Status(0).GetUnread(), 2);
        QCOMPARE(f->user.AnnouncedSlots(), (QStringList{"0 1", "0"}));

        CAnnouncedMessages elsewhere = announced;
        elsewhere.folders[0].mailbox = QStringLiteral("Archive");
        QCOMPARE(MarkAsRead(elsewhere), CMailboxTable::MarkAsReadOutcome::NotWatched);

        // The mailbox is given a new UIDVALIDITY; once Kerbo has selected it again, the UIDs
        // announced before mark nothing.
        const CAnnouncedMessages later = f->user.announcements[1].arrivals[0].announced;
        QVERIFY(m_dovecot->Doveadm(
            {"mailbox", "update", "-u", User(m_test, 0), "--uid-validity", "4242", "INBOX"}));
        f->table.Slot(0).DropConnection();
        QVERIFY(f->Poll());
        QTRY_COMPARE(f->table.Slot(0).Session()->UidValidity(), 4242u);
        QCOMPARE(MarkAsRead(later), CMailboxTable::MarkAsReadOutcome::MailboxChanged);
        QCOMPARE(m_dovecot->SeenUids(User(m_test, 0)), (QList<quint32>{2, 3}));
    }

    // A configuration that watches a further folder: an announcement names the messages that
    // arrived in each folder by UID, and marking it sets \Seen on exactly those, the further
    // folder's through a connection of its own; mail there before stays unseen. A further
    // folder given a new UIDVALIDITY since the announcement has nothing marked, and says so.
    void markAsReadWithSeveralFolders() {
        const QString user = QStringLiteral("markfolders");
        QVERIFY(m_dovecot->Doveadm({"mailbox", "create", "-u", user, "Lists"}));
        QVERIFY(m_dovecot->Deliver(user, DovecotFixture::Message("there before")));
        QVERIFY(m_dovecot->Deliver(user, DovecotFixture::Message("listed before"), "Lists"));
        f->AddConfig(user, m_dovecot->ImapPort(), user, QStringLiteral("secret"), 2);
        const QString section = CSettingsStore::ConfigurationsPrefix + user;
        QVERIFY(f->store.WriteProfileString(section, "MoreMailBoxNames", "Lists"));
        f->Start();
        QVERIFY(f->Poll());
        QVERIFY(f->user.announcements.isEmpty());
        const quint32 inboxValidity = f->table.Slot(0).Session()->UidValidity();
        const quint32 listsValidity = f->table.Slot(0).MoreFolders().at(0).ToRecord()->validity;
        const CImapSession* watching = f->table.Slot(0).Session();

        QVERIFY(m_dovecot->Deliver(user, DovecotFixture::Message("to the inbox")));
        QVERIFY(m_dovecot->Deliver(user, DovecotFixture::Message("to the list"), "Lists"));
        QVERIFY(f->Poll());
        QTRY_COMPARE(f->user.ArrivalPlaces(), QStringList{"INBOX+; Lists 1"});
        const CAnnouncedMessages both = f->user.announcements.last().arrivals[0].announced;
        QCOMPARE(both.folders, (QList<CFolderMessages>{{"INBOX", {inboxValidity, {2}}},
                                                       {"Lists", {listsValidity, {2}}}}));

        // An arrival in the further folder alone names its messages not yet acknowledged.
        QVERIFY(m_dovecot->Deliver(user, DovecotFixture::Message("to the list again"), "Lists"));
        QVERIFY(f->Poll());
        QTRY_COMPARE(f->user.ArrivalPlaces().size(), 2);
        QCOMPARE(f->user.ArrivalPlaces().last(), QStringLiteral("Lists 1"));
        const CAnnouncedMessages listsOnly = f->user.announcements.last().arrivals[0].announced;
        QCOMPARE(listsOnly.folders, (QList<CFolderMessages>{{"Lists", {listsValidity, {2, 3}}}}));

        QCOMPARE(MarkAsRead(both), CMailboxTable::MarkAsReadOutcome::Marked);
        QCOMPARE(m_dovecot->SeenUids(user), QList<quint32>{2});
        QCOMPARE(m_dovecot->SeenUids(user, "Lists"), QList<quint32>{2});
        QCOMPARE(MarkAsRead(listsOnly), CMailboxTable::MarkAsReadOutcome::Marked);
        QCOMPARE(m_dovecot->SeenUids(user, "Lists"), (QList<quint32>{2, 3}));
        QCOMPARE(m_dovecot->SeenUids(user), QList<quint32>{2});
        // The counts follow: what was there before is all that is unread.
        QTRY_COMPARE(f->table.Status(0).GetUnread(), 2);
        QVERIFY(f->table.Slot(0).Session() == watching && f->table.Slot(0).IsLoggedIn());

        QVERIFY(m_dovecot->Deliver(user, DovecotFixture::Message("to the list late"), "Lists"));
        QVERIFY(f->Poll());
        QTRY_COMPARE(f->user.ArrivalPlaces().size(), 3);
        const CAnnouncedMessages late = f->user.announcements.last().arrivals[0].announced;
        QCOMPARE(late.folders.at(0).messages.uids, (QList<quint32>{2, 3, 4}));
        QVERIFY(m_dovecot->Doveadm(
            {"mailbox", "update", "-u", user, "--uid-validity", "4242", "Lists"}));
        const CMailboxTable::MarkAsReadResult changed = QCoro::waitFor(f->table.MarkAsRead(late));
        QCOMPARE(changed.outcome, CMailboxTable::MarkAsReadOutcome::MailboxChanged);
        QCOMPARE(changed.folder, QStringLiteral("Lists"));
        QCOMPARE(m_dovecot->SeenUids(user, "Lists"), (QList<quint32>{2, 3}));
        QCOMPARE(m_dovecot->SeenUids(user), QList<quint32>{2});
    }

    // A configuration waiting in IDLE leaves it for the mark and takes it up again after: the
    // mail that comes next is announced as it comes.
    void markAsReadWhileIdling() {
        m_test = QStringLiteral("idle");
        f->AddConfig(User(m_test, 0), m_dovecot->ImapPort(), User(m_test, 0), "secret", 2, 1);
        f->Start();
        QVERIFY(f->Poll());
        QTRY_VERIFY(f->table.Slot(0).IsIdling());
        QVERIFY(Deliver(0, "pushed"));
        QTRY_COMPARE(f->user.announcements.size(), 1);
        const CAnnouncedMessages announced = f->user.announcements[0].arrivals[0].announced;
        QCOMPARE(announced.folders.size(), 1);
        QCOMPARE(announced.folders[0].messages.uids, QList<quint32>{1});
        QTRY_VERIFY(f->table.Slot(0).IsIdling());

        QCOMPARE(MarkAsRead(announced), CMailboxTable::MarkAsReadOutcome::Marked);
        QCOMPARE(m_dovecot->SeenUids(User(m_test, 0)), QList<quint32>{1});
        QCOMPARE(f->table.Status(0).GetUnread(), 0);
        QTRY_VERIFY(f->table.Slot(0).IsIdling());
        QVERIFY(Deliver(0, "pushed later"));
        QTRY_COMPARE(f->user.announcements.size(), 2);
        QCOMPARE(f->user.announcements[1].arrivals[0].announced.folders[0].messages.uids,
                 QList<quint32>{2});
    }
};

QTEST_MAIN(TestMailboxTableDovecot)
#include "test_mailbox_table_dovecot.moc"
