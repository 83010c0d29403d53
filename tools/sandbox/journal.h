#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// One request as it arrived. Endpoint groups may attach a tag and named fields (what a
// message said, to whom) so that tests and the page can show what the program sent.
struct RecordedRequest {
    uint64_t id = 0;
    std::string time;  // local, "yyyy-mm-ddThh:nn:ss.zzz"
    std::string method;
    std::string target;  // path with query, as sent
    std::string path;    // decoded path, without query
    std::string userAgent;
    std::string contentType;
    std::string body;  // bytes exactly as received
    std::string tag;
    std::vector<std::pair<std::string, std::string>> fields;
};

class Journal {
public:
    uint64_t Add(RecordedRequest r);
    void Annotate(uint64_t id, std::string tag,
                  std::vector<std::pair<std::string, std::string>> fields);
    std::vector<RecordedRequest> Snapshot() const;
    void Clear();

private:
    // Bounded so a program left polling for days does not grow the sandbox for ever.
    static constexpr size_t kMaxKept = 20000;
    mutable std::mutex mutex_;
    std::deque<RecordedRequest> items_;
    uint64_t nextId_ = 1;
};

std::string RequestsToJson(const std::vector<RecordedRequest>& items);
std::string RequestsToHtml(const std::vector<RecordedRequest>& items);

}  // namespace sandbox
