#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>
#include <chrono>
#include <optional>

struct CAppSettings;

// Quiet hours: on each day chosen, from one time of day to the next. A period whose end is not
// after its start runs past midnight into the next day, and belongs to the day it starts on;
// equal times make the whole day quiet.
struct CQuietHours {
    static constexpr int AllDays = 0x7f; // bit 0 Monday ... bit 6 Sunday

    bool enabled = false;
    QTime from{22, 0};
    QTime to{7, 0};
    int days = AllDays;

    struct Period {
        QDateTime start;
        QDateTime end;
    };
    // The quiet period that holds the moment, if any.
    std::optional<Period> PeriodAt(const QDateTime& at) const;
    // The start of the first quiet period after the moment, within the coming week.
    std::optional<QDateTime> NextStart(const QDateTime& after) const;

    // As the options store them; times that do not read as "HH:mm" take their defaults.
    static CQuietHours From(const CAppSettings& settings);
};

// Whether Kerbo announces new mail now. The user mutes it for a while from the tray menu, a
// notification or the command line; the quiet hours of the options mute it on their days; and
// the desktop's own do-not-disturb mutes it while the desktop says so. The time comes from
// SystemState(), so tests set the clock; the timer that ends or begins a mute is started
// through it as well.
class CMuteState : public QObject {
    Q_OBJECT
public:
    // "Mute until tomorrow" lasts until this time of the next day.
    static constexpr int TomorrowMorningHour = 8;

    explicit CMuteState(QObject* parent = nullptr);

    void MuteFor(std::chrono::minutes duration);
    void MuteUntilTomorrow();
    // Ends the user's mute and the quiet period that runs now; the desktop's do-not-disturb
    // is the desktop's to end.
    void Unmute();
    void SetQuietHours(const CQuietHours& hours);
    void SetDesktopQuiet(bool quiet);

    bool IsMuted() const { return m_bMuted; }
    // Muted by the user or by the quiet hours: what Unmute can end.
    bool IsMutedByKerbo() const { return m_until.has_value(); }
    // When Kerbo's own mute ends (the desktop's end is not known).
    const std::optional<QDateTime>& Until() const { return m_until; }
    // What the tray tip says of it, as "muted until 14:30"; empty while not muted.
    QString Description() const;

    // The pause of the timer that ends or begins a mute (-1: none armed), and what it runs.
    int TimerInterval() const;
    void OnTimer();

signals:
    // Muted or not, or until another time.
    void changed();

private:
    // Works out the state from the clock, tells of a change and arms the timer.
    void Update();
    std::optional<CQuietHours::Period> QuietPeriodAt(const QDateTime& at) const;

    QTimer m_timer;
    bool m_bTimerArmed = false;
    std::optional<QDateTime> m_userUntil;   // the user's mute
    std::optional<QDateTime> m_quietSkipTo; // Unmute ended the quiet period that ends then
    CQuietHours m_quietHours;
    bool m_bDesktopQuiet = false;
    bool m_bMuted = false;
    std::optional<QDateTime> m_until;
};
