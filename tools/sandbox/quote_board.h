#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "companies.h"

namespace sandbox {

struct Quote {
    std::string code;
    std::string name;  // UTF-8
    Market market = Market::Kospi;
    int prevClose = 0;
    int price = 0;
    int open = 0;
    int high = 0;
    int low = 0;
    int upperLimit = 0;
    int lowerLimit = 0;
    long long volume = 0;
    long long tradedValue = 0;  // won
};

// Today's quotes. Each stock walks from its previous close on valid price steps, at most
// one move a second, never past the day's limits, now and then touching one of them;
// the moves follow from the seed. A test may pin a quote instead.
class QuoteBoard {
public:
    using Clock = std::chrono::steady_clock;

    explicit QuoteBoard(uint64_t seed) : seed_(seed) {}

    std::optional<Quote> Get(std::string_view code, Clock::time_point now);
    // False when a price is not positive.
    bool Fix(std::string_view code, int price, int prevClose, std::optional<long long> volume);
    // Walks a stock `steps` moves on at once, so a test need not wait a second a move;
    // from then on only these calls move it, until reset. False for an unknown or pinned
    // stock.
    bool Advance(std::string_view code, int steps, Clock::time_point now);
    void Reset();

    static int Tick(int price);
    static int UpperLimit(int prevClose);
    static int LowerLimit(int prevClose);

private:
    struct State {
        Quote quote;
        bool fixed = false;
        bool stepped = false;  // moved by Advance only
        std::mt19937_64 rng;
        Clock::time_point lastMove;
    };
    State Start(const Company& c, Clock::time_point now) const;
    static void Step(State& s);

    uint64_t seed_;
    std::mutex mutex_;
    std::map<std::string, State, std::less<>> states_;
};

}  // namespace sandbox
