// The service host's holiday list and the queue of scheduled phone messages.
#include <string>

#include "endpoints.h"
#include "sandbox.h"
#include "text.h"

namespace sandbox {
namespace {

// Korean public holidays, "id=lunar|days|month/day|name[|year]". Lunar new year and the
// harvest festival span three days around their date.
constexpr const char* kHolidays =
    "ho00001=0|1|1/1|신정\r\n"
    "ho00002=1|3|1/1|설날\r\n"
    "ho00003=0|1|3/1|삼일절\r\n"
    "ho00004=1|1|4/8|석가탄신일\r\n"
    "ho00005=0|1|5/5|어린이날\r\n"
    "ho00006=0|1|6/6|현충일\r\n"
    "ho00007=0|1|8/15|광복절\r\n"
    "ho00008=1|3|8/15|추석\r\n"
    "ho00009=0|1|10/3|개천절\r\n"
    "ho00010=0|1|10/9|한글날\r\n"
    "ho00011=0|1|12/25|성탄절\r\n"
    "ho00012=0|1|6/3|전국동시지방선거|2026\r\n";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The message text arrives in the service's own encoding inside the form value.
std::string DecodeContent(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 &&
                   HexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

void RegisterSchedule(Sandbox& sandbox) {
    sandbox.Handle("/program/holiday.dat", [text = Cp949(kHolidays)](Call& call) {
        call.res.set_content(text, "text/plain; charset=euc-kr");
    });
    // Replies are not read by the program; the journal keeps what was asked, the password
    // left out of the shown fields.
    sandbox.Handle("/message/delmssg.php", [&sandbox](Call& call) {
        sandbox.Records().Annotate(call.recordId, "schedule-withdraw",
                                   {{"id", Param(call.req, "id")}});
        SendUtf8(call.res, "0", "text/plain");
    });
    sandbox.Handle("/message/addmssg.php", [&sandbox](Call& call) {
        const std::string content = Param(call.req, "content");
        sandbox.Records().Annotate(call.recordId, "schedule-queue",
                                   {{"time", Param(call.req, "time")},
                                    {"id", Param(call.req, "id")},
                                    {"cell", Param(call.req, "cell")},
                                    {"content", content},
                                    {"text", DecodeContent(content)}});
        SendUtf8(call.res, "0", "text/plain");
    });
}

}  // namespace sandbox
