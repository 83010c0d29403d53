// The code directory "code=marker|name" in code page 949, CR LF, ascending.
#include <algorithm>
#include <string>
#include <vector>

#include "companies.h"
#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

std::string BuildDirectory() {
    std::vector<std::string> lines;
    for (const auto& c : Companies()) {
        // The code and name are joined and encoded first, so each entry is one finished line of
        // bytes.
        lines.push_back(Cp949(std::string(c.code) + "=" + (c.market == Market::Kospi ? "0" : "1") +
                              "|" + c.name));
    }
    // Each line begins with its code, so codes of equal length come out ascending.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace

void RegisterDirectory(Sandbox& sandbox) {
    // The text is built once, at registration, and captured, so later requests get the same bytes.
    sandbox.Handle("/program/stock/code.dat", [text = BuildDirectory()](Call& call) {
        call.res.set_content(text, "text/plain; charset=euc-kr");
    });
}

}  // namespace sandbox
