// One profit calculation and the two rules that fill it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

struct TCalcRecord {
    std::string Code;  // at most 10 bytes, CP949
    std::string Name;  // at most 80 bytes, CP949
    int32_t HopePrice = 0;
    double YieldRate = 0;
    int32_t BuyPrice = 0;
    int32_t Quantity = 0;
    double BuyFeePct = 0;
    int32_t BuyFeeWon = 0;
    double SellFeePct = 0;
    int32_t SellFeeWon = 0;
    double TaxPct = 0;
    double Profit = 0;
    double NetBuyAmount = 0;
    double BuyAmount = 0;
    double BuyFeeAmount = 0;
    double NetSellAmount = 0;
    double SellAmount = 0;
    double SellFeeAmount = 0;
    double TaxAmount = 0;
    double CalcTime = 0;

    bool operator==(const TCalcRecord&) const = default;
};

using CalcHistory = std::vector<TCalcRecord>;

// Fill the results (fields 4, 12-19) from the hope price; returns Profit.
double ComputeYield(TCalcRecord& r);
// Fill the hope price and results from the yield; returns Profit.
double ComputeHopePrice(TCalcRecord& r);

// The input texts of the calculator panel (CP949) and the way it reads them: prices,
// count and fixed fees through the money cleaning as 32-bit integers, rates as plain
// decimals; 0 when a text is no number.
struct CalcInputTexts {
    std::string buyPrice, quantity, buyFeePct, buyFeeWon, sellFeePct, sellFeeWon, taxPct;
};
int32_t ReadCalcInteger(std::string_view text);
double ReadCalcDecimal(std::string_view text);
// Fills BuyPrice, Quantity and the fee and tax fields.
void ReadCalcInputs(const CalcInputTexts& texts, TCalcRecord& r);

// The calculator's initial fee and tax rates (base/settings.h names them once) into
// BuyFeePct, SellFeePct and TaxPct; the fixed fees become 0.
void SetDefaultFees(TCalcRecord& r);

// The panel's edits that CheckCalcInputs can refuse.
enum class CalcField {
    None,
    BuyPrice,
    Quantity,
    BuyFeePct,
    BuyFeeWon,
    SellFeePct,
    SellFeeWon,
    TaxPct,
    HopePrice
};
struct CalcInputCheck {
    CalcField field = CalcField::None;
    std::string message;  // CP949, shown with caption "Tolvan" as a warning; empty when fine
};
// Refuses a rate outside 0-100 % and a whole number that does not fit in 32 bits after
// the money cleaning, in the order of the panel's edits, with a message naming the field.
// What the cleaning accepts otherwise stays accepted (a text that is no number still
// reads as 0). `hopePrice` is checked only when not empty.
CalcInputCheck CheckCalcInputs(const CalcInputTexts& texts, std::string_view hopePrice = {});
// The message of CheckCalcInputs alone.
std::string CalcInputProblem(const CalcInputTexts& texts, std::string_view hopePrice = {});

// Why a calculation has no value (division by zero); empty when it can be computed.
// Texts in CP949, shown with caption "Tolvan" as a warning.
std::string YieldProblem(const TCalcRecord& r);
std::string HopePriceProblem(const TCalcRecord& r);

// The status bar texts and EdReal of a computed record (CP949).
struct CalcExplanation {
    std::string panel1, panel2, panel3, real;
};
CalcExplanation ExplainCalc(const TCalcRecord& r);

// Round half to even, as the hope price and the tick rounding need.
double RoundHalfEven(double v);

}  // namespace tolvan
