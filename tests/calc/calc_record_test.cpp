/*
 * Checks the yield calculator against worked amounts, bit for bit in places. ComputeYield goes
 * from a hope price to profit and yield, ComputeHopePrice from a yield back to a price; both fill
 * in the amounts of the record they are given, which ExplainCalc then turns into the panel's
 * texts. CheckCalcInputs judges the texts as typed, while YieldProblem and HopePriceProblem judge
 * a record for divisions without a value and for amounts past 32 bits. Many tests start from the
 * record built by Trade and change only the fields they are about.
 */
#include "calc/calc_record.h"

#include <gtest/gtest.h>

#include "base/format.h"
#include "base/text.h"

namespace tolvan {
namespace {

// The calculator panel's usual trade: 37 shares bought at 12,000 won.
TCalcRecord Trade(int32_t buyFixed = 0, int32_t sellFixed = 0) {
    // HopePrice and YieldRate are left unset: a test fills in the one its calculation starts from,
    // and the calculation fills in the other.
    TCalcRecord r;
    r.BuyPrice = 12000;
    r.Quantity = 37;
    r.BuyFeePct = 0.015;
    r.BuyFeeWon = buyFixed;
    r.SellFeePct = 0.015;
    r.SellFeeWon = sellFixed;
    r.TaxPct = 0.3;
    return r;
}

std::string G(double v) {
    return FloatToGeneral(v);
}

// Buying costs 12,000 × 37 = 444,000 plus 0.015 % (66.6). Selling brings 13,550 × 37 = 501,350
// less 0.015 % (75.2025) and 0.3 % tax (1,504.05). The profit is the difference of the two net
// amounts, and the yield is that profit as a percentage of the net buy amount, not of the plain
// 444,000.
TEST(ComputeYield, WorkedExampleToTheDigit) {
    TCalcRecord r = Trade();
    r.HopePrice = 13550;
    double profit = ComputeYield(r);

    EXPECT_EQ(profit, r.Profit);
    // As the history file writes them (15 significant digits).
    EXPECT_EQ(G(r.BuyAmount), "444000");
    EXPECT_EQ(G(r.NetBuyAmount), "444066.6");
    EXPECT_EQ(G(r.SellAmount), "501350");
    EXPECT_EQ(G(r.NetSellAmount), "499770.7475");
    EXPECT_EQ(G(r.Profit), "55704.1475");
    EXPECT_EQ(G(r.YieldRate), "12.5440975520339");
    // Compared as a double, beyond the 15 digits above, so even a reordering of the arithmetic
    // that changes only the last bit can fail here.
    EXPECT_EQ(r.YieldRate, 12.544097552033866);
    EXPECT_EQ(FormatNumber(r.YieldRate, "#,##0.##"), "12.54");
    EXPECT_EQ(G(r.BuyFeeAmount), "66.6");
    EXPECT_EQ(G(r.SellFeeAmount), "75.2025");
    EXPECT_EQ(G(r.TaxAmount), "1504.05");
    EXPECT_EQ(r.HopePrice, 13550);  // an input, untouched
}

// A fixed fee is added to the percentage fee of its side: 66.6 + 1,500 = 1,566.6. It raises the
// net buy amount and lowers the net sell amount, so the profit falls by 3,000 in all.
TEST(ComputeYield, FixedFeesOnBothSides) {
    TCalcRecord r = Trade(1500, 1500);
    r.HopePrice = 13550;
    ComputeYield(r);
    EXPECT_EQ(G(r.NetBuyAmount), "445566.6");
    EXPECT_EQ(G(r.NetSellAmount), "498270.7475");
    EXPECT_NEAR(r.YieldRate, 11.8286, 0.00005);
    EXPECT_EQ(G(r.BuyFeeAmount), "1566.6");
    EXPECT_EQ(G(r.SellFeeAmount), "1575.2025");
    EXPECT_EQ(G(r.TaxAmount), "1504.05");  // tax has no fixed part
}

TEST(ComputeYield, HopePriceThatReadAsZeroGivesMinus100) {
    // A hope price typed with a decimal part passes the panel's check but reads as 0.
    TCalcRecord r = Trade();
    r.HopePrice = ParseWon("13550.5");
    ASSERT_EQ(r.HopePrice, 0);
    ComputeYield(r);
    EXPECT_EQ(r.SellAmount, 0);
    // Nothing comes back from the sale and there is no fixed sell fee, so the loss is exactly the
    // whole net buy amount.
    EXPECT_EQ(r.YieldRate, -100);
    EXPECT_EQ(r.Profit, -r.NetBuyAmount);
}

// The calculation runs backwards: 444,066.6 × 1.1254 = 499,752.55164 must remain after selling.
// Fee and tax take 0.315 %, so that is divided by 0.99685 to get the sell amount 501,331.7466, and
// by 37 shares to get 13,549.5067, which rounds to 13,550.
TEST(ComputeHopePrice, WorkedExampleToTheDigit) {
    TCalcRecord r = Trade();
    r.YieldRate = 12.54;
    double profit = ComputeHopePrice(r);

    EXPECT_EQ(profit, r.Profit);
    EXPECT_EQ(G(r.NetBuyAmount), "444066.6");
    EXPECT_NEAR(r.SellAmount, 501331.7466, 0.00005);
    EXPECT_NEAR(r.SellAmount / r.Quantity, 13549.5067, 0.00005);
    EXPECT_EQ(r.HopePrice, 13550);
    EXPECT_NEAR(r.Profit, 55685.9516, 0.00005);
    EXPECT_EQ(G(r.SellAmount), "501331.746641922");
    EXPECT_EQ(G(r.Profit), "55685.95164");
    EXPECT_EQ(r.YieldRate, 12.54);  // kept as given
    // Amounts of the exact price, not of the rounded one.
    EXPECT_NE(r.SellAmount, 13550.0 * 37);
    // An exact comparison: the rate is multiplied in first and the 0.01 after it, and another
    // order may differ in the last bit.
    EXPECT_EQ(r.TaxAmount, (r.SellAmount * 0.3) * 0.01);
}

TEST(ComputeHopePrice, NegativeYieldIsBelowBreakEven) {
    TCalcRecord even = Trade();
    ComputeHopePrice(even);
    TCalcRecord loss = Trade();
    loss.YieldRate = -5;
    ComputeHopePrice(loss);
    // The prices are 11,438 against 12,040 won. Both lie closer to the buy price than the yield
    // alone suggests, because the sell price must also cover the fees and the tax.
    EXPECT_LT(loss.HopePrice, even.HopePrice);
    EXPECT_LT(loss.Profit, 0);
    EXPECT_EQ(G(loss.Profit), G(-0.05 * loss.NetBuyAmount));

    // Selling at that price gives back close to the yield asked for.
    TCalcRecord check = Trade();
    check.HopePrice = loss.HopePrice;
    ComputeYield(check);
    // The price was rounded to a whole won, so the yield does not come back exactly: 11,438 won
    // gives about -4.998 %. Half a won per share is worth about 0.004 points here, well within the
    // tolerance.
    EXPECT_NEAR(check.YieldRate, -5, 0.01);
}

TEST(ComputeHopePrice, ExactHalfGoesToEven) {
    // Without fees the price is buy price × (1 + yield): 1 share of 1,000 at 0.05 % → 1000.5.
    TCalcRecord r;
    r.BuyPrice = 1000;
    r.Quantity = 1;
    r.YieldRate = 0.05;
    ComputeHopePrice(r);
    EXPECT_EQ(r.SellAmount, 1000.5);
    // Rounding halves upwards would give 1001 here; only the second case, 1001.5, comes out the
    // same under both rules.
    EXPECT_EQ(r.HopePrice, 1000);
    r.YieldRate = 0.15;
    ComputeHopePrice(r);
    EXPECT_EQ(r.SellAmount, 1001.5);
    EXPECT_EQ(r.HopePrice, 1002);
}

TEST(RoundHalfEven, Cases) {
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},
                 {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {13549.5067, 13550},
                 {-2.6, -3}, {7, 7}};
    // The case -0.5 may come back as negative zero, which still compares equal to 0.
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(CalcProblem, DivisionsWithoutValueAndAmountsTooLarge) {
    const std::string count = K(u8"갯수를 입력해주세요.");
    const std::string zeroBuy = K(u8"실매입금액이 0원이라 수익률을 계산할 수 없습니다.");
    const std::string full = K(u8"매도 수수료와 세금의 합이 100%라 희망가를 계산할 수 없습니다.");
    const std::string buyBig =
        K(u8"매수금액(매수단가×갯수)이 2,147,483,647원을 넘어 계산할 수 없습니다.");
    const std::string sellBig =
        K(u8"매도금액(희망가×갯수)이 2,147,483,647원을 넘어 계산할 수 없습니다.");

    // Both the hope price and the yield are set, so the same record can go through either check.
    TCalcRecord r = Trade();
    r.HopePrice = 13550;
    r.YieldRate = 12.54;
    EXPECT_EQ(YieldProblem(r), "");
    EXPECT_EQ(HopePriceProblem(r), "");

    TCalcRecord noCount = r;
    // With no shares the net buy amount is 0 too, but the missing count is reported first.
    noCount.Quantity = 0;
    EXPECT_EQ(YieldProblem(noCount), count);
    EXPECT_EQ(HopePriceProblem(noCount), count);

    TCalcRecord free = r;
    free.BuyPrice = 0;
    EXPECT_EQ(YieldProblem(free), zeroBuy);
    free.BuyFeeWon = 100;  // the fixed fee alone is something to divide by
    EXPECT_EQ(YieldProblem(free), "");

    TCalcRecord allTaken = r;
    // 99.7 % fee and 0.3 % tax leave nothing of the sale, so the hope price would be a division by
    // zero.
    allTaken.SellFeePct = 99.7;
    EXPECT_EQ(HopePriceProblem(allTaken), full);
    EXPECT_EQ(YieldProblem(allTaken), "");  // selling for nothing is still a yield
    // Only a billionth of the sale is left, so the sell amount needed is about 500,000,000,000,000
    // won. The divisor is not zero, and the size limit is what refuses it.
    allTaken.SellFeePct = 99.6999999;       // almost 100 %: a price no record can hold
    EXPECT_EQ(HopePriceProblem(allTaken), sellBig);

    // 2,147,483,647 won is the largest amount; one share more does not fit.
    TCalcRecord big = r;
    big.BuyPrice = 2147483647;
    big.Quantity = 1;
    big.HopePrice = 2147483647;
    // The limit applies to price × count alone: the 0.015 % fee takes the net buy amount past it,
    // and the record still passes.
    EXPECT_EQ(YieldProblem(big), "");
    big.Quantity = 2;
    // Both amounts are now 4,294,967,294, and the buy side is reported first. Once the buy price
    // drops to 1,000 below, the sell side shows.
    EXPECT_EQ(YieldProblem(big), buyBig);
    EXPECT_EQ(HopePriceProblem(big), buyBig);
    big.BuyPrice = 1000;
    EXPECT_EQ(YieldProblem(big), sellBig);

    // Formed in 64 bits, the product does not wrap to a negative amount.
    TCalcRecord wide = r;
    wide.BuyPrice = 100000;
    wide.Quantity = 30000;
    // ComputeYield does not refuse an amount past the limit; a caller that wants the limit kept
    // has to ask YieldProblem first.
    ComputeYield(wide);
    EXPECT_EQ(wide.BuyAmount, 3e9);
}

// With 110 % taken, the divisor is -0.1 and the hope price would come out negative. This has its
// own message, apart from the one for exactly 100 %.
TEST(CalcProblem, SellFeeAndTaxPastHundredPercent) {
    TCalcRecord r = Trade();
    r.YieldRate = 5;
    r.SellFeePct = 60;
    r.TaxPct = 50;
    EXPECT_EQ(HopePriceProblem(r),
              K(u8"매도 수수료와 세금의 합이 100%를 넘어 희망가를 계산할 수 없습니다."));
}

// The panel's texts as typed: a rate outside 0-100 % or a whole number past 32 bits is
// refused naming the field; what the money cleaning reads otherwise stays accepted.
TEST(CalcInputs, RefusedNamingTheField) {
    // The order is buy price, count, buy fee % and fixed, sell fee % and fixed, then tax %. The
    // hope price is passed separately.
    const CalcInputTexts fine{"12,000", "37", "0.015", "0", "0.015", "0", "0.3"};
    EXPECT_EQ(CheckCalcInputs(fine, "13550").field, CalcField::None);
    EXPECT_EQ(CalcInputProblem(fine, "13550"), "");

    // Rates are read with sign and exponent, so 1e3 is 1000 and -0.3 is negative, and both are
    // refused. A count of -37 passes further down, because the money cleaning drops its minus.
    struct Case {
        CalcInputTexts texts;
        std::string hope;
        CalcField field;
        std::u8string message;
    } cases[] = {
        {{"3000000000", "37", "0.015", "0", "0.015", "0", "0.3"},
         "",
         CalcField::BuyPrice,
         u8"매수단가는 2,147,483,647 이하로 입력해주세요."},
        {{"3,000,000,000원", "37", "0.015", "0", "0.015", "0", "0.3"},
         "",
         CalcField::BuyPrice,
         u8"매수단가는 2,147,483,647 이하로 입력해주세요."},
        {{"12000", "99999999999", "0.015", "0", "0.015", "0", "0.3"},
         "",
         CalcField::Quantity,
         u8"갯수는 2,147,483,647 이하로 입력해주세요."},
        {{"12000", "37", "100.5", "0", "0.015", "0", "0.3"},
         "",
         CalcField::BuyFeePct,
         u8"매수 수수료(%)는 0에서 100 사이로 입력해주세요."},
        {{"12000", "37", "0.015", "2147483648", "0.015", "0", "0.3"},
         "",
         CalcField::BuyFeeWon,
         u8"매수 기본수수료는 2,147,483,647 이하로 입력해주세요."},
        {{"12000", "37", "0.015", "0", "150", "0", "0.3"},
         "",
         CalcField::SellFeePct,
         u8"매도 수수료(%)는 0에서 100 사이로 입력해주세요."},
        {{"12000", "37", "0.015", "0", "1e3", "0", "0.3"},
         "",
         CalcField::SellFeePct,
         u8"매도 수수료(%)는 0에서 100 사이로 입력해주세요."},
        {{"12000", "37", "0.015", "0", "0.015", "5000000000", "0.3"},
         "",
         CalcField::SellFeeWon,
         u8"매도 기본수수료는 2,147,483,647 이하로 입력해주세요."},
        {{"12000", "37", "0.015", "0", "0.015", "0", "-0.3"},
         "",
         CalcField::TaxPct,
         u8"세금(%)은 0에서 100 사이로 입력해주세요."},
        {fine, "2,147,483,648", CalcField::HopePrice,
         u8"희망가는 2,147,483,647 이하로 입력해주세요."},
        // The first field in the panel's order is named.
        {{"3000000000", "99999999999", "0.015", "0", "150", "0", "0.3"},
         "",
         CalcField::BuyPrice,
         u8"매수단가는 2,147,483,647 이하로 입력해주세요."},
    };
    for (const auto& c : cases) {
        CalcInputCheck check = CheckCalcInputs(c.texts, c.hope);
        EXPECT_EQ(check.field, c.field) << ToUtf8(c.texts.buyPrice);
        EXPECT_EQ(check.message, K(c.message));
    }

    // Accepted as before: the limits themselves, texts that are no number (read as 0), a
    // decimal part (read as 0), "-" and "원" that the cleaning drops.
    for (const CalcInputTexts& t : {
             // Size is judged by value, not length: the 17 digits of 00000000000012000 are just
             // 12000. 3000000000.5 reads as 0 for its decimal part, so it is not too large either.
             CalcInputTexts{"2147483647", "1", "100", "2147483647", "0", "0", "100"},
             CalcInputTexts{"abc", "", "x", "", "", "", ""},
             CalcInputTexts{"3000000000.5", "-37", "0", "1,500원", "0", "0", "0"},
             CalcInputTexts{"00000000000012000", "37", "0.015", "0", "0.015", "0", "0.3"},
         })
        EXPECT_EQ(CalcInputProblem(t), "") << ToUtf8(t.buyPrice);
}

TEST(CalcInputs, DefaultFeesAreThePanelsInitialTexts) {
    TCalcRecord r;
    // A leftover value, to show that the defaults also reset the fixed fee.
    r.BuyFeeWon = 7;
    SetDefaultFees(r);
    EXPECT_EQ(r.BuyFeePct, 0.015);
    EXPECT_EQ(r.SellFeePct, 0.015);
    EXPECT_EQ(r.TaxPct, 0.3);
    EXPECT_EQ(r.BuyFeeWon, 0);
    EXPECT_EQ(r.SellFeeWon, 0);
}

TEST(ExplainCalc, TextsWithoutFixedFees) {
    TCalcRecord r = Trade();
    r.HopePrice = 13550;
    ComputeYield(r);
    CalcExplanation e = ExplainCalc(r);
    // Each amount is rounded to whole won by itself: 444,066.6 shows as 444,067 and its fee of
    // 66.6 as 67.
    EXPECT_EQ(ToUtf8(e.panel1), "실매입금액: 444,067원 = 444,000원 + 수수료:67원");
    EXPECT_EQ(ToUtf8(e.panel2), "실매도금액: 499,771원 = 501,350원 - 수수료:75원 - 세금:1,504원");
    EXPECT_EQ(ToUtf8(e.panel3), "실수익금액: 55,704원");
    EXPECT_EQ(ToUtf8(e.real), "55,704원");
}

TEST(ExplainCalc, TextsWithFixedFeesShowBothParts) {
    TCalcRecord r = Trade(1500, 1500);
    r.HopePrice = 13550;
    ComputeYield(r);
    CalcExplanation e = ExplainCalc(r);
    // The two parts in parentheses are the percentage fee and the fixed fee, which BuyFeeAmount
    // holds as one sum of 1,566.6. The spacing counts as well: in the sell text with parentheses a
    // blank follows the tax label, in the plain one it does not.
    EXPECT_EQ(ToUtf8(e.panel1), "실매입금액: 445,567원 = 444,000원 + 수수료:(67원+1,500원)");
    EXPECT_EQ(ToUtf8(e.panel2),
              "실매도금액: 498,271원 = 501,350원 - 수수료:(75원+1,500원) - 세금: 1,504원");
    EXPECT_EQ(ToUtf8(e.panel3), "실수익금액: 52,704원");

    // Only the side with a fixed fee takes the form with parentheses.
    TCalcRecord sellOnly = Trade(0, 1500);
    sellOnly.HopePrice = 13550;
    ComputeYield(sellOnly);
    e = ExplainCalc(sellOnly);
    EXPECT_EQ(ToUtf8(e.panel1), "실매입금액: 444,067원 = 444,000원 + 수수료:67원");
    EXPECT_EQ(ToUtf8(e.panel2),
              "실매도금액: 498,271원 = 501,350원 - 수수료:(75원+1,500원) - 세금: 1,504원");
}

TEST(ExplainCalc, LossShowsNegativeAmounts) {
    TCalcRecord r = Trade();
    r.YieldRate = -10;
    ComputeHopePrice(r);
    CalcExplanation e = ExplainCalc(r);
    // This is the profit stored by ComputeHopePrice, -44,406.66 for the exact price. Working it
    // out again from the rounded hope price of 10,836 would show -44,398.
    EXPECT_EQ(ToUtf8(e.real), "-44,407원");
    EXPECT_EQ(ToUtf8(e.panel3), "실수익금액: -44,407원");
}

}  // namespace
}  // namespace tolvan
