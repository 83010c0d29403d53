#include "http.h"

#include <curl/curl.h>

#include "clock.h"
#include "datetime.h"
#include "install.h"
#include "text.h"

namespace tolvan {

namespace {

void GlobalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// The body as it arrives, refused as soon as it passes the cap (never held whole).
struct Sink {
    std::string* body;
    int64_t maxBytes;
    bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (static_cast<int64_t>(sink->body->size() + n) > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    sink->body->append(data, n);
    return n;
}

bool IsAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One request on a fresh handle: no cookies, no proxy, redirects followed, time limits.
HttpResult Perform(const std::string& url, const std::string& userAgent, const std::string* body) {
    GlobalInit();
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    // Taken once, so a request on a worker thread keeps one set of limits throughout.
    const long connectTimeout = Install().httpConnectTimeout;
    const long timeout = Install().httpTimeout;
    Sink sink{&result.body, Install().httpMaxBytes};
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    // A declared length past the cap is refused before any of the body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "reply larger than " + std::to_string(sink.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    if (!result.ok) result.body.clear();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace

std::string UrlEncodeUtf8(std::string_view cp949) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : ToUtf8(cp949)) {
        if (IsAlnum(c) ||
            std::string_view("@!$'()*-._").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FormEncode(std::string_view cp949) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : ToUtf8(cp949)) {
        if (IsAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string BuildFormBody(const std::vector<std::string>& items, bool encodeValues) {
    std::string body;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        if (!body.empty()) body += '&';
        body += FormEncode(items[i]);
        body += '=';
        body += FormEncode(encodeValues ? UrlEncodeUtf8(items[i + 1]) : items[i + 1]);
    }
    return body;
}

std::string PostForm(const std::string& url, const std::vector<std::string>& items,
                     bool encodeValues) {
    std::string body = BuildFormBody(items, encodeValues);
    HttpResult r = Perform(url, "a", &body);
    if (!r.ok) return {};
    std::string reply = Trim(FromUtf8(r.body));
    if (!reply.empty() && reply.front() == '?') reply.erase(0, 1);
    if (!reply.empty() && reply.back() == '|') reply.pop_back();
    return reply;
}

HttpResult HttpGet(const std::string& url, const std::string& userAgent) {
    return Perform(url, userAgent.empty() ? Install().pageUserAgent : userAgent, nullptr);
}

bool FetchLines(const std::string& url, std::vector<std::string>& lines) {
    HttpResult r = HttpGet(url);
    if (!r.ok) return false;
    lines = SplitLines(r.body);
    return true;
}

bool ParseServerClock(std::string_view reply, double& serial) {
    if (reply.size() != 17) return false;
    // Positions 9, 12 and 15 (1-based) are separators and are not looked at.
    auto part = [&](std::size_t at, std::size_t n) {
        return ParseInt32(reply.substr(at, n)).value_or(0);
    };
    DateParts p;
    p.year = part(0, 4);
    p.month = part(4, 2);
    p.day = part(6, 2);
    p.hour = part(9, 2);
    p.minute = part(12, 2);
    p.second = part(15, 2);
    if (p.year == 0 || p.month == 0 || p.day == 0) return false;
    if (!IsValidDate(p.year, p.month, p.day) || !IsValidTime(p.hour, p.minute, p.second))
        return false;
    serial = EncodeDateTime(p);
    return true;
}

std::optional<double> AskServerClock() {
    double serial = 0;
    if (ParseServerClock(PostForm(Install().serviceHost + "/program/whattime.php", {}, true),
                         serial))
        return serial;
    return std::nullopt;
}

double ServerNow() {
    return AskServerClock().value_or(AppClock().Now());
}

bool PostFormReached(const std::string& url, const std::vector<std::string>& items,
                     bool encodeValues) {
    std::string body = BuildFormBody(items, encodeValues);
    return Perform(url, "a", &body).ok;
}

}  // namespace tolvan
