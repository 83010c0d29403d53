// The service host's clock: "yyyymmdd hh:nn:ss", 17 characters, local time.
#include <ctime>

#include "endpoints.h"
#include "sandbox.h"

namespace sandbox {

void RegisterClock(Sandbox& sandbox) {
    sandbox.Handle("/program/whattime.php", [](Call& call) {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[32];
        std::strftime(text, sizeof text, "%Y%m%d %H:%M:%S", &tm);
        SendUtf8(call.res, text, "text/plain");
    });
}

}  // namespace sandbox
