// The company search window, the direct-input dialog and ChooseStock.
#pragma once

#include <string>

class QWidget;

namespace tolvan {

// Modal search; true with the chosen name and code (CP949), false with empty ones.
bool ChooseStock(const std::string& name, QWidget* owner, std::string& chosenName,
                 std::string& chosenCode);

}  // namespace tolvan
