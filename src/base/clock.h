// The one clock of the program: local time in production, settable in tests.
#pragma once

#include <atomic>

namespace tolvan {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;  // local date-time as a date serial
};

class LocalClock : public Clock {
public:
    double Now() const override;
};

// Set by a test while workers read it, so every access is atomic.
class SettableClock : public Clock {
public:
    explicit SettableClock(double now) : now_(now) {}
    double Now() const override { return now_.load(); }
    void Set(double now) { now_.store(now); }
    void Advance(double days) { now_.fetch_add(days); }

private:
    std::atomic<double> now_;
};

// Process-wide clock; the local clock unless a test installs another (not owned).
const Clock& AppClock();
void SetAppClock(const Clock* clock);  // nullptr restores the local clock

}  // namespace tolvan
