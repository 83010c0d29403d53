// calc yield / calc hope, tick, history.
#include <ostream>

#include "base/format.h"
#include "base/settings.h"
#include "base/text.h"
#include "calc/calc_record.h"
#include "calc/history_store.h"
#include "calc/tick.h"
#include "cli/commands.h"

namespace tolvan::cli {

namespace {

// The short form for `help`; a usage error shows every option.
constexpr const char* kCalcUsage = "calc yield|hope --buy N --qty N --hope N|--yield R [...]";
constexpr const char* kCalcFullUsage =
    "calc yield --buy N --qty N --hope N [--buy-fee R] [--buy-fixed N] [--sell-fee R] "
    "[--sell-fixed N] [--tax R]\n       tolvan-cli calc hope --buy N --qty N --yield R "
    "[same options]";
constexpr const char* kTickUsage = "tick PRICE --kospi|--kosdaq";
constexpr const char* kHistoryUsage = "history";

// After the strict check of the command line the options are read as the panel reads
// its edits.
int32_t IntegerText(const std::string& utf8) {
    return ReadCalcInteger(FromUtf8(utf8));
}
double DecimalText(const std::string& utf8) {
    return ReadCalcDecimal(FromUtf8(utf8));
}

// Takes messages in the program's own code page 949 and converts them for the terminal. Returning
// the exit code lets a caller report and leave in one statement. It is for input that is well
// formed but refused; malformed command lines go to UsageError.
int Fail(Context& ctx, const std::string& cp949) {
    ctx.err << ToUtf8(cp949) << "\n";
    return 1;
}

// Works in stages: take the options, check their text strictly, apply the panel's refusals, fill
// one record, compute the missing side, print. For "calc hope --buy 10000 --qty 10 --yield 5",
// yield is false, rate is "5", YieldRate becomes 5 and ComputeHopePrice works out HopePrice.
// Nothing is written to ctx.out before the calculation has succeeded.
int RunCalc(Context& ctx) {
    // A copy, because the options are removed from it one by one. Whatever is left at the end was
    // not recognised.
    auto args = ctx.args;
    if (args.empty() || (args[0] != "yield" && args[0] != "hope"))
        return UsageError(ctx, kCalcFullUsage);
    const bool yield = args[0] == "yield";
    args.erase(args.begin());

    // Options the panel starts with when not given.
    std::string buy, qty, hope, rate, buyFee{kDefaultBuyFeePct}, buyFixed{kDefaultFixedFee},
        sellFee{kDefaultSellFeePct}, sellFixed{kDefaultFixedFee}, tax{kDefaultTaxPct};
    // Shared by the TakeOption calls below, so one test afterwards catches an option that lacks
    // its value.
    bool ok = true;
    bool hasBuy = TakeOption(args, "buy", buy, ok);
    bool hasQty = TakeOption(args, "qty", qty, ok);
    // Only the target that belongs to the chosen mode is taken. With "calc yield --yield 5" the
    // option stays in args and the check below turns it into a usage error.
    bool hasTarget =
        yield ? TakeOption(args, "hope", hope, ok) : TakeOption(args, "yield", rate, ok);
    TakeOption(args, "buy-fee", buyFee, ok);
    TakeOption(args, "buy-fixed", buyFixed, ok);
    TakeOption(args, "sell-fee", sellFee, ok);
    TakeOption(args, "sell-fixed", sellFixed, ok);
    TakeOption(args, "tax", tax, ok);
    if (!ok || !args.empty() || !hasBuy || !hasQty || !hasTarget)
        return UsageError(ctx, kCalcFullUsage);
    // Unlike the panel's edits, a number here is only what it plainly says: "1e3",
    // "-5", "12,000" or "nan" is a usage error rather than a number read some other way.
    for (const std::string* whole : {&buy, &qty, &buyFixed, &sellFixed})
        if (!IsWholeNumberText(*whole)) return UsageError(ctx, kCalcFullUsage);
    if (yield && !IsWholeNumberText(hope)) return UsageError(ctx, kCalcFullUsage);
    if (!yield && !IsDecimalText(rate, true)) return UsageError(ctx, kCalcFullUsage);
    for (const std::string* pct : {&buyFee, &sellFee, &tax})
        if (!IsDecimalText(*pct, true)) return UsageError(ctx, kCalcFullUsage);

    // The panel's checks, then its refusals of rates and amounts no record can hold.
    if (DecimalText(buy) == 0) return Fail(ctx, K(u8"매수단가를 입력해주세요."));
    if (yield && DecimalText(hope) == 0) return Fail(ctx, K(u8"희망가를 입력해주세요."));
    if (!yield && DecimalText(rate) == 0) return Fail(ctx, K(u8"수익률을 입력해주세요."));
    CalcInputTexts texts{buy, qty, buyFee, buyFixed, sellFee, sellFixed, tax};
    // In hope mode the hope price is the result, so an empty text is passed in its place. This
    // check has to come before the texts are turned into record fields, since it refuses values
    // the record cannot hold.
    if (auto problem = CalcInputProblem(texts, yield ? hope : std::string()); !problem.empty())
        return Fail(ctx, problem);

    TCalcRecord r;
    ReadCalcInputs(texts, r);
    // The two modes mirror each other: one stores HopePrice and computes the yield, the other
    // stores YieldRate and computes the price. Each has its own check on the filled record, which
    // must pass before the computation runs.
    if (yield) {
        r.HopePrice = IntegerText(hope);
        if (auto problem = YieldProblem(r); !problem.empty()) return Fail(ctx, problem);
        ComputeYield(r);
    } else {
        r.YieldRate = DecimalText(rate);
        if (auto problem = HopePriceProblem(r); !problem.empty()) return Fail(ctx, problem);
        ComputeHopePrice(r);
    }

    // Integers and fractions share this one printer. A 32-bit integer converts to double exactly,
    // so the whole amounts lose nothing on the way.
    auto line = [&ctx](const char* key, double v) {
        ctx.out << key << "=" << FloatToGeneral(v) << "\n";
    };
    line("HopePrice", r.HopePrice);
    line("YieldRate", r.YieldRate);
    line("BuyPrice", r.BuyPrice);
    line("Quantity", r.Quantity);
    line("BuyFeePct", r.BuyFeePct);
    line("BuyFeeWon", r.BuyFeeWon);
    line("SellFeePct", r.SellFeePct);
    line("SellFeeWon", r.SellFeeWon);
    line("TaxPct", r.TaxPct);
    line("Profit", r.Profit);
    line("NetBuyAmount", r.NetBuyAmount);
    line("BuyAmount", r.BuyAmount);
    line("BuyFeeAmount", r.BuyFeeAmount);
    line("NetSellAmount", r.NetSellAmount);
    line("SellAmount", r.SellAmount);
    line("SellFeeAmount", r.SellFeeAmount);
    line("TaxAmount", r.TaxAmount);
    // Must follow the computation, because the explanation is built from the finished record,
    // results included.
    CalcExplanation e = ExplainCalc(r);
    ctx.out << "Panel1=" << OutField(e.panel1) << "\n"
            << "Panel2=" << OutField(e.panel2) << "\n"
            << "Panel3=" << OutField(e.panel3) << "\n"
            << "Real=" << OutField(e.real) << "\n";
    return 0;
}

int RunTick(Context& ctx) {
    auto args = ctx.args;
    bool kospi = TakeFlag(args, "kospi");
    bool kosdaq = TakeFlag(args, "kosdaq");
    // Equal flags mean that both markets were given or neither was; exactly one is required.
    if (kospi == kosdaq || args.size() != 1) return UsageError(ctx, kTickUsage);
    // The text check runs first, so ParseDecimal sees only plain decimals. A refusal by either one
    // ends as nullopt and gives the same usage error.
    auto price = IsDecimalText(args[0], false) ? ParseDecimal(args[0]) : std::nullopt;
    if (!price) return UsageError(ctx, kTickUsage);
    // One flag is enough here: after the check above, kospi being false means that kosdaq was
    // given.
    ctx.out << "Price=" << RoundToTick(*price, kospi) << "\n";
    return 0;
}

int RunHistory(Context& ctx) {
    if (!ctx.args.empty()) return UsageError(ctx, kHistoryUsage);
    // Readability is tested separately because the loop below just walks the returned records and
    // has no failure status to look at. Without this test an unreadable file could pass for an
    // empty history.
    if (!CheckReadable(ctx, CalcHistoryPath(), "mervok.dat")) return 1;
    for (const auto& r : LoadCalcHistory()) ctx.out << OutField(CalcHistoryLine(r)) << "\n";
    return 0;
}

const Registrar calcCommand{{"calc", kCalcUsage,
                             "yield from a hope price or hope price from a yield, as the "
                             "calculator panel works them out (nothing is stored)",
                             RunCalc, FolderSetup::ReadOnly}};
const Registrar tickCommand{{"tick", kTickUsage,
                             "a price rounded to the exchange's price steps of a market", RunTick,
                             FolderSetup::ReadOnly}};
const Registrar historyCommand{{"history", kHistoryUsage,
                                "the calculation history (mervok.dat), one record a line",
                                RunHistory, FolderSetup::ReadOnly}};

}  // namespace

}  // namespace tolvan::cli
