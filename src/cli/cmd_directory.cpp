// tab, market, codes: the stock-code directory.
#include <ostream>

#include "base/install.h"
#include "base/text.h"
#include "cli/commands.h"
#include "directory/code_directory.h"

namespace tolvan::cli {

namespace {

// Looks up stock names and codes: the search tab of a name, the market of a code, or the whole
// directory as rows. The tab is worked out from the name alone, while the other two need the code
// directory and share NoDirectory for the case where it cannot be had. Arguments are converted
// from UTF-8 before the lookup.
constexpr const char* kTabUsage = "tab NAME";
constexpr const char* kMarketUsage = "market CODE";
constexpr const char* kCodesUsage = "codes";

int RunTab(Context& ctx) {
    if (ctx.args.size() != 1) return UsageError(ctx, kTabUsage);
    ctx.out << "Tab=" << TabOfName(FromUtf8(ctx.args[0])) << "\n";
    return 0;
}

// Without the directory every code would read as not listed.
int NoDirectory(Context& ctx) {
    ctx.err << "tolvan-cli: there is no code.dat in the program folder and the code directory "
               "could not be fetched from "
            << Install().serviceHost << "\n";
    return 1;
}

int RunMarket(Context& ctx) {
    if (ctx.args.size() != 1 || ctx.args[0].empty()) return UsageError(ctx, kMarketUsage);
    // Two outcomes must be kept apart. An empty optional means there was no directory to search
    // and is an error, while -1 is a real answer, meaning not listed, and exits with 0.
    std::optional<int> market = TryMarketOfCode(FromUtf8(ctx.args[0]));
    if (!market) return NoDirectory(ctx);
    ctx.out << "Market=" << *market << "\n";
    return 0;
}

int RunCodes(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, kCodesUsage);
    std::vector<TCodeEntry> entries;
    if (!TryLoadCodeDirectory(entries)) return NoDirectory(ctx);
    // The flag here is 1 for the main market and 0 otherwise. The market command prints 0 for the
    // main market, so the two outputs must not be mixed up.
    for (const auto& e : entries)
        ctx.out << OutField(e.Code) << "|" << (e.IsKospi ? "1" : "0") << "|" << OutField(e.Name)
                << "\n";
    return 0;
}

const Registrar tabCommand{{"tab", kTabUsage,
                            "the company search tab (0-14) a name is listed under", RunTab,
                            FolderSetup::ReadOnly}};
const Registrar marketCommand{{"market", kMarketUsage,
                               "the market of a stock code: 0 main, 1 KOSDAQ, -1 not listed",
                               RunMarket, FolderSetup::ReadOnly}};
const Registrar codesCommand{
    {"codes", kCodesUsage, "the stock-code directory as code|1|name (main market) or code|0|name",
     RunCodes, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
