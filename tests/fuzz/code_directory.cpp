// The code directory (code.dat): each line within its widths, filed under one tab.
#include <string>
#include <vector>

#include "base/text.h"
#include "directory/code_directory.h"
#include "fuzz_check.h"

using namespace tolvan;

// Parses every input line, blank ones too, into an entry and checks the widths and the tab number.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TCodeEntry> entries;
    for (const std::string& line : SplitLines(fuzz::Bytes(data, size))) {
        TCodeEntry e = ParseCodeLine(line);
        FUZZ_CHECK(e.Code.size() <= 6 && e.Name.size() <= 40);
        int tab = TabOfName(e.Name);
        FUZZ_CHECK(tab >= 0 && tab <= 14);
        entries.push_back(std::move(e));
    }
    std::size_t filed = 0;
    for (int tab = 0; tab <= 14; ++tab) filed += EntriesOfTab(entries, tab).size();
    // An entry missing from the tabs would make the sum too small, and one filed twice too large.
    FUZZ_CHECK(filed == entries.size());
    return 0;
}
