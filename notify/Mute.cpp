/*
 * Decides whether notifications are muted and until when. CQuietHours answers calendar questions
 * about a daily period, and CMuteState joins it with the user's own mute and the desktop's
 * do-not-disturb. The setters change one input and leave the rest to Update, which works out the
 * whole state from the current time, arms the timer for the next change and emits changed only if
 * the result differs.
 */
#include "notify/Mute.h"

#include "config/StoredValues.h"
#include "engine/SystemState.h"

#include <QLocale>

namespace {
// Longer pauses are cut, so that a clock set anew is noticed within the hour.
constexpr qint64 LongestPause = 60 * 60 * 1000;
// A user's mute running into quiet hours, running into the next mute, ...: a week's worth.
constexpr int MaxChainedPeriods = 16;

// Bit 0 is Monday, as Qt counts Monday as day 1. Saturday is bit 5 and Sunday bit 6, so 96 (32 +
// 64) means the weekend.
bool IsQuietDay(int days, const QDate& date) {
    return (days & (1 << (date.dayOfWeek() - 1))) != 0;
}

// An end that is not later than the start falls on the next day: 22:00 to 07:00 lasts nine hours,
// and equal times give a full day.
QDateTime PeriodEnd(const QDate& start, const QTime& from, const QTime& to) {
    return to > from ? QDateTime(start, to) : QDateTime(start.addDays(1), to);
}

QTime TimeOr(const QString& text, QTime otherwise) {
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    return time.isValid() ? time : otherwise;
}
} // namespace

std::optional<CQuietHours::Period> CQuietHours::PeriodAt(const QDateTime& at) const {
    if (!enabled)
        return std::nullopt;
    // A period that began yesterday may run into today.
    for (const QDate& start : {at.date().addDays(-1), at.date()}) {
        // The day on which the period starts decides. With only Friday chosen and 22:00 to 07:00,
        // Saturday 06:59 is quiet, while 07:00 is not, as the end is exclusive.
        if (!IsQuietDay(days, start))
            continue;
        const Period period{QDateTime(start, from), PeriodEnd(start, from, to)};
        if (period.start <= at && at < period.end)
            return period;
    }
    return std::nullopt;
}

std::optional<QDateTime> CQuietHours::NextStart(const QDateTime& after) const {
    if (!enabled)
        return std::nullopt;
    // Eight days, not seven: with only Monday chosen and a start at 22:00, a question on Monday at
    // 23:00 is answered by day 7, the next Monday.
    for (int day = 0; day <= 7; ++day) {
        const QDate date = after.date().addDays(day);
        const QDateTime start(date, from);
        if (IsQuietDay(days, date) && start > after)
            return start;
    }
    return std::nullopt;
}

CQuietHours CQuietHours::From(const CAppSettings& settings) {
    CQuietHours hours;
    hours.enabled = settings.QuietHours != 0;
    // A time that cannot be read leaves the default of CQuietHours in place.
    hours.from = TimeOr(settings.QuietFrom, hours.from);
    hours.to = TimeOr(settings.QuietTo, hours.to);
    hours.days = settings.QuietDays & AllDays;
    return hours;
}

CMuteState::CMuteState(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CMuteState::OnTimer);
    // Timers do not run while the machine sleeps.
    connect(&SystemState(), &CSystemState::resumed, this, &CMuteState::Update);
}

void CMuteState::MuteFor(std::chrono::minutes duration) {
    m_userUntil = SystemState().Now().addSecs(std::chrono::seconds(duration).count());
    Update();
}

void CMuteState::MuteUntilTomorrow() {
    m_userUntil = QDateTime(SystemState().Now().date().addDays(1), QTime(TomorrowMorningHour, 0));
    Update();
}

// Skips only the quiet period that holds now; the next one mutes again. The desktop's
// do-not-disturb is not touched.
void CMuteState::Unmute() {
    m_userUntil.reset();
    if (const std::optional<CQuietHours::Period> period = QuietPeriodAt(SystemState().Now()))
        m_quietSkipTo = period->end;
    Update();
}

void CMuteState::SetQuietHours(const CQuietHours& hours) {
    m_quietHours = hours;
    // The skip belonged to a period of the old hours and could wrongly suppress one of the new.
    m_quietSkipTo.reset();
    Update();
}

void CMuteState::SetDesktopQuiet(bool quiet) {
    if (std::exchange(m_bDesktopQuiet, quiet) != quiet)
        Update();
}

std::optional<CQuietHours::Period> CMuteState::QuietPeriodAt(const QDateTime& at) const {
    std::optional<CQuietHours::Period> period = m_quietHours.PeriodAt(at);
    if (period && m_quietSkipTo && period->end <= *m_quietSkipTo)
        return std::nullopt;
    return period;
}

void CMuteState::Update() {
    const QDateTime now = SystemState().Now();
    if (m_userUntil && *m_userUntil <= now)
        m_userUntil.reset();
    if (m_quietSkipTo && *m_quietSkipTo <= now)
        m_quietSkipTo.reset();
    // Kerbo's own mute lasts while the user's mute or a quiet period holds, one after the other.
    QDateTime end = now;
    // Each round moves end forward to the end of whatever still holds there. At 21:30, with a user
    // mute until 23:00 and quiet hours from 22:00 to 07:00, end goes to 23:00, then to 07:00,
    // where nothing holds. The limit is needed when the periods join without a gap, as with equal
    // times on all days.
    for (int i = 0; i < MaxChainedPeriods; ++i) {
        if (m_userUntil && end < *m_userUntil) {
            end = *m_userUntil;
        } else if (const std::optional<CQuietHours::Period> period = QuietPeriodAt(end)) {
            end = period->end;
        } else {
            break;
        }
    }
    const std::optional<QDateTime> until = end > now ? std::optional<QDateTime>(end) : std::nullopt;
    const bool muted = until.has_value() || m_bDesktopQuiet;

    m_timer.stop();
    // While muted, the timer waits for the end, otherwise for the next quiet period. With an end
    // nine hours away it fires after one hour, and Update finds the same state and arms it again.
    const std::optional<QDateTime> next = until ? until : m_quietHours.NextStart(now);
    m_bTimerArmed = next.has_value();
    if (next)
        SystemState().StartTimer(m_timer, int(qBound<qint64>(0, now.msecsTo(*next), LongestPause)));

    // Compared before the members are overwritten, and emitted after, so that listeners read the
    // new state.
    const bool changedState = muted != m_bMuted || until != m_until;
    m_bMuted = muted;
    m_until = until;
    if (changedState)
        emit changed();
}

int CMuteState::TimerInterval() const {
    return m_bTimerArmed ? m_timer.interval() : -1;
}

void CMuteState::OnTimer() {
    m_bTimerArmed = false;
    Update();
}

QString CMuteState::Description() const {
    if (!m_bMuted)
        return {};
    // The desktop's do-not-disturb has no known end; when Kerbo's own mute holds as well, its end
    // is shown instead.
    if (!m_until)
        return tr("muted by the desktop");
    const QLocale locale;
    QString when = locale.toString(m_until->time(), QLocale::ShortFormat);
    if (m_until->date() != SystemState().Now().date())
        when = locale.dayName(m_until->date().dayOfWeek(), QLocale::ShortFormat) +
               QLatin1Char(' ') + when;
    return tr("muted until %1").arg(when);
}
