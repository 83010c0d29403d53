/*
 * Turns the system's local time into a date serial, and holds the process-wide clock pointer that
 * SetAppClock replaces and AppClock reads.
 */
#include "clock.h"

#include <sys/time.h>

#include <atomic>
#include <ctime>

#include "datetime.h"

namespace tolvan {

double LocalClock::Now() const {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &tm);
    DateParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // leap second
    p.msec = static_cast<int>(tv.tv_usec / 1000);
    return EncodeDateTime(p);
}

namespace {

std::atomic<const Clock*> g_clock{nullptr};

}  // namespace

const Clock& AppClock() {
    static const LocalClock local;
    // Loaded once, so a SetAppClock(nullptr) on another thread cannot come between the test and
    // the use.
    const Clock* c = g_clock.load();
    return c ? *c : local;
}

void SetAppClock(const Clock* clock) {
    g_clock.store(clock);
}

}  // namespace tolvan
