// One profit calculation and the two rules that fill it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/record_field.h"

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

// The record's fields in the order of the record and of its line in mervok.dat. The
// history file, the grid's columns, the workbook and the panel's checks all name a field
// from here.
enum class CalcField {
    None = -1,
    Code,
    Name,
    HopePrice,
    YieldRate,
    BuyPrice,
    Quantity,
    BuyFeePct,
    BuyFeeWon,
    SellFeePct,
    SellFeeWon,
    TaxPct,
    Profit,
    NetBuyAmount,
    BuyAmount,
    BuyFeeAmount,
    NetSellAmount,
    SellAmount,
    SellFeeAmount,
    TaxAmount,
    CalcTime,
};
inline constexpr std::size_t kCalcFieldCount = 20;

struct CalcFieldInfo {
    CalcField id = CalcField::None;
    ColumnField<TCalcRecord> member;
    std::size_t maxBytes = 0;  // a text's byte limit (CP949)
};

namespace calc_fields {
using R = TCalcRecord;
constexpr CalcFieldInfo Text(CalcField id, std::string R::*m, std::size_t maxBytes) {
    return {id, TextField(m), maxBytes};
}
constexpr CalcFieldInfo Whole(CalcField id, int32_t R::*m) {
    return {id, WholeField(m), 0};
}
constexpr CalcFieldInfo Real(CalcField id, double R::*m) {
    return {id, RealField(m), 0};
}
}  // namespace calc_fields

// Every field once, in order.
inline constexpr std::array<CalcFieldInfo, kCalcFieldCount> kCalcFields = [] {
    using namespace calc_fields;
    using F = CalcField;
    return std::array<CalcFieldInfo, kCalcFieldCount>{
        Text(F::Code, &R::Code, 10),
        Text(F::Name, &R::Name, 80),
        Whole(F::HopePrice, &R::HopePrice),
        Real(F::YieldRate, &R::YieldRate),
        Whole(F::BuyPrice, &R::BuyPrice),
        Whole(F::Quantity, &R::Quantity),
        Real(F::BuyFeePct, &R::BuyFeePct),
        Whole(F::BuyFeeWon, &R::BuyFeeWon),
        Real(F::SellFeePct, &R::SellFeePct),
        Whole(F::SellFeeWon, &R::SellFeeWon),
        Real(F::TaxPct, &R::TaxPct),
        Real(F::Profit, &R::Profit),
        Real(F::NetBuyAmount, &R::NetBuyAmount),
        Real(F::BuyAmount, &R::BuyAmount),
        Real(F::BuyFeeAmount, &R::BuyFeeAmount),
        Real(F::NetSellAmount, &R::NetSellAmount),
        Real(F::SellAmount, &R::SellAmount),
        Real(F::SellFeeAmount, &R::SellFeeAmount),
        Real(F::TaxAmount, &R::TaxAmount),
        Real(F::CalcTime, &R::CalcTime),
    };
}();
static_assert(
    [] {
        for (std::size_t i = 0; i < kCalcFieldCount; ++i)
            if (static_cast<std::size_t>(kCalcFields[i].id) != i) return false;
        return true;
    }(),
    "kCalcFields lists the fields in the enum's order");

// The field's entry; `f` is not None.
constexpr const CalcFieldInfo& FieldOf(CalcField f) {
    return kCalcFields[static_cast<std::size_t>(f)];
}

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

struct CalcInputCheck {
    CalcField field = CalcField::None;  // the panel's edit of the field refused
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
