#pragma once

#include <cstdint>

class QWidget;

namespace tolvan {

// The hope-price dialog; on OK `target` takes the typed price and the result is true.
bool AskHopePrice(QWidget* owner, bool isKospi, int32_t prevClose, int32_t& target, double rate);

}  // namespace tolvan
