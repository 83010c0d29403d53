#include "ids.h"

#include <algorithm>

#include "format.h"
#include "text.h"

namespace tolvan {

std::string NextEntryId(const std::string& prefix, const std::vector<std::string>& ids) {
    if (ids.empty()) return Printf("%s%.5d", prefix.c_str(), 1);
    int highest = 0;
    for (const auto& id : ids) {
        std::string rest = id;
        ReplaceFirst(rest, prefix, "");
        highest = std::max(highest, ParseInt32(rest).value_or(0));
    }
    // Never below 2 for a list that has records, even when no id reads as a number.
    int next = highest < INT32_MAX ? highest + 1 : highest;
    return Printf("%s%.5d", prefix.c_str(), std::max(next, 2));
}

}  // namespace tolvan
