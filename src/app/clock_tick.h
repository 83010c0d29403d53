// The clock tick on TmrApp: the day change, the due schedule alarms and the two market
// reminders, over the server clock that one request at a time keeps up to date.
#pragma once

#include <functional>
#include <string>

#include <QObject>

#include "quotes/poll_rules.h"

namespace tolvan {

class Alerts;
struct ProgramState;
struct ScheduleEntry;
struct ScheduleStore;

// The server's time: the local clock plus the offset of the latest answer (none until
// one came, nor after a request that got none). Refresh asks again unless a request is
// still out; the requests take the service lane, never waiting behind pages.
class ServerClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    double Now() const;
    void Refresh();
    bool Answered() const { return answered_; }
    // The first request came back (with an answer or without): Now() is the program's
    // time from here on.
    bool Settled() const { return settled_; }

signals:
    // Once, when the first request came back.
    void settled();

private:
    double offset_ = 0;
    bool answered_ = false;
    bool settled_ = false;
    bool asking_ = false;
};

// Trading days and market hours. With no schedule store yet only weekends close the
// market (a cache built without the holidays would be wrong on disk).
class MarketCalendar {
public:
    void SetSchedule(const ScheduleStore* store) { store_ = store; }
    bool TradingDay(double date) const;
    bool MarketOpen(double now) const;

private:
    const ScheduleStore* store_ = nullptr;
};

class ClockTicker : public QObject {
    Q_OBJECT
public:
    ClockTicker(QObject* parent, ProgramState& state, Alerts& alerts, ServerClock& clock,
                const MarketCalendar& calendar);

    // The schedule's day announcements (with their popup) after midnight.
    void SetDayChanged(std::function<void(double now)> announce) {
        announce_ = std::move(announce);
    }
    // The entry of a due alarm's id; none while the schedule does not exist.
    void SetFindEntry(std::function<const ScheduleEntry*(const std::string&)> find) {
        find_ = std::move(find);
    }

    void SetMarketReminders();
    void ClockTick();
    const MarketReminders& Reminders() const { return reminders_; }

public slots:
    // The holiday list is in: the reminders and the trading-day state are worked out
    // again (a weekday holiday closes the market only from here on).
    void HolidaysArrived();

signals:
    void tradingDaysChanged();

private:
    void FireDueAlarms(double now);

    ProgramState& state_;
    Alerts& alerts_;
    ServerClock& clock_;
    const MarketCalendar& calendar_;
    MarketReminders reminders_;
    std::function<void(double)> announce_;
    std::function<const ScheduleEntry*(const std::string&)> find_;
};

}  // namespace tolvan
