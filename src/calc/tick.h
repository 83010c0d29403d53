#pragma once

#include <string>

namespace tolvan {

// The exchange's price steps; the result as decimal text.
std::string RoundToTick(double price, bool isKospi);
int RoundToTickValue(double price, bool isKospi);

}  // namespace tolvan
