// quote: a stock's quote read from the portal or from a saved page.
#include <ostream>

#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "cli/commands.h"
#include "quotes/quote_reader.h"

namespace tolvan::cli {

namespace {

// Prints a stock's quote from a live page or from a saved one. Both sources end in ApplyQuotePage,
// which fills a WatchStock and returns a status, so a saved page is read exactly as a fetched one
// would be. Figures are printed only when that status is Ok.
constexpr const char* kQuoteUsage = "quote CODE | quote --file PAGE";

int RunQuote(Context& ctx) {
    std::string file;
    bool ok = true;
    bool fromFile = TakeOption(ctx.args, "file", file, ok);
    // The two forms exclude each other: with --file no code may remain, and without it there must
    // be exactly one.
    if (!ok || (fromFile ? !ctx.args.empty() : ctx.args.size() != 1))
        return UsageError(ctx, kQuoteUsage);

    WatchStock stock;
    QuoteStatus status;
    if (fromFile) {
        QuotePage page;
        if (!ReadFileBytes(file, page.body)) {
            ctx.err << "tolvan-cli: cannot read " << file << "\n";
            return 1;
        }
        // No fetch took place to set this, so a page read from disk has to be marked as received
        // by hand.
        page.received = true;
        status = ApplyQuotePage(page, stock);
    } else {
        if (!ArgumentToCp949(ctx, ctx.args[0], stock.code)) return 1;
        status = ApplyQuotePage(FetchQuotePage(stock.code), stock);
    }
    if (status != QuoteStatus::Ok) {
        ctx.err << ToUtf8(QuoteStatusMessage(status)) << "\n";
        return 1;
    }
    ctx.out << "Price=" << stock.price << "\n"
            << "ChangeRate=" << FloatToGeneral(stock.changeRate) << "\n"
            << "PrevClose=" << stock.prevClose << "\n"
            << "UpperLimit=" << stock.upperLimit << "\n"
            << "LowerLimit=" << stock.lowerLimit << "\n"
            << "Volume=" << stock.volume << "\n";
    return 0;
}

const Registrar quoteCommand{
    {"quote", kQuoteUsage,
     "a stock's price, change rate, previous close, limits and volume from its quote page",
     RunQuote, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
