#pragma once

#include <span>
#include <string_view>

namespace sandbox {

enum class Market { Kospi, Kosdaq };

struct Company {
    const char* code;
    Market market;
    const char* name;  // UTF-8
    int basePrice;     // a plausible previous close, won
};

// Real listed companies with their real codes; the prices are only plausible.
std::span<const Company> Companies();
const Company* FindCompany(std::string_view code);

}  // namespace sandbox
