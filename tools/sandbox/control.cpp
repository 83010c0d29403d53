// The test interface: canned answers, reset, and what was received (JSON and a page).
#include <string>

#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

constexpr int kMaxDelayMs = 600000;

void Refuse(httplib::Response& res, const std::string& why) {
    res.status = 400;
    SendUtf8(res, why + "\n", "text/plain");
}

bool IsFormBody(const httplib::Request& req) {
    return req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

// /_control/set?path=P&status=S&body=B&delay_ms=D&content_type=T&encoding=cp949
// P may carry a query ("/item/main.nhn?code=005930"): then only requests with those
// parameters match. Without `body` a POST's raw body (any type but a form) is the body,
// so a test can hand over exact bytes. With neither status nor body only the delay applies.
void SetOverride(Sandbox& sandbox, Call& call) {
    const auto& req = call.req;
    std::string target = Param(req, "path");
    if (target.empty() || target[0] != '/') return Refuse(call.res, "path must start with /");

    Override o;
    auto mark = target.find('?');
    o.path = target.substr(0, mark);
    if (IsInternalPath(o.path)) return Refuse(call.res, "the control paths cannot be overridden");
    if (mark != std::string::npos) {
        httplib::Params query;
        httplib::detail::parse_query_text(target.substr(mark + 1), query);
        o.query.insert(query.begin(), query.end());
    }

    if (req.has_param("status")) {
        auto status = IntParam(req, "status");
        if (!status || *status < 100 || *status > 999) return Refuse(call.res, "bad status");
        o.status = static_cast<int>(*status);
    }
    if (req.has_param("body")) {
        o.body = req.get_param_value("body");
    } else if (req.method == "POST" && !req.body.empty() && !IsFormBody(req)) {
        o.body = req.body;
    }
    bool cp949 = Param(req, "encoding") == "cp949";
    if (cp949 && o.body) {
        auto converted = Utf8ToCp949(*o.body);
        if (!converted) return Refuse(call.res, "body is not UTF-8 text that code page 949 holds");
        o.body = *converted;
    }
    o.contentType = Param(req, "content_type",
                          cp949 ? "text/plain; charset=euc-kr" : "text/plain; charset=UTF-8");
    if (req.has_param("delay_ms")) {
        auto delay = IntParam(req, "delay_ms");
        if (!delay || *delay < 0 || *delay > kMaxDelayMs) return Refuse(call.res, "bad delay_ms");
        o.delayMs = static_cast<int>(*delay);
    }
    sandbox.SetOverride(std::move(o));
    SendUtf8(call.res, "ok\n", "text/plain");
}

std::vector<RecordedRequest> Selected(Sandbox& sandbox, const httplib::Request& req) {
    std::string path = Param(req, "path");
    std::string tag = Param(req, "tag");
    std::vector<RecordedRequest> out;
    for (auto& r : sandbox.Records().Snapshot()) {
        if ((path.empty() || r.path == path) && (tag.empty() || r.tag == tag)) {
            out.push_back(std::move(r));
        }
    }
    return out;
}

}  // namespace

void RegisterControl(Sandbox& sandbox) {
    sandbox.Handle("/_control/set", [&sandbox](Call& call) { SetOverride(sandbox, call); });
    sandbox.Handle("/_control/reset", [&sandbox](Call& call) {
        sandbox.Reset();
        SendUtf8(call.res, "ok\n", "text/plain");
    });
    // ?path=P and ?tag=T narrow the list.
    sandbox.Handle("/_sandbox/requests.json", [&sandbox](Call& call) {
        call.res.set_content(RequestsToJson(Selected(sandbox, call.req)), "application/json");
    });
    for (const char* path : {"/_sandbox", "/_sandbox/"}) {
        sandbox.Handle(path, [&sandbox](Call& call) {
            SendUtf8(call.res, RequestsToHtml(Selected(sandbox, call.req)));
        });
    }
}

}  // namespace sandbox
