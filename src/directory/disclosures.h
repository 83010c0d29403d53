// The disclosure lists' rules that need no browser: the list kind of an address, the texts
// of a table row, the lines the pollers collect, and which filings are announced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

inline constexpr char kDisclosureListY[] = "/dsac001/mainY.do";
inline constexpr char kDisclosureListK[] = "/dsac001/mainK.do";

// 1 for an address holding "mainY.do", else 2 for "mainK.do", else 0.
int DisclosureListKind(std::string_view address);
// The page of a list kind (1 or 2) on the disclosure host; empty for another kind.
std::string DisclosureListPath(int kind);

// One filing of a list: time, company and report, each at most 80 bytes (CP949).
struct DisclosureRow {
    std::string time;
    std::string company;
    std::string report;
};

// A table row's cells as read (CP949). A fifth cell other than today's date ("yyyy.mm.dd")
// puts that date after the time.
DisclosureRow RowOfCells(const std::vector<std::string>& cells, std::string_view today);
// "time|company|report"
std::string NewLine(const DisclosureRow& row);
// A line back into its three texts, each cut to 80 bytes.
DisclosureRow ParseNewLine(const std::string& line);

struct DisclosureAnnouncement {
    DisclosureRow row;
    int kind = 0;  // the popup's tag
};

// The filings of one poll whose company is a watched name (exact bytes), in line order,
// each company at most once for the run: `alerted` (compared without regard to letter
// case) keeps the companies announced so far and grows with the new ones.
std::vector<DisclosureAnnouncement> MatchDisclosures(const std::vector<std::string>& newLines,
                                                     const std::vector<std::string>& watchedNames,
                                                     std::string_view address,
                                                     std::vector<std::string>& alerted);

// The popup's two lines (CP949): "최근 공시 알림 - company" and "company 'report' time".
std::vector<std::string> AnnouncementLines(const DisclosureRow& row);

}  // namespace tolvan
