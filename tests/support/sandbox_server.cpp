/*
 * Starts a sandbox process and talks to it over HTTP on behalf of tests. The constructor spawns
 * the executable with a pipe as its standard output and takes the base URL from the first line it
 * prints; Stop, also called by the destructor, ends and reaps the process. Control calls build a
 * query URL and go through Get or Post, which both finish in Perform, and they report success as a
 * 200 reply. Recorded requests come back as JSON, which JsonReader turns into a Json tree and
 * ParseSandboxRequests into records.
 */
#include "sandbox_server.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tolvan::test {
namespace {

constexpr int kStartTimeoutMs = 10000;

// Reads the sandbox's first line, waiting at most the start time limit in total.
std::string ReadFirstLine(int fd) {
    // One read may bring part of the line or more than the line, so chunks pile up here until a
    // newline shows up. The deadline is fixed before the loop and the remaining time recomputed on
    // each pass, so output that trickles in cannot stretch the limit.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an error from poll, like end of file from read below, ends the wait with
        // whatever has arrived; the caller judges the text.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    // Without a newline, find gives npos and substr returns the whole text, so a partial message
    // still reaches the caller's error.
    return line.substr(0, line.find('\n'));
}

void InitCurl() {
    // Get and Post are static and may run first from several threads; the once flag lets exactly
    // one of them initialise libcurl while the others wait.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    // libcurl aborts the transfer if the callback returns anything but the number of bytes it was
    // given.
    return size * count;
}

// Takes ownership of the handle and cleans it up on success and failure alike, so callers must set
// their options before the call and not touch the handle after it.
HttpReply Perform(CURL* curl, const std::string& url, long timeoutMs) {
    HttpReply reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // Keeps libcurl from using signals for its time limits, which would disturb tests that run
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The asterisk turns proxies off for every host, so proxy variables in the environment cannot
    // divert requests meant for the local sandbox.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    if (timeoutMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // CURLE_OK only means that the transfer completed: a 404 or 500 lands here too, with its
    // status and body.
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        // The string belongs to the handle and dies with it, so it is copied before the cleanup
        // below.
        if (type) reply.contentType = type;
    } else {
        // A transfer cut off midway may have left part of a body; a fresh reply drops it, so
        // failure shows as status 0 with empty texts.
        reply = HttpReply{};
    }
    curl_easy_cleanup(curl);
    return reply;
}

// A small JSON reader, enough for the sandbox's own documents. Strings come back as
// bytes: \u00XX is one byte, other escapes are UTF-8.
struct Json {
    // The kind tells which field below holds the value. Bool has no field of its own and uses
    // number, 1 for true and 0 for false.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // Returns a pointer into this value, valid only while it lives unchanged. Duplicate names
    // yield the first one, and a value that is not an object has no members, so the result is
    // null.
    const Json* Find(const std::string& name) const {
        for (const auto& [key, value] : members) {
            if (key == name) return &value;
        }
        return nullptr;
    }
};

// Recursive descent over one string: i_ is the next unread byte, and each method moves it past
// what it consumed. Errors leave through Fail as an exception carrying that offset.
class JsonReader {
public:
    explicit JsonReader(const std::string& s) : s_(s) {}

    Json Document() {
        Json v = Value();
        Space();
        // Only white space may follow the top value; anything else makes the document bad.
        if (i_ != s_.size()) Fail();
        return v;
    }

private:
    [[noreturn]] void Fail() {
        throw std::runtime_error("bad JSON at offset " + std::to_string(i_));
    }
    void Space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) {
            ++i_;
        }
    }
    // Skips white space first, and that skip stays even when the character does not match. Callers
    // can therefore test for one character after another.
    bool Take(char c) {
        Space();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) Fail();
    }

    Json Value() {
        Space();
        if (i_ >= s_.size()) Fail();
        Json v;
        char c = s_[i_];
        if (c == '{') {
            v.kind = Json::Object;
            ++i_;
            if (Take('}')) return v;
            // After each comma a new key is required, so a trailing comma as in {"a":1,} fails in
            // String at the closing brace.
            do {
                Space();
                std::string key = String();
                Expect(':');
                v.members.emplace_back(std::move(key), Value());
            } while (Take(','));
            Expect('}');
        } else if (c == '[') {
            v.kind = Json::Array;
            ++i_;
            if (Take(']')) return v;
            do v.items.push_back(Value());
            while (Take(','));
            Expect(']');
        } else if (c == '"') {
            v.kind = Json::String;
            v.text = String();
        } else if (s_.compare(i_, 4, "null") == 0) {
            i_ += 4;
        } else if (s_.compare(i_, 4, "true") == 0 || s_.compare(i_, 5, "false") == 0) {
            v.kind = Json::Bool;
            v.number = s_[i_] == 't';
            i_ += s_[i_] == 't' ? 4 : 5;
        } else {
            v.kind = Json::Number;
            size_t used = 0;
            try {
                // The copy is limited to 40 characters so that a number does not copy the rest of
                // the document. stod stops at the first character that does not fit: for "12,3" it
                // gives 12 and used becomes 2.
                v.number = std::stod(s_.substr(i_, 40), &used);
            } catch (...) {
                Fail();
            }
            i_ += used;
        }
        return v;
    }

    unsigned Hex4() {
        if (i_ + 4 > s_.size()) Fail();
        unsigned v = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
        i_ += 4;
        return v;
    }

    // Expects i_ on the opening quote, with white space already skipped by the caller, and leaves
    // it just past the closing one.
    std::string String() {
        if (i_ >= s_.size() || s_[i_] != '"') Fail();
        ++i_;
        std::string out;
        while (true) {
            if (i_ >= s_.size()) Fail();
            char c = s_[i_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) Fail();
            char e = s_[i_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned cp = Hex4();
                    if (cp < 0x100) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                // Quote, backslash and slash stand for themselves after a backslash.
                default:
                    out += e;
            }
        }
    }

    // Only a reference, so the text must outlive the reader.
    const std::string& s_;
    size_t i_ = 0;
};

// A missing member and one of another kind both give an empty string, so optional fields need no
// check by the caller.
std::string Text(const Json& object, const char* name) {
    const Json* v = object.Find(name);
    return v && v->kind == Json::String ? v->text : std::string();
}

}  // namespace

std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte from 0x80 up would otherwise be negative where char is
    // signed, which is invalid for isalnum and a wrong index into hex. A slash, 0x2F, becomes
    // hex[2] and hex[15], that is %2F.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::vector<SandboxRequest> ParseSandboxRequests(const std::string& json) {
    // Malformed text throws from the reader, and a document without a requests array throws below,
    // so an empty result means that the list itself was empty.
    Json doc = JsonReader(json).Document();
    const Json* list = doc.Find("requests");
    if (!list || list->kind != Json::Array) throw std::runtime_error("no requests list");
    std::vector<SandboxRequest> out;
    for (const Json& item : list->items) {
        SandboxRequest r;
        // JSON numbers are held as double, which is exact for whole numbers up to 2^53.
        if (const Json* id = item.Find("id")) r.id = static_cast<uint64_t>(id->number);
        r.time = Text(item, "time");
        r.method = Text(item, "method");
        r.target = Text(item, "target");
        r.path = Text(item, "path");
        r.userAgent = Text(item, "userAgent");
        r.contentType = Text(item, "contentType");
        r.body = Text(item, "body");
        r.tag = Text(item, "tag");
        if (const Json* fields = item.Find("fields")) {
            for (const auto& [name, value] : fields->members) r.fields[name] = value.text;
        }
        out.push_back(std::move(r));
    }
    return out;
}

SandboxServer::SandboxServer(uint64_t seed) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output loses the close-on-exec flag and survives into the child,
    // while both original pipe ends close there at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The sandbox stops on SIGTERM; a test runner that ignores or blocks it must not
    // pass that on.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask and default signals set above take effect only when their flags are given here.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string exe = TOLVAN_SANDBOX_EXE;
    std::string seedText = std::to_string(seed);
    // posix_spawn wants writable char pointers. exe and seedText must stay alive and unchanged
    // until it returns.
    char* argv[] = {exe.data(),
                    const_cast<char*>("--port"),
                    const_cast<char*>("0"),
                    const_cast<char*>("--seed"),
                    seedText.data(),
                    const_cast<char*>("--exit-with-parent"),
                    nullptr};
    int rc = posix_spawn(&pid_, exe.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its write end, or a child that dies early would never produce end of
    // file and ReadFirstLine would wait out its full time limit.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        // Keeps Stop from signalling a process that was never started.
        pid_ = -1;
        throw std::runtime_error("cannot start " + exe);
    }

    std::string line = ReadFirstLine(fds[0]);
    close(fds[0]);
    const std::string prefix = "listening ";
    if (line.rfind(prefix, 0) != 0) {
        // The destructor does not run for an object whose constructor throws, so the child has to
        // be ended here.
        Stop();
        throw std::runtime_error("sandbox did not start: '" + line + "'");
    }
    baseUrl_ = line.substr(prefix.size());
}

SandboxServer::~SandboxServer() {
    Stop();
}

// Sends SIGTERM, polls for about five seconds (500 waits of 10 ms), then kills. The pid is cleared
// once the child is reaped, so a later call, such as the destructor's after an explicit Stop,
// returns -1 and cannot hit a reused pid.
int SandboxServer::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = -1;
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

HttpReply SandboxServer::Get(const std::string& url, long timeoutMs) {
    InitCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    return Perform(curl, url, timeoutMs);
}

HttpReply SandboxServer::Post(const std::string& url, const std::string& body,
                              const std::string& contentType, long timeoutMs,
                              const std::string& userAgent) {
    InitCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    // An empty value removes the Expect header that libcurl may add to larger posts, which could
    // hold the body back while waiting for a 100 Continue.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so body must live until Perform returns. The explicit size
    // lets bodies contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    HttpReply reply = Perform(curl, url, timeoutMs);
    // The handle refers to this list without owning it, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    return reply;
}

bool SandboxServer::Set(const std::string& path, int status, const std::string& body, int delayMs,
                        const std::string& contentType) {
    // The body travels raw so any bytes arrive unchanged.
    std::string url =
        Url("/_control/set?path=" + UrlEncode(path) + "&status=" + std::to_string(status) +
            "&delay_ms=" + std::to_string(delayMs) + "&content_type=" + UrlEncode(contentType));
    // The control handler ignores an empty raw body, so an empty answer has to be asked for with
    // an explicit parameter.
    if (body.empty()) url += "&body=";
    return Post(url, body, "application/octet-stream").status == 200;
}

bool SandboxServer::Delay(const std::string& path, int delayMs) {
    // Sends neither status nor body, which the control handler takes as a delay alone.
    return Get(Url("/_control/set?path=" + UrlEncode(path) +
                   "&delay_ms=" + std::to_string(delayMs)))
               .status == 200;
}

bool SandboxServer::SetQuote(const std::string& code, int price, int prevClose) {
    return Get(Url("/_control/quote?code=" + UrlEncode(code) + "&price=" + std::to_string(price) +
                   "&prev=" + std::to_string(prevClose)))
               .status == 200;
}

bool SandboxServer::Reset() {
    return Get(Url("/_control/reset")).status == 200;
}

std::string SandboxServer::RequestsJson(const std::string& path) const {
    std::string url = Url("/_sandbox/requests.json");
    if (!path.empty()) url += "?path=" + UrlEncode(path);
    return Get(url).body;
}

std::vector<SandboxRequest> SandboxServer::Requests(const std::string& path) const {
    // When the request fails the text is empty, and the parser throws at offset 0 instead of
    // returning an empty list.
    return ParseSandboxRequests(RequestsJson(path));
}

std::string ClosedPortUrl() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port is still zero here, so the system picks a free one, and getsockname reads it back.
    // The socket never listens, and closing it releases the port, so connections there are
    // refused.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace tolvan::test
