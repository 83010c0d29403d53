/*
 * Simulates one quote per company code. Get creates a quote on first use and afterwards moves it
 * as time passes, Advance moves it by a given number of steps, and Fix pins it to given values.
 * Once fixed, a quote no longer moves; once advanced by hand, it no longer moves with the clock.
 * Each state has its own random generator seeded from the board's seed and the code, so one code's
 * moves do not disturb another's. The states share one mutex, and Reset drops them all.
 */
#include "quote_board.h"

#include <algorithm>

namespace sandbox {
namespace {

// Unsigned overflow wraps, so a code hashes to the same value on every run, which the seeding in
// Start relies on.
uint64_t Fnv1a(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

int Up(int price) {
    return price + QuoteBoard::Tick(price);
}
int Down(int price) {
    // Uses the step below the price: from 2000 this gives 1999, where Tick(2000) would jump to
    // 1995.
    return price - QuoteBoard::Tick(price - 1);
}

}  // namespace

// The exchange's price steps, the same on both markets.
int QuoteBoard::Tick(int price) {
    if (price < 2000) return 1;
    if (price < 5000) return 5;
    if (price < 20000) return 10;
    if (price < 50000) return 50;
    if (price < 200000) return 100;
    if (price < 500000) return 500;
    return 1000;
}

// Limits are cut inward to a valid step; band edges are multiples of every smaller step,
// so the cut never leaves the band.
int QuoteBoard::UpperLimit(int prevClose) {
    // Widened so the product cannot overflow int. A close of 1555 gives 2021, cut to 2020 by the
    // step of 5.
    int raw = static_cast<int>(static_cast<long long>(prevClose) * 13 / 10);
    return raw - raw % Tick(raw);
}

int QuoteBoard::LowerLimit(int prevClose) {
    // Adding 9 rounds the division up: 3005 gives 2104, then 2105 on the step of 5. The outer
    // remainder leaves a price already on a step unchanged.
    int raw = static_cast<int>((static_cast<long long>(prevClose) * 7 + 9) / 10);
    int tick = Tick(raw);
    return raw + (tick - raw % tick) % tick;
}

QuoteBoard::State QuoteBoard::Start(const Company& c, Clock::time_point now) const {
    State s;
    s.rng.seed(seed_ * 0x9E3779B97F4A7C15ull ^ Fnv1a(c.code));
    Quote& q = s.quote;
    q.code = c.code;
    q.name = c.name;
    q.market = c.market;
    q.prevClose = c.basePrice - c.basePrice % Tick(c.basePrice);
    q.upperLimit = UpperLimit(q.prevClose);
    q.lowerLimit = LowerLimit(q.prevClose);
    int p = q.prevClose;
    // The order of the draws matters: another draw before or between these changes every later
    // value for the same seed.
    int gap = std::uniform_int_distribution<int>(-4, 4)(s.rng);
    for (int i = 0; i < std::abs(gap); ++i) p = gap > 0 ? Up(p) : Down(p);
    q.open = q.high = q.low = q.price = std::clamp(p, q.lowerLimit, q.upperLimit);
    q.volume = std::uniform_int_distribution<long long>(50000, 2000000)(s.rng);
    q.tradedValue = q.volume * q.price;
    s.lastMove = now;
    return s;
}

void QuoteBoard::Step(State& s) {
    Quote& q = s.quote;
    // About one move in fifteen touches a limit, so limit days and alerts can be seen.
    int jump = std::uniform_int_distribution<int>(0, 29)(s.rng);
    int limit = jump == 0 ? q.upperLimit : jump == 1 ? q.lowerLimit : 0;
    // A price already at the drawn limit takes the ordinary walk below instead. A jump leaves
    // volume and traded value as they were.
    if (limit != 0 && q.price != limit) {
        q.price = limit;
        q.high = std::max(q.high, q.price);
        q.low = std::min(q.low, q.price);
        return;
    }
    int steps = std::uniform_int_distribution<int>(1, 3)(s.rng);
    bool up = std::uniform_int_distribution<int>(0, 1)(s.rng) == 1;
    // At a limit the walk turns back, so the price keeps moving.
    if (up && Up(q.price) > q.upperLimit) up = false;
    if (!up && Down(q.price) < q.lowerLimit) up = true;
    for (int i = 0; i < steps; ++i) {
        int next = up ? Up(q.price) : Down(q.price);
        if (next > q.upperLimit || next < q.lowerLimit) break;
        q.price = next;
    }
    q.high = std::max(q.high, q.price);
    q.low = std::min(q.low, q.price);
    long long traded = std::uniform_int_distribution<long long>(100, 20000)(s.rng);
    q.volume += traded;
    q.tradedValue += traded * q.price;
}

std::optional<Quote> QuoteBoard::Get(std::string_view code, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = states_.find(code);
    if (it == states_.end()) {
        const Company* c = FindCompany(code);
        if (!c) return std::nullopt;
        it = states_.emplace(std::string(code), Start(*c, now)).first;
    }
    State& s = it->second;
    // However long the pause, one call makes at most one move.
    if (!s.fixed && !s.stepped && now - s.lastMove >= std::chrono::seconds(1)) {
        Step(s);
        s.lastMove = now;
    }
    return s.quote;
}

bool QuoteBoard::Fix(std::string_view code, int price, int prevClose,
                     std::optional<long long> volume) {
    if (code.empty() || price <= 0 || prevClose <= 0) return false;
    std::lock_guard lock(mutex_);
    // Creates a blank state for a new code, recognised below by its empty code. Codes outside the
    // company list are accepted too, and Get then finds them.
    State& s = states_[std::string(code)];
    Quote& q = s.quote;
    if (q.code.empty()) {
        const Company* c = FindCompany(code);
        q.code = std::string(code);
        q.name = c ? c->name : std::string(code);
        q.market = c ? c->market : Market::Kospi;
        q.volume = 812345;
    }
    s.fixed = true;
    q.prevClose = prevClose;
    q.price = price;
    q.open = prevClose;
    q.high = std::max(price, prevClose);
    q.low = std::min(price, prevClose);
    q.upperLimit = UpperLimit(prevClose);
    q.lowerLimit = LowerLimit(prevClose);
    if (volume) q.volume = *volume;
    q.tradedValue = q.volume * price;
    return true;
}

bool QuoteBoard::Advance(std::string_view code, int steps, Clock::time_point now) {
    // Called before locking, because Get takes the same mutex, which is not recursive. It also
    // creates the state if needed.
    if (!Get(code, now)) return false;
    std::lock_guard lock(mutex_);
    State& s = states_.find(code)->second;
    if (s.fixed) return false;
    s.stepped = true;
    for (int i = 0; i < steps; ++i) Step(s);
    s.lastMove = now;
    return true;
}

void QuoteBoard::Reset() {
    std::lock_guard lock(mutex_);
    states_.clear();
}

}  // namespace sandbox
