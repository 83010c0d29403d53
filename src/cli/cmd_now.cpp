// now: the server clock the program uses, or the local clock when the server fails.
#include <ostream>

#include "base/clock.h"
#include "base/datetime.h"
#include "base/http.h"
#include "cli/commands.h"

namespace tolvan::cli {

namespace {

int RunNow(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, "now");
    const std::optional<double> answer = AskServerClock();
    const bool server = answer.has_value();
    const double serial = answer.value_or(AppClock().Now());
    ctx.out << "Now=" << FormatDateTime("yyyy-mm-dd hh:nn:ss", serial) << "\n";
    ctx.out << "Source=" << (server ? "server" : "local") << "\n";
    return 0;
}

const Registrar nowCommand{{"now", "now",
                            "the date and time of the service host, else of this machine", RunNow,
                            FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
