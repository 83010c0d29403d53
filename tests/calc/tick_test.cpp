#include "calc/tick.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

struct TickCase {
    double price;
    int kospi;  // main market
    int kosdaq;
};

// Just below and at every step boundary, so the step on each side shows.
const TickCase kBoundaries[] = {
    {998, 1000, 998},         {1001, 1000, 1000},       {1003, 1005, 1005},
    {4996, 4995, 4995},       {5004, 5000, 5000},       {5006, 5010, 5010},
    {9994, 9990, 9990},       {10024, 10000, 10000},    {10026, 10050, 10050},
    {49974, 49950, 49950},    {50049, 50000, 50000},    {50051, 50100, 50100},
    {99949, 99900, 99900},    {100249, 100000, 100200}, {100251, 100500, 100300},
    {499749, 499500, 499700}, {500499, 500000, 500500}, {500501, 501000, 500500},
    {999, 1000, 999},         {1000, 1000, 1000},       {500000, 500000, 500000},
};

// Exact halves go to the even multiple of the step, and the price itself is first
// rounded to whole won the same way.
const TickCase kHalves[] = {
    {5005, 5000, 5000},
    {5015, 5020, 5020},
    {10025, 10000, 10000},
    {10075, 10100, 10100},
    {50050, 50000, 50000},
    {50150, 50200, 50200},
    {100250, 100000, 100200},
    {100750, 101000, 100800},
    {100050, 100000, 100000},
    {100150, 100000, 100200},
    {500500, 500000, 500500},
    {501500, 502000, 501500},
    {1002.5, 1000, 1000},
    {1003.5, 1005, 1005},
    {996.5, 995, 996},
    {997.5, 1000, 998},
    {0.5, 0, 0},
    {1.5, 0, 2},
};

// The examples of the hope-price dialog.
const TickCase kExamples[] = {
    {120260, 120500, 120300},
    {997, 995, 997},
    {11000, 11000, 11000},
    {10333.3, 10350, 10350},
};

void Check(const TickCase& c) {
    EXPECT_EQ(RoundToTickValue(c.price, true), c.kospi) << c.price;
    EXPECT_EQ(RoundToTickValue(c.price, false), c.kosdaq) << c.price;
    EXPECT_EQ(RoundToTick(c.price, true), std::to_string(c.kospi)) << c.price;
    EXPECT_EQ(RoundToTick(c.price, false), std::to_string(c.kosdaq)) << c.price;
}

TEST(RoundToTick, EveryStepBoundaryOfBothMarkets) {
    for (const auto& c : kBoundaries) Check(c);
}

TEST(RoundToTick, HalvesGoToEven) {
    for (const auto& c : kHalves) Check(c);
}

TEST(RoundToTick, DialogExamples) {
    for (const auto& c : kExamples) Check(c);
}

TEST(RoundToTick, OutOfRangeStaysDefined) {
    EXPECT_EQ(RoundToTick(-0.4, true), "0");  // never "-0"
    EXPECT_EQ(RoundToTick(3e9, true), "3000000000");
    EXPECT_EQ(RoundToTickValue(3e9, true), 2147483647);
    EXPECT_EQ(RoundToTickValue(-3e9, false), -2147483647 - 1);
}

}  // namespace
}  // namespace tolvan
