// Web access over libcurl: blocking, one handle per request, no cookies, redirects
// followed, time limits and a reply size cap (httpMaxBytes) from install.ini. libcurl is
// loaded on the first request; when it cannot be, every request fails with that reason.
// Every function may be called from several threads at once: nothing is shared between
// requests but libcurl's one-time loading and global set-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// How a percent-encoding writes the bytes: the marks kept besides ASCII letters and
// digits, what a blank becomes, and the case of the hex digits. The services decode each
// of their encodings byte for byte.
struct PercentStyle {
    std::string_view kept;
    std::string_view blank;
    bool upperHex;
};
// The UTF-8 bytes of the CP949 text: kept bytes pass, a blank becomes `blank`, every
// other byte "%" and two hex digits.
std::string PercentEncode(std::string_view cp949, const PercentStyle& style);

// UTF-8 bytes of the CP949 text; unreserved bytes pass, space "%20", others "%xx".
std::string UrlEncodeUtf8(std::string_view cp949);
// The HTTP client's standard form encoding of one CP949 text (UTF-8, "+" for space,
// "%XX" upper-case for everything but letters, digits and "*-._").
std::string FormEncode(std::string_view cp949);
// The body PostForm sends for the items (name, value alternating; odd last ignored).
std::string BuildFormBody(const std::vector<std::string>& items, bool encodeValues);

// POST with User-Agent "a"; the reply taken as UTF-8 and returned in CP949, trimmed,
// one leading "?" and then one trailing "|" removed. Any failure gives "".
std::string PostForm(const std::string& url, const std::vector<std::string>& items,
                     bool encodeValues);

// PostForm for callers that ignore the reply but must know whether the post arrived:
// true when the service answered with a 2xx status.
bool PostFormReached(const std::string& url, const std::vector<std::string>& items,
                     bool encodeValues);

struct HttpResult {
    bool ok = false;  // transfer completed with a 2xx status
    long status = 0;
    std::string body;   // bytes as received
    std::string error;  // curl's text when !ok, or "reply larger than N bytes"
};
// GET with the given User-Agent (pageUserAgent when empty).
HttpResult HttpGet(const std::string& url, const std::string& userAgent = {});

// GET; on success `lines` becomes the body's lines (no conversion); else unchanged.
bool FetchLines(const std::string& url, std::vector<std::string>& lines);

// The service host's clock ("/program/whattime.php", 17 characters); nothing when the
// request fails or the reply is not a date-time.
std::optional<double> AskServerClock();
// AskServerClock, else AppClock().
double ServerNow();
// Parses a clock reply; false unless 17 characters forming a valid date-time.
bool ParseServerClock(std::string_view reply, double& serial);

// Requests running on other threads: the windows' workers count theirs here, so whatever
// changes the install settings or the program folder they read (the exit, a test's
// fixtures) can wait until none runs.
void RequestStarted();
void RequestEnded();
int RequestsInFlight();
// Waits up to `ms` until no request runs; false when some still do.
bool WaitForRequests(int ms);

}  // namespace tolvan
