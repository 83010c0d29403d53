#pragma once

#include <string>
#include <vector>

namespace tolvan {

// "%s%.5d": prefix and one more than the highest number in use (at least 2; 1 for an
// empty list). The number of an id is what follows the first occurrence of the prefix.
std::string NextEntryId(const std::string& prefix, const std::vector<std::string>& ids);

}  // namespace tolvan
