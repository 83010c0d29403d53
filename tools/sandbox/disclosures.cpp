// The disclosure site's two lists of recent filings, "/dsac001/mainY.do" (main market)
// and "/dsac001/mainK.do" (the other market). As on the real site the page comes without
// its table: a script fetches the page's rows after the load and builds the table and
// the paging links, which call the site's search(N) to load page N.
//
// Tests set a list's rows with POST /_control/disclosures?list=Y|K&per_page=N&delay_ms=D
// and a body of lines "time|company|report|date" (UTF-8); a date "today" or "today-N"
// is taken from this machine's clock. An empty body leaves the heading row alone;
// &table=never makes the script never build a table.
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "companies.h"
#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

struct Filing {
    std::string time, company, report, date;  // date "yyyy.mm.dd" or "today[-N]"
};

// What one list shows and how its page behaves. The defaults here also apply when a test sets new
// rows without giving per_page or delay_ms.
struct List {
    std::vector<Filing> rows;
    int perPage = 5;
    int delayMs = 300;  // from the load to the table
    bool never = false;
};

// Text that does not begin with "today" is returned as it is. "today-3" has a '-' at index 5, so
// the 3 after it is read and three times 86400 seconds are taken off the clock; plain "today"
// takes off none. RowsJson calls this for each answer, so a stored "today" follows the clock past
// midnight.
std::string DateOf(const std::string& date) {
    if (date.rfind("today", 0) != 0) return date;
    long days = 0;
    if (date.size() > 6 && date[5] == '-') days = std::strtol(date.c_str() + 6, nullptr, 10);
    std::time_t t = std::time(nullptr) - days * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &tm);
    return text;
}

// Three pages of companies of the directory's market, today's first, then earlier days.
List DefaultList(Market market) {
    List list;
    int n = 0;
    static const char* kReports[] = {"주요사항보고서(자기주식취득결정)", "기업설명회(IR)개최",
                                     "단일판매ㆍ공급계약체결", "분기보고서 (2026.09)",
                                     "임원ㆍ주요주주특정증권등소유상황보고서"};
    for (const Company& c : Companies()) {
        if (c.market != market) continue;
        // Fifteen rows at the default five per page fill three pages; a market with fewer
        // companies gives fewer rows.
        if (n == 15) break;
        char time[16];
        // Times fall from row to row: n = 0 gives 17:50, n = 3 gives 17:20, n = 4 gives 16:50 and
        // n = 14 gives 14:30. The date steps back after each seven rows, so 0 to 6 are today, 7 to
        // 13 are "today-1" and 14 is "today-2".
        std::snprintf(time, sizeof time, "%02d:%02d", 17 - n / 4, 50 - (n % 4) * 10);
        list.rows.push_back(
            {time, c.name, kReports[n % 5], n < 7 ? "today" : "today-" + std::to_string(n / 7)});
        ++n;
    }
    return list;
}

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        char esc[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Both lists share one mutex. Reset takes it itself, so it must not be called with the lock held.
struct Lists {
    std::mutex mutex;
    List y, k;
    void Reset() {
        std::lock_guard lock(mutex);
        y = DefaultList(Market::Kospi);
        k = DefaultList(Market::Kosdaq);
    }
    // Takes no lock: the caller must hold the mutex for as long as it uses the reference. Any kind
    // other than "K" gives the main market's list.
    List& Of(const std::string& kind) { return kind == "K" ? k : y; }
};

// A page that is missing, not above zero or too large becomes page 1. With per_page below 1000 the
// upper bound also keeps the row arithmetic in RowsJson within int, at most 99999 * 999.
int PageOf(const httplib::Request& req) {
    auto page = IntParam(req, "currentPage");
    return page && *page > 0 && *page < 100000 ? static_cast<int>(*page) : 1;
}

std::string ListPage(const std::string& kind, int page, const List& list) {
    const std::string title = kind == "K" ? "코스닥시장 오늘의 공시" : "유가증권시장 오늘의 공시";
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           title +
           "</title>\n<script>\n"
           "function search(pageIndex) {\n"
           "  var f = document.getElementById('searchForm');\n"
           "  f.currentPage.value = pageIndex;\n"
           "  f.submit();\n"
           "}\n"
           "function build(data) {\n"
           "  var t = document.createElement('table');\n"
           "  var head = t.insertRow();\n"
           "  ['시간', '공시대상회사', '보고서명', '제출인', '접수일자', "
           "'비고'].forEach(function(h) {\n"
           "    var th = document.createElement('th'); th.textContent = h; head.appendChild(th);\n"
           "  });\n"
           "  data.rows.forEach(function(r) {\n"
           "    var tr = t.insertRow();\n"
           "    [r[0], r[1], r[2], r[1], r[3], ''].forEach(function(v) {\n"
           "      tr.insertCell().textContent = v;\n"
           "    });\n"
           "  });\n"
           "  document.getElementById('listContents').appendChild(t);\n"
           "  var p = document.getElementById('psWrap');\n"
           "  for (var i = 1; i <= data.pages; ++i) {\n"
           "    var a = document.createElement(i == data.page ? 'strong' : 'a');\n"
           "    a.textContent = i;\n"
           "    if (i != data.page) { a.href = '#none'; a.setAttribute('onclick', 'search(' + i + "
           "');return false;'); }\n"
           "    p.appendChild(a);\n"
           "  }\n"
           "}\n"
           "window.addEventListener('load', function() {\n" +
           (list.never ? std::string()
                       : "  setTimeout(function() {\n"
                         "    fetch('/dsac001/rows.json?list=" +
                             kind + "&currentPage=" + std::to_string(page) +
                             "').then(function(r) { return r.json(); }).then(build);\n"
                             "  }, " +
                             std::to_string(list.delayMs) + ");\n") +
           "});\n</script>\n</head>\n<body>\n<h1>" + title +
           "</h1>\n<form id=\"searchForm\" method=\"get\"><input type=\"hidden\" "
           "name=\"currentPage\" value=\"" +
           std::to_string(page) +
           "\"></form>\n<div id=\"listContents\"></div>\n<div id=\"psWrap\"></div>\n"
           "</body>\n</html>\n";
}

std::string RowsJson(const List& list, int page) {
    // Keeps the division below from dividing by zero.
    const int per = list.perPage > 0 ? list.perPage : 1;
    const int count = static_cast<int>(list.rows.size());
    // Rounds up: 11 rows at 5 per page give (11 + 4) / 5 = 3 pages. An empty list still counts as
    // one page.
    const int pages = count == 0 ? 1 : (count + per - 1) / per;
    std::string out =
        "{\"page\":" + std::to_string(page) + ",\"pages\":" + std::to_string(pages) + ",\"rows\":[";
    bool first = true;
    // Page 2 at 5 per page covers rows 5 to 9. A page past the end gives no rows but keeps its
    // number in the answer.
    for (int i = (page - 1) * per; i < count && i < page * per; ++i) {
        const Filing& f = list.rows[i];
        if (!first) out += ",";
        first = false;
        out += "[" + JsonString(f.time) + "," + JsonString(f.company) + "," + JsonString(f.report) +
               "," + JsonString(DateOf(f.date)) + "]";
    }
    return out + "]}";
}

// Builds a whole new list and then puts it in place of the old one, so an option left out returns
// to its default instead of keeping its earlier value. A wrong list name is refused before
// anything changes.
void SetRows(Lists& lists, Call& call) {
    const std::string kind = Param(call.req, "list");
    if (kind != "Y" && kind != "K") {
        call.res.status = 400;
        return SendUtf8(call.res, "list must be Y or K\n", "text/plain");
    }
    List list;
    // A value out of range is ignored without an error, and the default stays.
    if (auto per = IntParam(call.req, "per_page"); per && *per > 0 && *per < 1000)
        list.perPage = static_cast<int>(*per);
    if (auto delay = IntParam(call.req, "delay_ms"); delay && *delay >= 0 && *delay < 600000)
        list.delayMs = static_cast<int>(*delay);
    list.never = Param(call.req, "table") == "never";
    std::string body = call.req.body;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        // For a last line without a newline this goes one past the size, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        Filing f;
        std::string* fields[] = {&f.time, &f.company, &f.report, &f.date};
        std::size_t from = 0;
        // The fourth field takes the rest of the line, further bars included. A line with fewer
        // bars leaves the remaining fields empty, and an empty date then becomes "today".
        for (int i = 0; i < 4; ++i) {
            std::size_t bar = i < 3 ? line.find('|', from) : std::string::npos;
            *fields[i] =
                line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        if (f.date.empty()) f.date = "today";
        list.rows.push_back(std::move(f));
    }
    // The body is parsed before the lock is taken, so page requests wait only for the move.
    std::lock_guard lock(lists.mutex);
    lists.Of(kind) = std::move(list);
    SendUtf8(call.res, "ok\n", "text/plain");
}

}  // namespace

void RegisterDisclosures(Sandbox& sandbox) {
    // The handlers and the reset hook share ownership, so the lists live as long as any of them.
    auto lists = std::make_shared<Lists>();
    lists->Reset();
    sandbox.OnReset([lists] { lists->Reset(); });
    for (const char* kind : {"Y", "K"}) {
        sandbox.Handle(std::string("/dsac001/main") + kind + ".do", [lists, kind](Call& call) {
            std::string page;
            {
                // The lock covers reading the list and building the text; sending happens after it
                // is released.
                std::lock_guard lock(lists->mutex);
                page = ListPage(kind, PageOf(call.req), lists->Of(kind));
            }
            SendUtf8(call.res, page);
        });
    }
    sandbox.Handle("/dsac001/rows.json", [lists](Call& call) {
        std::string json;
        {
            std::lock_guard lock(lists->mutex);
            json = RowsJson(lists->Of(Param(call.req, "list")), PageOf(call.req));
        }
        SendUtf8(call.res, json, "application/json");
    });
    sandbox.Handle("/_control/disclosures", [lists](Call& call) { SetRows(*lists, call); });
}

}  // namespace sandbox
