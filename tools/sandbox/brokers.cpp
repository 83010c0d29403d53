// Brokers' sites: the two firms whose fee pages the program reaches by driving the page,
// and plain fee pages for every other firm.
#include <string>

#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

// Leaves the head element open: each page adds its own title, and a script if it needs one, then
// closes it.
constexpr const char* kHead =
    "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n";

// The fee menu opens only through the site's own menu script, as on the real site.
std::string FirstFirmPage() {
    // openMenu returns false for an id that is not on the page. For the fee entry it adds a
    // feeMenuOpened panel, which shows that the script ran; the check for an existing panel keeps
    // repeated calls from adding a second.
    return std::string(kHead) +
           "<title>증권회사 1</title>\n<script>\n"
           "window.openMenu = function (id) {\n"
           "  if (!document.getElementById(id)) return false;\n"
           "  if (id === 'M1454054239846' && !document.getElementById('feeMenuOpened')) {\n"
           "    var panel = document.createElement('div');\n"
           "    panel.id = 'feeMenuOpened';\n"
           "    panel.textContent = '수수료 메뉴';\n"
           "    document.body.appendChild(panel);\n"
           "  }\n"
           "  return true;\n"
           "};\n</script>\n</head>\n<body>\n<h1>증권회사 1</h1>\n<ul id=\"gnb\">\n"
           "<li><a id=\"M1454054239840\" href=\"#\">주식</a></li>\n"
           "<li><a id=\"M1454054239846\" href=\"#\" "
           "onclick=\"openMenu(this.id); return false;\">고객센터</a></li>\n"
           "</ul>\n</body>\n</html>\n";
}

std::string SecondFirmPage() {
    // The click handler opens the fee page in a new window and returns false, so the current page
    // stays where it is. The plain href leads to the same page when scripts do not run.
    return std::string(kHead) +
           "<title>증권회사 2</title>\n</head>\n<body>\n<h1>증권회사 2</h1>\n"
           "<ul id=\"nav\">\n<li><a href=\"#\">트레이딩</a></li>\n"
           "<li><a id=\"feeGuide\" href=\"/broker/firm2/fee\" "
           "onclick=\"window.open('/broker/firm2/fee'); return false;\">수수료 안내</a></li>\n"
           "</ul>\n</body>\n</html>\n";
}

std::string FeePage(const std::string& firm) {
    // The name can come straight from the request path, so it is escaped for HTML, and bytes that
    // are not UTF-8 are replaced by a question mark to keep the page valid.
    std::string name = HtmlEscape(IsValidUtf8(firm) ? firm : std::string("?"));
    return std::string(kHead) + "<title>수수료 안내</title>\n</head>\n<body>\n<h1>" + name +
           " 수수료 안내</h1>\n<table>\n"
           "<tr><th>구분</th><th>매수</th><th>매도</th></tr>\n"
           "<tr><td>온라인</td><td>0.015%</td><td>0.015%</td></tr>\n"
           "<tr><td>전화</td><td>0.1%</td><td>0.1%</td></tr>\n"
           "<tr><td>세금(매도)</td><td>-</td><td>0.3%</td></tr>\n"
           "</table>\n</body>\n</html>\n";
}

}  // namespace

void RegisterBrokers(Sandbox& sandbox) {
    // The address is registered with and without its final slash so that both forms get the page.
    for (const char* path : {"/broker/firm1", "/broker/firm1/"}) {
        sandbox.Handle(path, [](Call& call) { SendUtf8(call.res, FirstFirmPage()); });
    }
    for (const char* path : {"/broker/firm2", "/broker/firm2/"}) {
        sandbox.Handle(path, [](Call& call) { SendUtf8(call.res, SecondFirmPage()); });
    }
    sandbox.Handle("/broker/firm2/fee",
                   [](Call& call) { SendUtf8(call.res, FeePage("증권회사 2")); });
    sandbox.HandlePrefix("/broker/fee/", [](Call& call) {
        // Whatever follows the prefix is the firm's name: "/broker/fee/abc" gives "abc". Any name
        // gets the same table, and an empty one just leaves the heading without a name.
        std::string firm = call.req.path.substr(std::string("/broker/fee/").size());
        SendUtf8(call.res, FeePage(firm));
    });
}

}  // namespace sandbox
