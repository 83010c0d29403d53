/*
 * Takes each HTTP request through one dispatcher: it is written to the journal, checked against
 * the overrides a test has set, and then given to the handler of its exact path or of its longest
 * matching prefix, or answered with a 404. Internal paths skip the first two steps. The mutex
 * guards the overrides and the stopping flag, while the handler maps and the reset work are read
 * without it, so registration must be finished before the server starts serving. The helpers at
 * the end read parameters and send text with its charset label.
 */
#include "sandbox.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "text.h"

namespace sandbox {
namespace {

// Local time with milliseconds and no zone, in a fixed width, such as "2024-03-05T09:07:02.045".
std::string LocalTimeStamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // The remainder is the part of the second that time_t cannot hold: a count of 1700000000123
    // leaves 123.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // The _r form fills the caller's own tm; plain localtime returns shared storage that parallel
    // workers could overwrite.
    localtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return buf;
}

// substr stops at the end of s, so text shorter than the prefix just compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// The slash at the end of each prefix keeps a path such as "/_controls" out, so the two bare names
// need their own comparison.
bool IsInternalPath(std::string_view path) {
    return StartsWith(path, "/_control/") || StartsWith(path, "/_sandbox/") ||
           path == "/_control" || path == "/_sandbox";
}

void Sandbox::Handle(std::string path, Handler handler) {
    exact_[std::move(path)] = std::move(handler);
}

void Sandbox::HandlePrefix(std::string prefix, Handler handler) {
    prefixes_[std::move(prefix)] = std::move(handler);
}

void Sandbox::OnReset(std::function<void()> work) {
    resetWork_.push_back(std::move(work));
}

// Every method goes to the same dispatcher, which looks only at the path, so a handler answers GET
// and POST alike unless it checks for itself. The lambdas keep `this`, so the Sandbox must outlive
// the server's use of them.
void Sandbox::Attach(httplib::Server& server) {
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        Dispatch(req, res);
    };
    server.Get(".*", dispatch);
    server.Post(".*", dispatch);
    server.Put(".*", dispatch);
    server.Delete(".*", dispatch);
    server.Patch(".*", dispatch);
    server.Options(".*", dispatch);
    // A POST with neither a length nor chunks has an empty body (RFC 9112 6.3); the
    // library would refuse it, so such requests are answered before it reads a body.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        bool mayHaveBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                           req.method == "DELETE";
        // Requests with a declared body go on to the library, which reads it before the routes
        // above call Dispatch. Answering them here would record an empty body.
        if (!mayHaveBody || req.has_header("Content-Length") ||
            req.has_header("Transfer-Encoding")) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        Dispatch(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Catches what a handler throws, such as the runtime_error from Cp949, and answers with a
    // fixed text that leaves the reason out.
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content("sandbox error\n", "text/plain; charset=UTF-8");
        });
    // The library's default also sets SO_REUSEPORT, which lets a second sandbox share a
    // fixed port silently; a taken port must fail instead.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Delayed answers hold a worker each; keep enough for a test that hangs several.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
}

// An override is identified by its path and query together. Setting the same pair again replaces
// the old one in place, so a test can change an answer without a reset and no stale copy is left
// to match.
void Sandbox::SetOverride(Override o) {
    std::lock_guard lock(mutex_);
    for (auto& existing : overrides_) {
        if (existing.path == o.path && existing.query == o.query) {
            existing = std::move(o);
            return;
        }
    }
    overrides_.push_back(std::move(o));
}

// The lock covers only the overrides and is released before the reset work runs, so a callback may
// itself call a method that takes the mutex.
void Sandbox::Reset() {
    {
        std::lock_guard lock(mutex_);
        overrides_.clear();
    }
    journal_.Clear();
    for (auto& work : resetWork_) work();
}

bool Sandbox::Pause(int ms) {
    std::unique_lock lock(mutex_);
    // wait_for gives up the mutex while it sleeps, so a delayed request does not block the others.
    // It returns the flag's value, hence the negation: true means the full time passed. Once Stop
    // has set the flag, later calls return false at once.
    return !stopSignal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void Sandbox::Stop() {
    {
        // The flag changes under the mutex so that a waiter which has just tested it, but is not
        // yet asleep, cannot miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
}

// Returns a copy, because the list may change as soon as the lock is released. Parameters that the
// override does not name are ignored, and an empty query matches any request for the path.
std::optional<Override> Sandbox::FindOverride(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    const Override* best = nullptr;
    for (const auto& o : overrides_) {
        if (o.path != req.path) continue;
        bool all = true;
        for (const auto& [name, value] : o.query) {
            bool found = false;
            auto range = req.params.equal_range(name);
            // A name may occur several times in a request; one equal value among them is enough.
            for (auto it = range.first; it != range.second; ++it) found |= it->second == value;
            all &= found;
        }
        // The override with more query pairs wins: for "?code=1&x=2", one asking for code=1 beats
        // one with no query. The strict comparison leaves a tie with the one set earlier.
        if (all && (!best || o.query.size() > best->query.size())) best = &o;
    }
    if (!best) return std::nullopt;
    return *best;
}

void Sandbox::Dispatch(const httplib::Request& req, httplib::Response& res) {
    uint64_t recordId = 0;
    bool internal = IsInternalPath(req.path);
    if (!internal) {
        RecordedRequest r;
        r.time = LocalTimeStamp();
        r.method = req.method;
        r.target = req.target;
        r.path = req.path;
        r.userAgent = req.get_header_value("User-Agent");
        r.contentType = req.get_header_value("Content-Type");
        r.body = req.body;
        // Recorded before any override applies, so delayed and replaced requests are in the
        // journal too. The id goes to the handler in Call.
        recordId = journal_.Add(std::move(r));

        if (auto o = FindOverride(req)) {
            if (o->delayMs > 0 && !Pause(o->delayMs)) {
                res.status = 503;
                return;
            }
            // A status alone sends an empty body and a body alone sends 200. With neither, the
            // request goes on to its normal handler after the delay.
            if (o->status || o->body) {
                res.status = o->status.value_or(200);
                res.set_content(o->body.value_or(""), o->contentType);
                return;
            }
        }
    }

    Call call{req, res, recordId};
    if (auto it = exact_.find(req.path); it != exact_.end()) {
        it->second(call);
        return;
    }
    const Handler* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, handler] : prefixes_) {
        // Two different prefixes of one path cannot have equal length, so there are no ties; ">="
        // lets an empty prefix match as well.
        if (StartsWith(req.path, prefix) && prefix.size() >= bestLength) {
            best = &handler;
            bestLength = prefix.size();
        }
    }
    if (best) {
        (*best)(call);
        return;
    }
    res.status = 404;
    SendUtf8(res,
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title></head>"
             "<body><p>페이지를 찾을 수 없습니다: " +
                 HtmlEscape(req.path) + "</p></body></html>\n");
}

void SendUtf8(httplib::Response& res, std::string_view text, const char* type) {
    res.set_content(std::string(text), std::string(type) + "; charset=UTF-8");
}

void SendCp949(httplib::Response& res, std::string_view utf8, const char* type) {
    res.set_content(Cp949(utf8), std::string(type) + "; charset=euc-kr");
}

std::string Param(const httplib::Request& req, const char* name, std::string fallback) {
    return req.has_param(name) ? req.get_param_value(name) : fallback;
}

// A missing, empty, malformed or out-of-range value gives nullopt alike. Negative numbers are
// returned, so callers must check the range.
std::optional<long long> IntParam(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) return std::nullopt;
    std::string v = req.get_param_value(name);
    if (v.empty()) return std::nullopt;
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(v, &used);
    } catch (...) {
        return std::nullopt;
    }
    // stoll stops at the first character it cannot use: "12abc" yields 12 with used at 2 of 5, and
    // is refused here.
    if (used != v.size()) return std::nullopt;
    return n;
}

}  // namespace sandbox
