// The pages of the trade book's row links: the exchange's disclosure search and company
// page (search forms the program fills by script), and the news and board pages of the
// three sites, which only show what they were asked for.
#include <string>

#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

// A form page: the search shows the typed code in the title and in #searched.
std::string SearchFormPage(const std::string& title, const std::string& field,
                           const std::string& function) {
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           title + "</title>\n</head>\n<body>\n<h1>" + title + "</h1>\n<form onsubmit=\"" +
           function + "(''); return false;\">\n<input id=\"" + field + "\" name=\"" + field +
           "\">\n</form>\n<p id=\"searched\"></p>\n<script>\nfunction " + function +
           "(page) {\n  var code = document.getElementById('" + field +
           "').value;\n  document.getElementById('searched').textContent = code;\n"
           "  document.title = '" +
           title + ": ' + code;\n}\n</script>\n</body>\n</html>\n";
}

std::string CodePage(const std::string& what, const std::string& code) {
    const std::string shown = HtmlEscape(code);
    return "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + what +
           " " + shown + "</title>\n</head>\n<body>\n<h1>" + what + "</h1>\n<p id=\"code\">" +
           shown + "</p>\n</body>\n</html>\n";
}

}  // namespace

void RegisterRowLinks(Sandbox& sandbox) {
    sandbox.Handle("/disclosureSimpleSearch.do", [](Call& call) {
        SendUtf8(call.res, SearchFormPage("공시검색", "AKCKwdTop", "fnTopAKCKwdSearch"));
    });
    sandbox.Handle("/corpdetail/totalinfo.do", [](Call& call) {
        SendUtf8(call.res, SearchFormPage("회사정보", "AKCKwd", "fnSearchCorpBasicInfo"));
    });
    struct Site {
        const char* path;
        const char* what;
        const char* param;
    };
    static const Site kSites[] = {
        {"/Service/stock/ShellList.asp", "팍스넷 뉴스", "stockcode"},
        {"/cgi-bin/paxBulletin/bulList.cgi", "팍스넷 토론", "code"},
        {"/item/news.nhn", "네이버 뉴스", "code"},
        {"/item/board.nhn", "네이버 토론", "code"},
        {"/item/news.daum", "다음 뉴스", "code"},
        {"/item/bbs.daum", "다음 토론", "code"},
    };
    for (const Site& site : kSites) {
        sandbox.Handle(site.path, [site](Call& call) {
            SendUtf8(call.res, CodePage(site.what, Param(call.req, site.param)));
        });
    }
}

}  // namespace sandbox
