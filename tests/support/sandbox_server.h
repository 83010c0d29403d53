#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tolvan::test {

// What the sandbox recorded of one request. Texts are bytes exactly as sent.
struct SandboxRequest {
    uint64_t id = 0;
    std::string time;
    std::string method;
    std::string target;  // path with query
    std::string path;
    std::string userAgent;
    std::string contentType;
    std::string body;
    std::string tag;
    std::map<std::string, std::string> fields;
};

struct HttpReply {
    long status = 0;  // 0 when the request failed (no connection, time limit)
    std::string contentType;
    std::string body;
};

// Runs the built tolvan-sandbox on a free port for the lifetime of the object. Throws
// std::runtime_error when it cannot be started.
class SandboxServer {
public:
    explicit SandboxServer(uint64_t seed = 1);
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    std::string BaseUrl() const { return baseUrl_; }
    std::string Url(const std::string& pathAndQuery) const { return baseUrl_ + pathAndQuery; }

    // Makes every later request to `path` answer `status` and `body` (bytes as given)
    // after `delayMs`; `path` may carry a query to match only requests with it.
    bool Set(const std::string& path, int status, const std::string& body, int delayMs = 0,
             const std::string& contentType = "text/plain; charset=UTF-8");
    // Only delays the normal answer of `path`.
    bool Delay(const std::string& path, int delayMs);
    bool SetQuote(const std::string& code, int price, int prevClose);
    bool Reset();

    std::vector<SandboxRequest> Requests(const std::string& path = {}) const;
    std::string RequestsJson(const std::string& path = {}) const;

    // Asks it to end and returns its exit status (as from waitpid); 0 means it ended cleanly.
    int Stop();

    // Plain HTTP helpers for tests; `timeoutMs` 0 means no limit.
    static HttpReply Get(const std::string& url, long timeoutMs = 0);
    static HttpReply Post(const std::string& url, const std::string& body,
                          const std::string& contentType, long timeoutMs = 0,
                          const std::string& userAgent = "tolvan-test");

private:
    pid_t pid_ = -1;
    std::string baseUrl_;
};

// The recorded requests of a requests.json document.
std::vector<SandboxRequest> ParseSandboxRequests(const std::string& json);

std::string UrlEncode(const std::string& text);

// An address on 127.0.0.1 whose port nothing listens on.
std::string ClosedPortUrl();

}  // namespace tolvan::test
