// Disclosure rows: a table row's cells (tab-separated here) become a line that reads
// back as the same three texts, and a collected line reads within its widths.
#include <string>
#include <vector>

#include "base/text.h"
#include "directory/disclosures.h"
#include "fuzz_check.h"

using namespace tolvan;

namespace {

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> newLines;
    for (const std::string& line : SplitLines(fuzz::Bytes(data, size))) {
        DisclosureRow parsed = ParseNewLine(line);
        FUZZ_CHECK(parsed.time.size() <= 80 && parsed.company.size() <= 80 &&
                   parsed.report.size() <= 80);
        DisclosureRow row = RowOfCells(Cells(line), "2026.12.21");
        const std::string written = NewLine(row);
        FUZZ_CHECK(SplitLines(written).size() == 1);
        DisclosureRow back = ParseNewLine(written);
        // The line has no escape: a "|" in the first two texts moves the cut.
        if (row.time.find('|') == std::string::npos && row.company.find('|') == std::string::npos)
            FUZZ_CHECK(back.time == row.time && back.company == row.company &&
                       back.report == TrimRight(row.report));
        newLines.push_back(written);
    }
    std::vector<std::string> watched{"\xbb\xef\xbc\xba\xc0\xfc\xc0\xda"}, alerted;
    auto found = MatchDisclosures(newLines, watched, "/dsac001/mainY.do", alerted);
    FUZZ_CHECK(found.size() <= 1 && alerted.size() == found.size());
    return 0;
}
