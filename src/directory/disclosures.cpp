/*
 * Turns the cells of a disclosure table into rows and "time|company|report" lines, and picks out
 * those lines that concern watched companies. NewLine writes the form that ParseNewLine reads
 * back. MatchDisclosures announces a company once for as long as the caller keeps the same alerted
 * list, which grows with each announcement.
 */
#include "directory/disclosures.h"

#include "base/text.h"

namespace tolvan {

namespace {

constexpr std::size_t kTextBytes = 80;

// A missing cell reads as empty, so RowOfCells can take rows with fewer than five cells.
std::string Cell(const std::vector<std::string>& cells, std::size_t i) {
    return i < cells.size() ? Trim(cells[i]) : std::string();
}

}  // namespace

int DisclosureListKind(std::string_view address) {
    if (Contains(address, "mainY.do")) return 1;
    if (Contains(address, "mainK.do")) return 2;
    return 0;
}

std::string DisclosureListPath(int kind) {
    if (kind == 1) return kDisclosureListY;
    if (kind == 2) return kDisclosureListK;
    return {};
}

DisclosureRow RowOfCells(const std::vector<std::string>& cells, std::string_view today) {
    DisclosureRow row;
    std::string time = Cell(cells, 0);
    const std::string date = Cell(cells, 4);
    // An entry of today shows its time alone; for other days the date is put behind the time.
    if (date != today) time += " " + date;
    row.time = CutBytes(time, kTextBytes);
    row.company = CutBytes(Cell(cells, 1), kTextBytes);
    row.report = CutBytes(Cell(cells, 2), kTextBytes);
    return row;
}

std::string NewLine(const DisclosureRow& row) {
    return row.time + "|" + row.company + "|" + row.report;
}

DisclosureRow ParseNewLine(const std::string& line) {
    std::string rest = line;
    DisclosureRow row;
    row.time = CutBytes(SplitFirst("|", rest), kTextBytes);
    row.company = CutBytes(SplitFirst("|", rest), kTextBytes);
    // The report takes all that follows the second bar, so bars inside it survive: "09:30|A|x|y"
    // gives the report "x|y".
    row.report = CutBytes(rest, kTextBytes);
    return row;
}

std::vector<DisclosureAnnouncement> MatchDisclosures(const std::vector<std::string>& newLines,
                                                     const std::vector<std::string>& watchedNames,
                                                     std::string_view address,
                                                     std::vector<std::string>& alerted) {
    std::vector<DisclosureAnnouncement> out;
    const int kind = DisclosureListKind(address);
    for (const std::string& line : newLines) {
        const DisclosureRow row = ParseNewLine(line);
        for (const std::string& name : watchedNames) {
            if (name != row.company) continue;
            // The company is added to alerted as soon as it matches, so a second line about it in
            // the same batch is skipped too. This comparison ignores case, whereas the match with
            // the watched name above is exact.
            bool known = false;
            for (const std::string& a : alerted) {
                if (CompareTextNoCase(a, row.company) == 0) {
                    known = true;
                    break;
                }
            }
            if (known) continue;
            alerted.push_back(row.company);
            out.push_back({row, kind});
        }
    }
    return out;
}

std::vector<std::string> AnnouncementLines(const DisclosureRow& row) {
    return {K(u8"최근 공시 알림 - ") + row.company,
            row.company + " '" + row.report + "' " + row.time};
}

}  // namespace tolvan
