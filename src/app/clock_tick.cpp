#include "app/clock_tick.h"

#include <cmath>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/http.h"
#include "base/settings.h"
#include "base/text.h"
#include "gui/async.h"
#include "gui/qtext.h"
#include "gui/services.h"
#include "messaging/ui/send.h"
#include "schedule/schedule_store.h"
#include "schedule/trading_day.h"
#include "state/program_state.h"

namespace tolvan {

double ServerClock::Now() const {
    return AppClock().Now() + offset_;
}

namespace {
struct ClockAnswer {
    bool answered = false;
    double serial = 0;
    double asked = 0;
    double replied = 0;
};
}  // namespace

void ServerClock::Refresh() {
    if (asking_) return;
    asking_ = true;
    RunRequest(
        this,
        [] {
            ClockAnswer a;
            a.asked = AppClock().Now();
            const std::optional<double> serial = AskServerClock();
            a.answered = serial.has_value();
            a.serial = serial.value_or(0);
            a.replied = AppClock().Now();
            return a;
        },
        [this](ClockAnswer a) {
            asking_ = false;
            // A request without an answer keeps the last answer's offset (the local clock
            // until there is one): the time spent waiting for a stalled host is no offset,
            // and one lost answer must not move "now" to another day and back.
            if (a.answered) offset_ = a.serial - (a.asked + a.replied) / 2;
            answered_ = answered_ || a.answered;
            if (!settled_) {
                settled_ = true;
                emit settled();
            }
        },
        Lane::Service);
}

bool MarketCalendar::TradingDay(double date) const {
    if (store_) return IsTradingDay(*store_, date);
    return DayOfWeekIso(date) < 6;
}

bool MarketCalendar::MarketOpen(double now) const {
    // The hours first: the refresh asks each second, and only the day needs the cache.
    return InMarketHours(now) && TradingDay(now);
}

ClockTicker::ClockTicker(QObject* parent, ProgramState& state, Alerts& alerts, ServerClock& clock,
                         const MarketCalendar& calendar)
    : QObject(parent), state_(state), alerts_(alerts), clock_(clock), calendar_(calendar) {}

void ClockTicker::SetMarketReminders() {
    const double now = clock_.Now();
    reminders_ = ComputeMarketReminders(calendar_.TradingDay(now), now);
}

void ClockTicker::HolidaysArrived() {
    // Worked out from the time of day, a reminder already shown is not set again.
    SetMarketReminders();
    emit tradingDaysChanged();
}

void ClockTicker::ClockTick() {
    if (state_.exiting) return;
    const double now = clock_.Now();
    // The next tick reads the answer to this one's question.
    clock_.Refresh();
    const double today = std::floor(now);
    // storedDate comes from the clock's first answer: until then the local date is only
    // standing in, and no day changes.
    if (clock_.Settled() && today != state_.storedDate) {
        state_.storedDate = today;
        if (announce_) announce_(now);
        SetMarketReminders();
        return;
    }
    if (!state_.dayAlarmList.empty()) {
        FireDueAlarms(now);
        return;
    }
    const Reminder due = TakeDueReminder(reminders_, now);
    if (!due.text.empty())
        alerts_.ShowAlert(FromCp949(due.text), true, false, {}, FromCp949(due.sound), 0);
}

void ClockTicker::FireDueAlarms(double now) {
    // From the last item to the first, so the due ones come in reverse list order.
    std::vector<std::string> due;
    auto& list = state_.dayAlarmList;
    for (std::size_t i = list.size(); i-- > 0;) {
        const std::string& item = list[i];
        const auto eq = item.find('=');
        const auto moment = ParseDecimal(item.substr(0, eq));
        if (!moment || *moment >= now) continue;
        due.push_back(eq == std::string::npos ? std::string() : item.substr(eq + 1));
        list.erase(list.begin() + std::ptrdiff_t(i));
    }
    QStringList lines;
    for (const std::string& id : due) {
        const ScheduleEntry* entry = find_ ? find_(id) : nullptr;
        if (!entry) continue;
        const AlarmMessage m =
            DueAlarmMessage(entry->start, entry->title, entry->place, entry->phoneAlarm);
        for (const std::string& line : m.lines) lines << FromCp949(line);
        // The phone switch and the market hours do not govern schedule alarms.
        if (!Account().serviceId.empty() && !m.phoneText.empty())
            SendPhoneMessageAsync(this, Account(), false, m.phoneText);
    }
    if (!lines.isEmpty())
        alerts_.ShowAlert({}, false, false, lines, QStringLiteral("notify.wav"), 0);
}

}  // namespace tolvan
