// trade: the trade book's yearly day index, as the calendar reads it.
#include <ostream>

#include "base/files.h"
#include "base/text.h"
#include "cli/commands.h"
#include "diary/trade_store.h"

namespace tolvan::cli {

namespace {

constexpr const char* kUsage = "trade year Y";

int RunTrade(Context& ctx) {
    // Unlike the schedule handlers, this one still has the sub-command in args: "trade year 2024"
    // arrives as "year" and "2024".
    if (ctx.args.size() != 2 || ctx.args[0] != "year") return UsageError(ctx, kUsage);
    auto year = ParseInt32(ctx.args[1]);
    if (!year || *year < 1 || *year > 9999) return UsageError(ctx, kUsage);
    TradeStore store;
    if (!LoadTradeStore(store)) {
        ctx.err << "tolvan-cli: cannot read stock.dat or trade.dat\n";
        return 1;
    }
    const std::string path = TradeYearCachePath(*year);
    std::vector<std::string> lines;
    // The index is built on each run and read only if that worked, so the lines printed come from
    // the trade book just loaded. Either failure gives the same message.
    if (!BuildTradeYearCache(store.tradeBook, *year) || !ReadLines(path, lines)) {
        ctx.err << "tolvan-cli: cannot write " << path << "\n";
        return 1;
    }
    // The lines are printed without conversion, as they hold day numbers and book positions, not
    // CP949 text.
    for (const auto& line : lines) ctx.out << line << "\n";
    return 0;
}

const Registrar tradeCommand{{"trade", kUsage,
                              "build the trade book's day index of year Y and print its lines "
                              "(day=positions)",
                              RunTrade}};

}  // namespace

}  // namespace tolvan::cli
