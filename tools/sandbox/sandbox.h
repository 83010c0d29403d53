#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal.h"

namespace sandbox {

// One request being answered. `recordId` lets a handler attach what it understood to
// the recorded request (0 when the request is not recorded).
struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    uint64_t recordId;
};
using Handler = std::function<void(Call&)>;

// A canned answer set by a test: replaces the normal answer of a path, or only delays it
// when neither a status nor a body was given.
struct Override {
    std::string path;
    std::multimap<std::string, std::string> query;  // must all be present to match
    std::optional<int> status;
    std::optional<std::string> body;
    std::string contentType;
    int delayMs = 0;
};

// Routing, recording and test overrides shared by every group of endpoints. Groups add
// their paths with Handle/HandlePrefix and their own reset work with OnReset.
class Sandbox {
public:
    explicit Sandbox(uint64_t seed) : seed_(seed) {}

    uint64_t Seed() const { return seed_; }

    void Handle(std::string path, Handler handler);
    void HandlePrefix(std::string prefix, Handler handler);
    void OnReset(std::function<void()> work);

    void Attach(httplib::Server& server);

    Journal& Records() { return journal_; }
    void SetOverride(Override o);
    void Reset();

    // Waits up to `ms`; false when the sandbox is stopping, so hung requests end at once.
    bool Pause(int ms);
    void Stop();

private:
    void Dispatch(const httplib::Request& req, httplib::Response& res);
    std::optional<Override> FindOverride(const httplib::Request& req);

    uint64_t seed_;
    std::map<std::string, Handler> exact_;
    std::map<std::string, Handler> prefixes_;
    std::vector<std::function<void()>> resetWork_;
    Journal journal_;

    std::mutex mutex_;
    std::vector<Override> overrides_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
};

// Paths of the sandbox's own test and viewing interface: never recorded or overridden.
bool IsInternalPath(std::string_view path);

void SendUtf8(httplib::Response& res, std::string_view text, const char* type = "text/html");
// Converts UTF-8 page text to code page 949 and labels it so.
void SendCp949(httplib::Response& res, std::string_view utf8, const char* type = "text/html");

std::string Param(const httplib::Request& req, const char* name, std::string fallback = {});
std::optional<long long> IntParam(const httplib::Request& req, const char* name);

}  // namespace sandbox
