/*
 * Computes a trade in two directions on one TCalcRecord filled in place: profit and yield from a
 * hoped price, or the price that reaches a wanted yield. Input texts go through CheckCalcInputs
 * before ReadCalcInputs, since the readers turn unusable text into 0 without a word. YieldProblem
 * or HopePriceProblem must then return empty before the matching Compute function is relied on,
 * because those divide by amounts that can be zero. ExplainCalc comes last and only formats fields
 * a Compute function has filled.
 */
#include "calc/calc_record.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/format.h"
#include "base/settings.h"
#include "base/text.h"

namespace tolvan {

namespace {

constexpr int64_t kMaxAmount = std::numeric_limits<int32_t>::max();

// The products are 32-bit in the record's terms; forming them in 64 bits keeps a value
// that does not fit from wrapping, and the Problem functions refuse it.
int64_t Product(int32_t price, int32_t quantity) {
    return static_cast<int64_t>(price) * static_cast<int64_t>(quantity);
}

// kMaxAmount is 64-bit, so -kMaxAmount - 1 is exactly the lowest 32-bit value and does not
// overflow.
bool FitsAmount(int64_t v) {
    return v >= -kMaxAmount - 1 && v <= kMaxAmount;
}

// A price of 10,000 and a quantity of 10 give 100,000; a fee of 0.015 % adds 15, so the net is
// 100,015 before any fixed fee.
void FillBuySide(TCalcRecord& r) {
    r.BuyAmount = static_cast<double>(Product(r.BuyPrice, r.Quantity));
    r.NetBuyAmount = (r.BuyAmount * r.BuyFeePct) * 0.01 + r.BuyAmount + r.BuyFeeWon;
}

// Needs BuyAmount and SellAmount in place, so both Compute functions call it last.
void FillFees(TCalcRecord& r) {
    r.BuyFeeAmount = (r.BuyAmount * r.BuyFeePct) * 0.01 + r.BuyFeeWon;
    r.SellFeeAmount = (r.SellAmount * r.SellFeePct) * 0.01 + r.SellFeeWon;
    r.TaxAmount = (r.SellAmount * r.TaxPct) * 0.01;
}

// The share of the sell amount left after the percentage fee and tax: 0.015 and 0.3 leave 0.99685.
double SellDivisor(const TCalcRecord& r) {
    return 1 - (r.SellFeePct + r.TaxPct) * 0.01;
}

std::string Won(double v) {
    static const std::string picture = K(u8"#,##0원");
    return FormatNumber(v, picture);
}

const std::string& CountMissing() {
    static const std::string text = K(u8"갯수를 입력해주세요.");
    return text;
}

const std::string& BuyTooLarge() {
    static const std::string text =
        K(u8"매수금액(매수단가×갯수)이 2,147,483,647원을 넘어 계산할 수 없습니다.");
    return text;
}

const std::string& SellTooLarge() {
    static const std::string text =
        K(u8"매도금액(희망가×갯수)이 2,147,483,647원을 넘어 계산할 수 없습니다.");
    return text;
}

// Digits alone after the money cleaning, too many for 32 bits. A text with a decimal
// point reads as 0 (as the panel reads it) and is not refused here.
bool WholeNumberTooLarge(std::string_view text) {
    // Commas are gone after the cleaning, so "2,147,483,648" is seen as ten digits, which
    // ParseInt32 refuses.
    std::string digits = CleanMoneyText(text);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    return !ParseInt32(digits);
}

}  // namespace

int32_t ReadCalcInteger(std::string_view text) {
    return ParseWon(text);
}

// Takes plain numbers only: "0.3%" reads as 0. A negative rate passes through here and is caught
// by CheckCalcInputs.
double ReadCalcDecimal(std::string_view text) {
    return ParseDecimal(text).value_or(0);
}

void ReadCalcInputs(const CalcInputTexts& t, TCalcRecord& r) {
    r.BuyPrice = ReadCalcInteger(t.buyPrice);
    r.Quantity = ReadCalcInteger(t.quantity);
    r.BuyFeePct = ReadCalcDecimal(t.buyFeePct);
    r.BuyFeeWon = ReadCalcInteger(t.buyFeeWon);
    r.SellFeePct = ReadCalcDecimal(t.sellFeePct);
    r.SellFeeWon = ReadCalcInteger(t.sellFeeWon);
    r.TaxPct = ReadCalcDecimal(t.taxPct);
}

void SetDefaultFees(TCalcRecord& r) {
    r.BuyFeePct = ReadCalcDecimal(kDefaultBuyFeePct);
    r.BuyFeeWon = ReadCalcInteger(kDefaultFixedFee);
    r.SellFeePct = ReadCalcDecimal(kDefaultSellFeePct);
    r.SellFeeWon = ReadCalcInteger(kDefaultFixedFee);
    r.TaxPct = ReadCalcDecimal(kDefaultTaxPct);
}

CalcInputCheck CheckCalcInputs(const CalcInputTexts& t, std::string_view hopePrice) {
    // `name` carries its particle: every whole-number field's name ends in a vowel.
    auto whole = [](std::string_view text, CalcField field,
                    std::u8string_view name) -> CalcInputCheck {
        if (!WholeNumberTooLarge(text)) return {};
        return {field, K(name) + K(u8"는 2,147,483,647 이하로 입력해주세요.")};
    };
    auto rate = [](std::string_view text, CalcField field,
                   std::u8string_view nameWithParticle) -> CalcInputCheck {
        double v = ReadCalcDecimal(text);
        // A rate that is not a number has been read as 0 and so passes.
        if (v >= 0 && v <= 100) return {};
        return {field, K(nameWithParticle) + K(u8" 0에서 100 사이로 입력해주세요.")};
    };
    for (auto check : {
             // All eight checks run while this list is built; its order decides which problem is
             // reported when there are several.
             whole(t.buyPrice, CalcField::BuyPrice, u8"매수단가"),
             whole(t.quantity, CalcField::Quantity, u8"갯수"),
             rate(t.buyFeePct, CalcField::BuyFeePct, u8"매수 수수료(%)는"),
             whole(t.buyFeeWon, CalcField::BuyFeeWon, u8"매수 기본수수료"),
             rate(t.sellFeePct, CalcField::SellFeePct, u8"매도 수수료(%)는"),
             whole(t.sellFeeWon, CalcField::SellFeeWon, u8"매도 기본수수료"),
             rate(t.taxPct, CalcField::TaxPct, u8"세금(%)은"),
             whole(hopePrice, CalcField::HopePrice, u8"희망가"),
         }) {
        if (check.field != CalcField::None) return check;
    }
    return {};
}

std::string CalcInputProblem(const CalcInputTexts& texts, std::string_view hopePrice) {
    return CheckCalcInputs(texts, hopePrice).message;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Since floor rounds
// down, d lies between 0 and 1 for negative values too.
double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double d = v - f;
    if (d > 0.5) return f + 1;
    if (d < 0.5) return f;
    return std::fmod(f, 2) == 0 ? f : f + 1;
}

// Continuing the 100,015 example with a hoped price of 11,000: the sale is 110,000, fee and tax
// take 346.5, the net is 109,653.5, the profit 9,638.5 and the yield about 9.637 %.
double ComputeYield(TCalcRecord& r) {
    FillBuySide(r);
    r.SellAmount = static_cast<double>(Product(r.HopePrice, r.Quantity));
    r.NetSellAmount =
        r.SellAmount - ((r.SellFeePct + r.TaxPct) * r.SellAmount) * 0.01 - r.SellFeeWon;
    r.Profit = r.NetSellAmount - r.NetBuyAmount;
    // Divides by the net buy amount, which YieldProblem has to rule out as zero beforehand.
    r.YieldRate = r.Profit * 100 / r.NetBuyAmount;
    FillFees(r);
    return r.Profit;
}

// Runs ComputeYield backwards: the wanted yield fixes the net sell amount, and from that the gross
// amount and the price follow.
double ComputeHopePrice(TCalcRecord& r) {
    FillBuySide(r);
    r.Profit = (r.YieldRate * r.NetBuyAmount) * 0.01;
    r.NetSellAmount = r.NetBuyAmount + r.Profit;
    // Undoes the deductions: the fixed fee is added back, then the percentages are divided out.
    // 109,653.5 / 0.99685 gives 110,000 again.
    r.SellAmount = (r.SellFeeWon + r.NetSellAmount) / SellDivisor(r);
    // Only the price is rounded; SellAmount keeps its exact value. With 1,000 for a quantity of 3
    // the price is 333, though 3 × 333 is 999.
    double hope = RoundHalfEven(r.SellAmount / r.Quantity);
    // Without a value (see HopePriceProblem) the price stays 0 rather than an undefined cast.
    bool fits = std::isfinite(hope) && hope >= std::numeric_limits<int32_t>::min() &&
                hope <= std::numeric_limits<int32_t>::max();
    r.HopePrice = fits ? static_cast<int32_t>(hope) : 0;
    FillFees(r);
    return r.Profit;
}

std::string YieldProblem(const TCalcRecord& r) {
    if (r.Quantity == 0) return CountMissing();
    if (!FitsAmount(Product(r.BuyPrice, r.Quantity))) return BuyTooLarge();
    if (!FitsAmount(Product(r.HopePrice, r.Quantity))) return SellTooLarge();
    // The net amount is worked out on a copy, so a check leaves the caller's record as it was.
    TCalcRecord probe = r;
    FillBuySide(probe);
    if (probe.NetBuyAmount == 0) return K(u8"실매입금액이 0원이라 수익률을 계산할 수 없습니다.");
    return {};
}

std::string HopePriceProblem(const TCalcRecord& r) {
    if (r.Quantity == 0) return CountMissing();
    if (!FitsAmount(Product(r.BuyPrice, r.Quantity))) return BuyTooLarge();
    if (SellDivisor(r) == 0)
        return K(u8"매도 수수료와 세금의 합이 100%라 희망가를 계산할 수 없습니다.");
    // Past 100 % the divisor turns negative and so would the price.
    if (SellDivisor(r) < 0)
        return K(u8"매도 수수료와 세금의 합이 100%를 넘어 희망가를 계산할 수 없습니다.");
    TCalcRecord probe = r;
    ComputeHopePrice(probe);
    // Rates just short of 100 % give a price past any amount the record can hold.
    double hope = RoundHalfEven(probe.SellAmount / probe.Quantity);
    // Tests the rounded price times the quantity, the product ComputeYield would form from it. As
    // the quantity is at least 1 in size, passing also means the price itself fits 32 bits.
    if (!std::isfinite(hope) || std::fabs(hope * probe.Quantity) > static_cast<double>(kMaxAmount))
        return SellTooLarge();
    return {};
}

CalcExplanation ExplainCalc(const TCalcRecord& r) {
    CalcExplanation e;
    if (r.BuyFeeWon == 0) {
        e.panel1 = K(u8"실매입금액: ") + Won(r.NetBuyAmount) + " = " + Won(r.BuyAmount) +
                   K(u8" + 수수료:") + Won(r.BuyFeeAmount);
    } else {
        // The percentage part is worked out again here because BuyFeeAmount already includes the
        // fixed fee, and the two are shown apart.
        e.panel1 = K(u8"실매입금액: ") + Won(r.NetBuyAmount) + " = " + Won(r.BuyAmount) +
                   K(u8" + 수수료:(") + Won(r.BuyAmount * r.BuyFeePct * 0.01) + "+" +
                   Won(r.BuyFeeWon) + ")";
    }
    if (r.SellFeeWon == 0) {
        e.panel2 = K(u8"실매도금액: ") + Won(r.NetSellAmount) + " = " + Won(r.SellAmount) +
                   K(u8" - 수수료:") + Won(r.SellFeeAmount) + K(u8" - 세금:") + Won(r.TaxAmount);
    } else {
        e.panel2 = K(u8"실매도금액: ") + Won(r.NetSellAmount) + " = " + Won(r.SellAmount) +
                   K(u8" - 수수료:(") + Won(r.SellAmount * r.SellFeePct * 0.01) + "+" +
                   Won(r.SellFeeWon) + K(u8") - 세금: ") + Won(r.TaxAmount);
    }
    e.panel3 = K(u8"실수익금액: ") + Won(r.Profit);
    e.real = Won(r.Profit);
    return e;
}

}  // namespace tolvan
