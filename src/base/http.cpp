#include "http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "clock.h"
#include "datetime.h"
#include "install.h"
#include "text.h"

namespace tolvan {

namespace {

// libcurl is opened on the first request rather than linked, so the program's start
// does not pay for it and its TLS and Kerberos libraries.
struct CurlApi {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    std::string error;  // why it could not be loaded; empty when it was
};

template <class Fn>
bool Bind(void* lib, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!fn && error.empty()) error = std::string("libcurl lacks ") + name;
    return fn != nullptr;
}

CurlApi LoadCurl() {
    CurlApi api{};
    // Never closed: handles may be in use on other threads until the process ends.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        api.error = std::string("libcurl could not be loaded: ") + (why ? why : "libcurl.so.4");
        return api;
    }
    std::string& e = api.error;
    bool ok = Bind(lib, "curl_global_init", api.globalInit, e) &
              Bind(lib, "curl_easy_init", api.easyInit, e) &
              Bind(lib, "curl_easy_setopt", api.easySetopt, e) &
              Bind(lib, "curl_easy_perform", api.easyPerform, e) &
              Bind(lib, "curl_easy_getinfo", api.easyGetinfo, e) &
              Bind(lib, "curl_easy_strerror", api.easyStrerror, e) &
              Bind(lib, "curl_easy_cleanup", api.easyCleanup, e) &
              Bind(lib, "curl_slist_append", api.slistAppend, e) &
              Bind(lib, "curl_slist_free_all", api.slistFreeAll, e);
    if (ok && api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) e = "curl_global_init failed";
    return api;
}

// Loaded once, by whichever thread asks first (a static's set-up is thread-safe).
const CurlApi& Curl() {
    static const CurlApi api = LoadCurl();
    return api;
}

// The body as it arrives, refused as soon as it passes the cap (never held whole).
struct Sink {
    std::string* body;
    int64_t maxBytes;
    bool tooLarge = false;
};

// The buffer grows by doubling, but never past the cap, and straight to the cap once
// half of it is passed: the old and the new buffer together stay within the cap.
void MakeRoom(std::string& body, std::size_t need, std::size_t cap) {
    if (need <= body.capacity()) return;
    std::size_t grown = std::max(need, body.capacity() * 2);
    if (grown > cap / 2) grown = cap;
    body.reserve(grown);
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (static_cast<int64_t>(sink->body->size() + n) > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    MakeRoom(*sink->body, sink->body->size() + n, static_cast<std::size_t>(sink->maxBytes));
    sink->body->append(data, n);
    return n;
}

// One request on a fresh handle: no cookies, no proxy, redirects followed, time limits.
HttpResult Perform(const std::string& url, const std::string& userAgent, const std::string* body) {
    HttpResult result;
    const CurlApi& api = Curl();
    if (!api.error.empty()) {
        result.error = api.error;
        return result;
    }
    CURL* curl = api.easyInit();
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    // Taken once, so a request on a worker thread keeps one set of limits throughout.
    const long connectTimeout = Install().httpConnectTimeout;
    const long timeout = Install().httpTimeout;
    Sink sink{&result.body, Install().httpMaxBytes};
    curl_slist* headers = nullptr;
    api.easySetopt(curl, CURLOPT_URL, url.c_str());
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(curl, CURLOPT_MAXREDIRS, 10L);
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    api.easySetopt(curl, CURLOPT_TIMEOUT, timeout);
    // A declared length past the cap is refused before any of the body comes.
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(curl, CURLOPT_PROXY, "");
    api.easySetopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &sink);
    if (body) {
        headers = api.slistAppend(headers, "Content-Type: application/x-www-form-urlencoded");
        headers = api.slistAppend(headers, "Expect:");
        api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
        api.easySetopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        api.easySetopt(curl, CURLOPT_POSTFIELDS, body->c_str());
    }
    CURLcode code = api.easyPerform(curl);
    api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "reply larger than " + std::to_string(sink.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.error = api.easyStrerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    if (!result.ok) std::string().swap(result.body);  // a refused reply's buffer goes too
    api.slistFreeAll(headers);
    api.easyCleanup(curl);
    return result;
}

}  // namespace

std::string PercentEncode(std::string_view cp949, const PercentStyle& style) {
    const char* hex = style.upperHex ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned char c : ToUtf8(cp949)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            style.kept.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += style.blank;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string UrlEncodeUtf8(std::string_view cp949) {
    return PercentEncode(cp949, {"@!$'()*-._", "%20", false});
}

std::string FormEncode(std::string_view cp949) {
    return PercentEncode(cp949, {"*-._", "+", true});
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

namespace {

// Never destroyed: a worker may still end its request while the process exits.
struct InFlight {
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
};
InFlight& Counter() {
    static InFlight* counter = new InFlight;
    return *counter;
}

}  // namespace

void RequestStarted() {
    std::lock_guard lock(Counter().mutex);
    ++Counter().count;
}

void RequestEnded() {
    InFlight& c = Counter();
    std::lock_guard lock(c.mutex);
    if (--c.count == 0) c.done.notify_all();
}

int RequestsInFlight() {
    std::lock_guard lock(Counter().mutex);
    return Counter().count;
}

bool WaitForRequests(int ms) {
    InFlight& c = Counter();
    std::unique_lock lock(c.mutex);
    return c.done.wait_for(lock, std::chrono::milliseconds(ms), [&c] { return c.count == 0; });
}

bool PostFormReached(const std::string& url, const std::vector<std::string>& items,
                     bool encodeValues) {
    std::string body = BuildFormBody(items, encodeValues);
    return Perform(url, "a", &body).ok;
}

}  // namespace tolvan
