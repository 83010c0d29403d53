// book: the trade book as loaded from stock.dat and trade.dat.
#include <ostream>

#include "base/datetime.h"
#include "base/text.h"
#include "cli/commands.h"
#include "diary/trade_store.h"

namespace tolvan::cli {

namespace {

// Prints the trade book as one bar-separated row per trade, or exits with 1 when the two data
// files cannot be loaded. The store is loaded once into a local, and the rows come out in the
// order its tradeView holds them, with no sorting here. An empty book prints nothing and still
// exits with 0.
constexpr const char* kBookUsage = "book";

int RunBook(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, kBookUsage);
    TradeStore store;
    if (!LoadTradeStore(store)) {
        ctx.err << "tolvan-cli: cannot read stock.dat or trade.dat\n";
        return 1;
    }
    for (const TradeRow* r : store.tradeView) {
        // A tradeDate of 0 means no date is set. It gives an empty field, so the row reads
        // "id|code|name||..." and keeps its ten columns.
        std::string date = r->tradeDate != 0 ? FormatDateTime("yyyy.mm.dd", r->tradeDate) : "";
        // A trade may have no linked stock. The null check then leaves the name empty while the
        // code still comes from the trade itself.
        ctx.out << OutField(r->id) << "|" << OutField(r->code) << "|"
                << OutField(r->stock ? r->stock->name : std::string()) << "|" << date << "|"
                << r->hopePrice1 << "|" << r->buyPrice << "|" << r->quantity << "|" << r->newsSite
                << "|" << r->talkSite << "|" << r->hopePrice2 << "\n";
    }
    return 0;
}

const Registrar bookCommand{
    {"book", kBookUsage,
     "the trade book, one row a line: "
     "id|code|name|date|hopePrice1|buyPrice|quantity|newsSite|talkSite|hopePrice2",
     RunBook, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
