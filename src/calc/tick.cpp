/*
 * Rounds a price to a multiple of the step for its price band and market flag; the two public
 * functions share this calculation and differ only in returning text or a saturated int.
 */
#include "calc/tick.h"

#include <cmath>
#include <limits>

#include "base/format.h"
#include "calc/calc_record.h"

namespace tolvan {

namespace {

double TickStep(double p, bool isKospi) {
    if (p < 1000) return isKospi ? 5 : 1;
    if (p < 5000) return 5;
    if (p < 10000) return 10;
    if (p < 50000) return 50;
    if (p < 100000) return 100;
    if (p < 500000) return isKospi ? 500 : 100;
    return isKospi ? 1000 : 100;
}

double RoundToTickDouble(double price, bool isKospi) {
    double p = RoundHalfEven(price);
    // The step comes from the price before it is rounded to a tick. 5005 has step 10, and 500.5
    // goes to the even 500, giving 5000; 9996 gives 10000.
    double step = TickStep(p, isKospi);
    return RoundHalfEven(p / step) * step + 0.0;  // + 0.0 turns -0 into 0
}

}  // namespace

std::string RoundToTick(double price, bool isKospi) {
    return Printf("%.0f", RoundToTickDouble(price, isKospi));
}

int RoundToTickValue(double price, bool isKospi) {
    double v = RoundToTickDouble(price, isKospi);
    // Saturate instead of an undefined conversion; no real price comes near.
    if (std::isnan(v)) return 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace tolvan
