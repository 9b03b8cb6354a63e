// Quiet hours and the mute, on a clock the test sets: periods across midnight and on the days
// chosen, the user's mute running into quiet hours, Unmute, and the desktop's do-not-disturb.
#include "notify/Mute.h"
#include "tests/support/doubles/ManualSystemState.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// 6 June 2025 is a Friday.
QDateTime At(const QString& when) {
    return QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm"));
}
constexpr int Weekdays = 0x1f;
constexpr int Sunday = 0x40;
constexpr int Hour = 3600 * 1000;
} // namespace

class TestMute : public QObject {
    Q_OBJECT

    std::unique_ptr<CManualSystemState> m_system;

    static CQuietHours Nights(int days = CQuietHours::AllDays) {
        CQuietHours hours;
        hours.enabled = true;
        hours.from = QTime(22, 0);
        hours.to = QTime(7, 0);
        hours.days = days;
        return hours;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void init() { m_system = std::make_unique<CManualSystemState>(); }
    void cleanup() { m_system.reset(); }

    // A period that runs past midnight belongs to the day it starts on, from its start up to,
    // not including, its end; equal times make the day quiet.
    void quietPeriods_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("end"); // empty: not quiet
        const int all = CQuietHours::AllDays;
        QTest::newRow("night, before midnight") << "22:00"
                                                << "07:00" << all << "2025-06-06 23:00"
                                                << "2025-06-07 07:00";
        QTest::newRow("night, after midnight") << "22:00"
                                               << "07:00" << all << "2025-06-07 03:00"
                                               << "2025-06-07 07:00";
        QTest::newRow("at its start") << "22:00"
                                      << "07:00" << all << "2025-06-06 22:00"
                                      << "2025-06-07 07:00";
        QTest::newRow("at its end") << "22:00"
                                    << "07:00" << all << "2025-06-07 07:00"
                                    << "";
        QTest::newRow("daytime") << "22:00"
                                 << "07:00" << all << "2025-06-06 12:00"
                                 << "";
        QTest::newRow("Saturday morning after a Friday night on weekdays")
            << "22:00"
            << "07:00" << Weekdays << "2025-06-07 03:00"
            << "2025-06-07 07:00";
        QTest::newRow("Monday morning after a Sunday night not chosen")
            << "22:00"
            << "07:00" << Weekdays << "2025-06-09 03:00"
            << "";
        QTest::newRow("Saturday night not chosen") << "22:00"
                                                   << "07:00" << Weekdays << "2025-06-07 23:00"
                                                   << "";
        QTest::newRow("within a day") << "12:00"
                                      << "14:00" << all << "2025-06-06 13:59"
                                      << "2025-06-06 14:00";
        QTest::newRow("whole Sunday") << "00:00"
                                      << "00:00" << Sunday << "2025-06-08 15:00"
                                      << "2025-06-09 00:00";
        QTest::newRow("Monday after the whole Sunday") << "00:00"
                                                       << "00:00" << Sunday << "2025-06-09 00:00"
                                                       << "";
    }
    void quietPeriods() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, days);
        QFETCH(QString, at);
        QFETCH(QString, end);
        CQuietHours hours = Nights(days);
        hours.from = QTime::fromString(from, QStringLiteral("HH:mm"));
        hours.to = QTime::fromString(to, QStringLiteral("HH:mm"));
        const std::optional<CQuietHours::Period> period = hours.PeriodAt(At(at));
        QCOMPARE(period.has_value(), !end.isEmpty());
        if (period)
            QCOMPARE(period->end, At(end));
        hours.enabled = false;
        QVERIFY(!hours.PeriodAt(At(at)));
    }

    // The user's mute lasts its hour, and its timer ends it; quiet hours that follow at once
    // keep Kerbo muted until they end. The tip says until when.
    void userMuteRunsIntoQuietHours() {
        m_system->SetNow(At("2025-06-06 21:30"));
        CMuteState mute;
        mute.SetQuietHours(Nights());
        QVERIFY(!mute.IsMuted());
        QCOMPARE(mute.TimerInterval(), 30 * 60 * 1000); // when the quiet hours begin
        QSignalSpy changed(&mute, &CMuteState::changed);
        mute.MuteFor(std::chrono::minutes(60));
        QVERIFY(mute.IsMuted());
        QCOMPARE(mute.Until(), At("2025-06-07 07:00"));
        QCOMPARE(mute.Description(), QStringLiteral("muted until Sat 07:00"));
        QCOMPARE(mute.TimerInterval(), Hour); // at most an hour at a time
        QCOMPARE(changed.size(), 1);

        m_system->SetNow(At("2025-06-07 07:00"));
        mute.OnTimer();
        QVERIFY(!mute.IsMuted());
        QCOMPARE(mute.Description(), QString());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(mute.TimerInterval(), Hour); // the next night is 15 hours away
    }

    // Unmute ends the user's mute and the quiet period running now, not the next one.
    void unmuteEndsTheQuietPeriodThatRuns() {
        m_system->SetNow(At("2025-06-06 23:00"));
        CMuteState mute;
        mute.SetQuietHours(Nights());
        QVERIFY(mute.IsMuted());
        QVERIFY(mute.IsMutedByKerbo());
        QCOMPARE(mute.Description(), QStringLiteral("muted until Sat 07:00"));
        mute.Unmute();
        QVERIFY(!mute.IsMuted());
        m_system->SetNow(At("2025-06-07 06:59"));
        mute.OnTimer();
        QVERIFY(!mute.IsMuted());
        m_system->SetNow(At("2025-06-07 22:00"));
        mute.OnTimer();
        QVERIFY(mute.IsMuted());
        QCOMPARE(mute.Until(), At("2025-06-08 07:00"));
    }

    // Until tomorrow is until the morning of the next day, also just after midnight.
    void muteUntilTomorrow_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("description");
        QTest::newRow("evening") << "2025-06-06 23:00"
                                 << "2025-06-07 08:00"
                                 << "muted until Sat 08:00";
        QTest::newRow("after midnight") << "2025-06-07 00:30"
                                        << "2025-06-08 08:00"
                                        << "muted until Sun 08:00";
    }
    void muteUntilTomorrow() {
        QFETCH(QString, now);
        QFETCH(QString, until);
        QFETCH(QString, description);
        m_system->SetNow(At(now));
        CMuteState mute;
        mute.MuteUntilTomorrow();
        QCOMPARE(mute.Until(), At(until));
        QCOMPARE(mute.Description(), description);
    }

    // The desktop's do-not-disturb mutes Kerbo with no end Kerbo knows; Unmute leaves it, and
    // it ends when the desktop says so.
    void desktopQuietIsTheDesktops() {
        m_system->SetNow(At("2025-06-06 12:00"));
        CMuteState mute;
        mute.MuteFor(std::chrono::minutes(10));
        mute.SetDesktopQuiet(true);
        QCOMPARE(mute.Description(), QStringLiteral("muted until 12:10"));
        mute.Unmute();
        QVERIFY(mute.IsMuted());
        QVERIFY(!mute.IsMutedByKerbo());
        QCOMPARE(mute.Until(), std::nullopt);
        QCOMPARE(mute.Description(), QStringLiteral("muted by the desktop"));
        QSignalSpy changed(&mute, &CMuteState::changed);
        mute.SetDesktopQuiet(false);
        QVERIFY(!mute.IsMuted());
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMute)
#include "test_mute.moc"
