// Plain pages: the sandbox's home page and the exchange's list of listed companies.
#include <string>

#include "companies.h"
#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

// The links are fixed paths that the endpoint groups register on their own, so a path changed
// there has to be changed here too.
std::string HomePage() {
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Tolvan sandbox</title>\n</head>\n<body>\n<h1>Tolvan sandbox</h1>\n"
           "<p>Local stand-in for the web services Tolvan talks to.</p>\n<ul>\n"
           "<li><a href=\"/_sandbox/\">requests received</a> "
           "(<a href=\"/_sandbox/requests.json\">JSON</a>)</li>\n"
           "<li><a href=\"/program/whattime.php\">clock</a></li>\n"
           "<li><a href=\"/program/stock/code.dat\">code directory</a></li>\n"
           "<li><a href=\"/item/main.nhn?code=005930\">quote page</a></li>\n"
           "<li><a href=\"/corpgeneral/corpList.do?method=loadInitPage\">listed companies</a>"
           "</li>\n<li><a href=\"/broker/firm1/\">broker 1</a>, "
           "<a href=\"/broker/firm2/\">broker 2</a></li>\n</ul>\n</body>\n</html>\n";
}

// One table row for each company, in the order Companies() gives them. The meta tag names euc-kr,
// so the page has to go out through SendCp949 and not SendUtf8.
std::string ListedCompaniesPage() {
    std::string rows;
    for (const auto& c : Companies()) {
        // Names are escaped because they may hold characters such as '&'; the code goes in as it
        // is.
        rows += "<tr><td>" + HtmlEscape(c.name) + "</td><td>" + c.code + "</td><td>" +
                (c.market == Market::Kospi ? "유가증권" : "코스닥") + "</td></tr>\n";
    }
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">\n"
           "<title>상장법인목록</title>\n</head>\n<body>\n<h1>상장법인목록</h1>\n"
           "<table>\n<tr><th>회사명</th><th>종목코드</th><th>시장구분</th></tr>\n" +
           rows + "</table>\n</body>\n</html>\n";
}

// Where the companion programs of the toolbar would be downloaded.
std::string DownloadPage(const std::string& what) {
    // The text is put into the title and heading without escaping, so callers should pass plain
    // text with no markup characters, as the two fixed names below are.
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>" +
           what + " 내려받기</title>\n</head>\n<body>\n<h1>" + what +
           " 내려받기</h1>\n<p>이 시험용 서버에는 설치 파일이 없습니다.</p>\n</body>\n</html>\n";
}

}  // namespace

void RegisterPages(Sandbox& sandbox) {
    sandbox.Handle("/", [](Call& call) { SendUtf8(call.res, HomePage()); });
    // This page is built once at registration and kept in the handler, unlike the home and
    // download pages, which are put together again for each request.
    sandbox.Handle("/corpgeneral/corpList.do",
                   [page = ListedCompaniesPage()](Call& call) { SendCp949(call.res, page); });
    sandbox.Handle("/download/bank.html",
                   [](Call& call) { SendUtf8(call.res, DownloadPage("은행/카드")); });
    sandbox.Handle("/download/address.html",
                   [](Call& call) { SendUtf8(call.res, DownloadPage("주소록")); });
}

}  // namespace sandbox
