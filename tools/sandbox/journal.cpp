/*
 * Keeps the most recent requests in memory and renders them as JSON or as an HTML table. Add
 * stores a request and returns its id, which Annotate later uses to attach what an endpoint made
 * of it. Readers take a Snapshot, and the two renderers work on that copy without holding the
 * lock. The JSON form carries the stored bodies unmasked, while the HTML form masks passwords and
 * escapes text.
 */
#include "journal.h"

#include "text.h"

namespace sandbox {

uint64_t Journal::Add(RecordedRequest r) {
    std::lock_guard lock(mutex_);
    // Numbered under the lock, so the ids in the deque rise from front to back.
    r.id = nextId_++;
    items_.push_back(std::move(r));
    // Each call adds one item, so dropping one from the front is enough to keep the bound. The new
    // item stays at the back, where its id is read.
    if (items_.size() > kMaxKept) items_.pop_front();
    return items_.back().id;
}

void Journal::Annotate(uint64_t id, std::string tag,
                       std::vector<std::pair<std::string, std::string>> fields) {
    std::lock_guard lock(mutex_);
    // Searches from the newest, since an id just returned by Add sits near the end. If the request
    // has been dropped or cleared meanwhile, nothing happens.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->id == id) {
            it->tag = std::move(tag);
            it->fields = std::move(fields);
            return;
        }
    }
}

std::vector<RecordedRequest> Journal::Snapshot() const {
    std::lock_guard lock(mutex_);
    return {items_.begin(), items_.end()};
}

void Journal::Clear() {
    std::lock_guard lock(mutex_);
    // The id counter is left running, so a late Annotate for a cleared request cannot hit a new
    // one.
    items_.clear();
}

std::string RequestsToJson(const std::vector<RecordedRequest>& items) {
    std::string out = "{\"requests\":[";
    bool first = true;
    for (const auto& r : items) {
        if (!first) out += ',';
        first = false;
        out += "\n{\"id\":" + std::to_string(r.id);
        out += ",\"time\":" + JsonBytes(r.time);
        out += ",\"method\":" + JsonBytes(r.method);
        out += ",\"target\":" + JsonBytes(r.target);
        out += ",\"path\":" + JsonBytes(r.path);
        out += ",\"userAgent\":" + JsonBytes(r.userAgent);
        out += ",\"contentType\":" + JsonBytes(r.contentType);
        out += ",\"body\":" + JsonBytes(r.body);
        out += ",\"tag\":" + JsonBytes(r.tag);
        out += ",\"fields\":{";
        for (size_t i = 0; i < r.fields.size(); ++i) {
            if (i > 0) out += ',';
            out += JsonBytes(r.fields[i].first) + ":" + JsonBytes(r.fields[i].second);
        }
        out += "}}";
    }
    out += "\n]}\n";
    return out;
}

namespace {

// The page is for a person looking over a shoulder: passwords in form bodies are masked
// there (requests.json keeps every byte for the tests).
std::string MaskPasswords(std::string body) {
    for (const std::string field : {"passwd=", "password="}) {
        for (std::size_t at = body.find(field); at != std::string::npos;
             at = body.find(field, at + 1)) {
            // Counts only at the start of the body or after '&', so a longer name that merely ends
            // in "passwd=" is left alone. "id=a&passwd=b&x=1" becomes "id=a&passwd=***&x=1".
            if (at > 0 && body[at - 1] != '&') continue;
            std::size_t start = at + field.size();
            std::size_t end = body.find('&', start);
            body.replace(start, (end == std::string::npos ? body.size() : end) - start, "***");
        }
    }
    return body;
}

// Bodies are bytes in whatever the sender used; show them readably when we can.
std::string ReadableBody(const std::string& raw) {
    // Masking comes before escaping, because HtmlEscape would alter the '&' that separates the
    // fields.
    const std::string body = MaskPasswords(raw);
    // UTF-8 is tried first, then code page 949; bytes that fit neither are shown in hex, 0xAB as
    // "ab ".
    if (IsValidUtf8(body)) return HtmlEscape(body);
    if (auto utf8 = Cp949ToUtf8(body)) return HtmlEscape(*utf8) + " <i>(cp949)</i>";
    std::string hex;
    static const char* digits = "0123456789abcdef";
    for (unsigned char c : body) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
        hex += ' ';
    }
    return "<code>" + hex + "</code>";
}

}  // namespace

std::string RequestsToHtml(const std::vector<RecordedRequest>& items) {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tolvan sandbox</title>"
        "<style>body{font-family:sans-serif}table{border-collapse:collapse}"
        "td,th{border:1px solid #ccc;padding:2px 6px;vertical-align:top;text-align:left}"
        "td.b{white-space:pre-wrap;font-family:monospace;max-width:40em;overflow-wrap:anywhere}"
        "</style></head><body>\n<h1>Tolvan sandbox: requests received</h1>\n"
        "<p><a href=\"/_sandbox/requests.json\">as JSON</a> &middot; "
        "<a href=\"/_control/reset\">clear</a> &middot; " +
        std::to_string(items.size()) +
        " kept, newest first</p>\n<table><tr><th>#</th><th>time</th><th>method</th>"
        "<th>target</th><th>User-Agent</th><th>Content-Type</th><th>body</th><th>tag</th>"
        "</tr>\n";
    // The items come oldest first, so walking backwards puts the newest on top.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto& r = *it;
        out += "<tr><td>" + std::to_string(r.id) + "</td><td>" + HtmlEscape(r.time) + "</td><td>" +
               HtmlEscape(r.method) + "</td><td>" + HtmlEscape(r.target) + "</td><td>" +
               HtmlEscape(r.userAgent) + "</td><td>" + HtmlEscape(r.contentType) +
               "</td><td class=\"b\">" + ReadableBody(r.body) + "</td><td>" + HtmlEscape(r.tag);
        for (const auto& [name, value] : r.fields) {
            // Annotated values get the same masking and decoding as bodies.
            out += "<br>" + HtmlEscape(name) + " = " + ReadableBody(value);
        }
        out += "</td></tr>\n";
    }
    out += "</table>\n</body></html>\n";
    return out;
}

}  // namespace sandbox
