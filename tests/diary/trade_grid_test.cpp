// The trade book grid without its window: the column table, what rows show, typed
// cells, and the orders of the sort choice and the header clicks.
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "base/text.h"
#include "diary/trade_columns.h"
#include "diary/trade_edit.h"

namespace tolvan {
namespace {

// The captions are joined into one string so that a moved, renamed or missing column shows up in a
// single comparison. The string starts with "|" because column 0 has no caption; columns 4 and 6
// have none either.
TEST(TradeColumns, TableNamesTheGridsColumns) {
    const auto& cols = TradeColumns();
    std::string captions;
    int width = 0;
    for (const auto& c : cols) {
        captions += std::string(c.caption) + "|";
        width += c.width;
    }
    EXPECT_EQ(captions,
              "|종목|현재가|희망가1||희망가2||등락률(%)|매수단가|수량|평가금액|평가률(%)|거래일|"
              "거래량|전일종가|상한가↑|하한가↓|공시|뉴스|토론|회사|");
    // The terms cover 1 + 1 + 9 + 2 + 2 + 1 + 1 + 4 = 21 columns and add up to 1268. Changing a
    // column's width means changing its term here.
    EXPECT_EQ(width, 29 + 112 + 75 * 9 + 29 * 2 + 54 * 2 + 40 + 66 + 45 * 4);
    // The headings group neighbouring columns: 2 to 12, 13 to 16 and 17 to 20. Inserting a column
    // shifts these ranges and the number lists below.
    for (int c = 2; c <= 12; ++c) EXPECT_STREQ(TradeColumnAt(c).heading, "내주식정보") << c;
    for (int c = 13; c <= 16; ++c) EXPECT_STREQ(TradeColumnAt(c).heading, "관련정보") << c;
    for (int c = 17; c <= 20; ++c) EXPECT_STREQ(TradeColumnAt(c).heading, "분석") << c;

    std::vector<int> editable, sortable;
    for (int c = 0; c < TradeCol::Count; ++c) {
        if (TradeColumnAt(c).editable) editable.push_back(c);
        if (TradeColumnAt(c).sortKey != TradeSortKey::None) sortable.push_back(c);
    }
    EXPECT_EQ(editable, (std::vector<int>{3, 5, 8, 9, 12, 18, 19}));
    EXPECT_EQ(sortable, (std::vector<int>{1, 2, 3, 5, 7, 8, 10, 11, 12, 13}));
    // Positions outside 0 to 20 must yield a neutral entry, with no width and no sort key, instead
    // of reading past the table.
    EXPECT_EQ(TradeColumnAt(-1).width, 0);
    EXPECT_EQ(TradeColumnAt(21).sortKey, TradeSortKey::None);
}

// A row with its stock, ready to draw. The row points at the stock member of the same object, so a
// copied Fixture would still point at the stock of the one it was copied from.
struct Fixture {
    WatchStock stock;
    TradeRow row;
    Fixture(int32_t price, int32_t prevClose) {
        stock.code = "005930";
        stock.name = K(u8"삼성전자");
        stock.price = price;
        stock.prevClose = prevClose;
        // The rate is stored without regard to direction. The tests below expect its sign to come
        // from comparing the price with the previous close.
        stock.changeRate = 2.5;
        stock.volume = 1234567;
        stock.upperLimit = 71500;
        stock.lowerLimit = 38500;
        row.stock = &stock;
        row.buyPrice = 50000;
        row.quantity = 10;
        row.hopePrice1 = 60000;
        row.tradeDate = EncodeDate(2024, 3, 5);
        row.newsSite = 1;
        row.talkSite = 2;
    }
};

TEST(TradeColumns, RowTextsAndColours) {
    // A gain: valuation and ratio worked out from the price the row is drawn with.
    Fixture up(55000, 53659);
    // Nothing has set the valuation yet, so this call works it out: 55,000 x 10 = 550,000, and
    // 55,000 against a buy price of 50,000 gives 110. The second target is 0 and shows as an empty
    // cell.
    auto t = FillTradeRowTexts(up.row);
    std::vector<std::string> shown(t.begin(), t.end());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "",           "삼성전자",  "55,000원", "60,000원", "",          "",
                         "",           "2.5",       "50,000원", "10",       "550,000원", "110",
                         "2024.03.05", "1,234,567", "53,659원", "71,500원", "38,500원",  "",
                         "네이버",     "다음",      ""}));
    // Asked after the texts are filled, because the valuation colours depend on the figures that
    // call works out.
    EXPECT_EQ(TradeCellLookOf(up.row, TradeCol::EvalAmount, false).text, kTradeUpColour);
    EXPECT_EQ(TradeCellLookOf(up.row, TradeCol::EvalRatio, false).text, kTradeUpColour);
    EXPECT_EQ(TradeCellLookOf(up.row, TradeCol::Price, false).text, kTradeUpColour);
    // 55,000 lies between the limits of 38,500 and 71,500, so the price is coloured but not bold.
    EXPECT_FALSE(TradeCellLookOf(up.row, TradeCol::Price, false).bold);

    // A loss: down colours, and the rate with "-" as the price is below the close.
    Fixture down(45000, 46000);
    // 45,000 x 10 = 450,000, and against the buy price of 50,000 that is 90. The stored rate is
    // still 2.5; the minus comes from 45,000 being below the close of 46,000.
    t = FillTradeRowTexts(down.row);
    EXPECT_EQ(t[TradeCol::EvalAmount], "450,000원");
    EXPECT_EQ(t[TradeCol::EvalRatio], "90");
    EXPECT_EQ(t[TradeCol::ChangeRate], "-2.5");
    for (int c : {TradeCol::Price, TradeCol::ChangeRate, TradeCol::EvalAmount, TradeCol::EvalRatio})
        EXPECT_EQ(TradeCellLookOf(down.row, c, false).text, kTradeDownColour) << c;

    // At the limits: bold, up at the upper limit, down at the lower one.
    Fixture top(71500, 55000), bottom(38500, 55000);
    EXPECT_TRUE(TradeCellLookOf(top.row, TradeCol::ChangeRate, false).bold);
    EXPECT_EQ(TradeCellLookOf(top.row, TradeCol::ChangeRate, false).text, kTradeUpColour);
    TradeCellLook low = TradeCellLookOf(bottom.row, TradeCol::Price, false);
    EXPECT_TRUE(low.bold);
    EXPECT_EQ(low.text, kTradeDownColour);

    // Targets keep their own colours; a selected cell takes the highlight.
    TradeCellLook target = TradeCellLookOf(up.row, TradeCol::HopePrice2, false);
    EXPECT_EQ(target.background, 0xFFECF9u);
    EXPECT_EQ(target.text, 0xE40EA4u);
    EXPECT_EQ(TradeCellLookOf(up.row, TradeCol::HopePrice1, true).background, kTradeHighlight);
    EXPECT_EQ(TradeCellLookOf(up.row, TradeCol::Volume, false).text, kTradeDefaultText);

    // Before any quote: empty quote cells, no ratio colour, old valuation kept.
    Fixture none(0, 0);
    // The fixture sets 2.5, which would otherwise show as a rate before any quote has arrived.
    none.stock.changeRate = 0;
    t = FillTradeRowTexts(none.row);
    for (int c : {TradeCol::Price, TradeCol::ChangeRate, TradeCol::EvalAmount, TradeCol::EvalRatio})
        EXPECT_EQ(t[static_cast<std::size_t>(c)], "") << c;
    // A price of 0 is below the lower limit of 38,500. It means that no quote exists, so it must
    // not be drawn as a price at its limit.
    EXPECT_FALSE(TradeCellLookOf(none.row, TradeCol::Price, false).bold);
    EXPECT_EQ(TradeCellLookOf(none.row, TradeCol::EvalRatio, false).text, kTradeDefaultText);

    // The mark's picture changes with the last argument, the news and board pictures follow the
    // row's site numbers, and the calculator is the same for any row.
    EXPECT_STREQ(TradeCellImage(up.row, TradeCol::Mark, true), "IMAGE_CHECKCLICK");
    EXPECT_STREQ(TradeCellImage(up.row, TradeCol::Mark, false), "IMAGE_CHECK");
    EXPECT_STREQ(TradeCellImage(up.row, TradeCol::News, false), "IMAGE_NAVER");
    EXPECT_STREQ(TradeCellImage(up.row, TradeCol::Board, false), "IMAGE_DAUM");
    EXPECT_STREQ(TradeCellImage(up.row, TradeCol::CalcHope2, false), "IMAGE_CALCULATOR");
}

TEST(TradeColumns, StatusTotalsAreSixtyFourBit) {
    // 3,000,000 shares at 1,000,000 won: past 32 bits.
    Fixture a(1000000, 900000), b(0, 0);
    a.row.buyPrice = 900000;
    a.row.quantity = 3000000;
    // No texts were filled for these rows, so the totals must come from prices and quantities, not
    // from valuations stored earlier.
    TradeStatusTexts s = TradeStatus({&a.row, &b.row});
    EXPECT_EQ(s.count, "전체 2개 종목");
    // 900,000 x 3,000,000 for the first row plus 50,000 x 10 for the second. A row without a quote
    // still counts as cost, but adds nothing to the valuation below.
    EXPECT_EQ(s.cost, "총매수비용: 2,700,000,500,000원");
    EXPECT_EQ(s.valuation, "총평가금액: 3,000,000,000,000원");
    // Nothing valued yet: the valuation panel stays empty.
    EXPECT_EQ(TradeStatus({&b.row}).valuation, "");
    // Date and time add up to one value, the time being its fraction. 14:07 is shown on the
    // twelve-hour clock as 02:07 in the afternoon.
    EXPECT_EQ(TradeCountAfterPoll(3, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0)),
              "전체 3개 종목 (오후 02:07)");
}

TEST(TradeEdit, TypedDates) {
    // The current date is passed in, so the parts filled in from it are the same on any day the
    // test runs.
    const double today = EncodeDate(2025, 6, 17);
    // A part that is missing or not a number comes from today: "2024.03" takes day 17, "2024"
    // takes June 17 and "2024.ab.05" takes just the month. One-digit parts as in "2024.3.5" and
    // dates that do not exist, such as 30 February, are errors, not guesses.
    struct Case {
        const char* typed;
        int y, m, d;  // 0: an error
    } cases[] = {
        {"20240305", 2024, 3, 5},   {"2024.03.05", 2024, 3, 5},   {"2024-03-05", 2024, 3, 5},
        {"2024.03", 2024, 3, 17},   {"2024", 2024, 6, 17},        {"x", 2025, 6, 17},
        {"2024.3.5", 0, 0, 0},      {"20240230", 0, 0, 0},        {"20240229", 2024, 2, 29},
        {"2024.ab.05", 2024, 6, 5}, {" 2024-03-05 ", 2024, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<double> d = ParseTypedDate(c.typed, today);
        if (c.y == 0) {
            EXPECT_FALSE(d);
        } else {
            // The fatal form is needed here, because the next line reads through the optional.
            ASSERT_TRUE(d);
            EXPECT_EQ(*d, EncodeDate(c.y, c.m, c.d));
        }
    }
}

TEST(TradeEdit, TypedCells) {
    const double today = EncodeDate(2025, 6, 17);
    // The numbers are the whole state of the row after the edit, not just the edited field, so an
    // edit that also touches a neighbouring field fails its case. The starting values are 60000,
    // 50000, 10, 1 and 2.
    struct Case {
        int col;
        const char* typed;  // UTF-8
        bool changed;
        int32_t hope1, buy, qty, news, talk;
        double date;
    } cases[] = {
        {TradeCol::HopePrice1, "61,000원", true, 61000, 50000, 10, 1, 2, 0},
        {TradeCol::HopePrice1, "0", true, 0, 50000, 10, 1, 2, 0},           // 0 clears
        {TradeCol::HopePrice1, "  ", false, 60000, 50000, 10, 1, 2, 0},     // empty: unchanged
        {TradeCol::HopePrice1, "abc", true, 0, 50000, 10, 1, 2, 0},         // no number reads 0
        {TradeCol::HopePrice1, "60000", false, 60000, 50000, 10, 1, 2, 0},  // same value
        {TradeCol::BuyPrice, "-48,000", true, 60000, 48000, 10, 1, 2, 0},
        {TradeCol::Quantity, "12주", true, 60000, 50000, 12, 1, 2, 0},
        {TradeCol::News, "팍스넷", true, 60000, 50000, 10, 0, 2, 0},
        {TradeCol::Board, "네이버", true, 60000, 50000, 10, 1, 1, 0},
        {TradeCol::Board, "구글", false, 60000, 50000, 10, 1, 2, 0},  // keeps the choice
        {TradeCol::TradeDate, "20240305", true, 60000, 50000, 10, 1, 2, EncodeDate(2024, 3, 5)},
        {TradeCol::Price, "1000", false, 60000, 50000, 10, 1, 2, 0},  // not editable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.col));
        Fixture f(55000, 54000);
        // Cleared so that the date case is the only one that ends with a date.
        f.row.tradeDate = 0;
        // A fresh fixture for each case keeps an earlier edit from showing up in a later one.
        TradeCellEdit e = ApplyTradeCellEdit(f.row, c.col, FromUtf8(c.typed), today);
        EXPECT_EQ(e.changed, c.changed);
        EXPECT_EQ(f.row.hopePrice1, c.hope1);
        EXPECT_EQ(f.row.buyPrice, c.buy);
        EXPECT_EQ(f.row.quantity, c.qty);
        EXPECT_EQ(f.row.newsSite, c.news);
        EXPECT_EQ(f.row.talkSite, c.talk);
        EXPECT_EQ(f.row.tradeDate, c.date);
    }

    // A new date names the years whose index it touches; an impossible one keeps the row.
    Fixture f(55000, 54000);
    TradeCellEdit moved = ApplyTradeCellEdit(f.row, TradeCol::TradeDate, "2023-12-31", today);
    EXPECT_TRUE(moved.changed);
    // The row leaves 2024 for 2023, and both year indexes mention it or have to, so both years are
    // returned, in ascending order.
    EXPECT_EQ(moved.years, (std::vector<int>{2023, 2024}));
    TradeCellEdit bad = ApplyTradeCellEdit(f.row, TradeCol::TradeDate, "2024.3.5", today);
    EXPECT_TRUE(bad.badDate);
    EXPECT_FALSE(bad.changed);
    // The refused date leaves the one set two steps earlier.
    EXPECT_EQ(f.row.tradeDate, EncodeDate(2023, 12, 31));

    // The valuation follows a new count at once.
    ApplyTradeCellEdit(f.row, TradeCol::Quantity, "20", today);
    // 55,000 x 20 = 1,100,000, with no separate call to work out the valuation.
    EXPECT_EQ(f.row.evalAmount, 1100000);

    // After one cell is entered, this gives the next one to edit. The chain skips the calculator
    // column between the two targets and ends with -1 after the quantity.
    EXPECT_EQ(NextEditColumn(TradeCol::HopePrice1), TradeCol::HopePrice2);
    EXPECT_EQ(NextEditColumn(TradeCol::HopePrice2), TradeCol::BuyPrice);
    EXPECT_EQ(NextEditColumn(TradeCol::BuyPrice), TradeCol::Quantity);
    EXPECT_EQ(NextEditColumn(TradeCol::Quantity), -1);
}

class TradeSort : public ::testing::Test {
protected:
    void SetUp() override {
        // name, price, change rate; two rows share a price to show a stable order.
        const struct {
            const char8_t* name;
            int32_t price;
            double rate;
        } rows[] = {{u8"카카오", 50000, 1.5},
                    {u8"apple", 70000, 0.5},
                    {u8"삼성전자", 50000, 3.0},
                    {u8"Banana", 10000, 2.0}};
        for (const auto& r : rows) {
            // The book's size serves as the code, giving "0" to "3". Distinct codes are needed
            // because rows of one code share a stock, and the price set below would then change
            // the earlier row too.
            TradeRow* row = AddTradeRow(store_, std::to_string(store_.tradeBook.size()), K(r.name));
            row->stock->price = r.price;
            row->stock->changeRate = r.rate;
        }
    }
    // Walks the view and not the book, so it shows the order the grid would draw. A blank follows
    // each name, which is why the expected strings end with one.
    std::string Names() const {
        std::string out;
        for (const TradeRow* r : store_.tradeView) out += ToUtf8(r->stock->name) + " ";
        return out;
    }
    TradeStore store_;
};

TEST_F(TradeSort, SortChoiceOrders) {
    // "apple" comes before "Banana" because names compare without regard to case; plain byte order
    // would put the capital first. The two rows at 50,000 keep their stored order in both price
    // directions, so descending is not simply ascending reversed.
    struct Case {
        TradeOrder order;
        const char* names;
    } cases[] = {
        {TradeOrder::NameAsc, "apple Banana 삼성전자 카카오 "},
        {TradeOrder::NameDesc, "카카오 삼성전자 Banana apple "},
        {TradeOrder::RateAsc, "apple 카카오 Banana 삼성전자 "},
        {TradeOrder::RateDesc, "삼성전자 Banana 카카오 apple "},
        {TradeOrder::PriceAsc, "Banana 카카오 삼성전자 apple "},
        {TradeOrder::PriceDesc, "apple 카카오 삼성전자 Banana "},
        {TradeOrder::Stored, "카카오 apple 삼성전자 Banana "},
    };
    for (const Case& c : cases) {
        // Without this reset a tie would keep the previous case's order: after the ascending name
        // sort the two rows at 50,000 stand the other way round.
        ApplyTradeOrder(store_, TradeOrder::Stored);  // equal keys keep the stored order
        ApplyTradeOrder(store_, c.order);
        EXPECT_EQ(Names(), c.names) << static_cast<int>(c.order);
    }
    EXPECT_STREQ(TradeOrderCaptions()[0], "정렬안함");
    EXPECT_STREQ(TradeOrderCaptions()[6], "현재가 내림순");
}

TEST_F(TradeSort, HeaderClicksAlternateAndStoredOrderComesBack) {
    TradeHeaderSort sort;
    // The counter must differ after a sort, so that whoever holds the old value can tell the view
    // has changed.
    uint64_t before = store_.generation;
    ASSERT_TRUE(sort.Click(store_, TradeCol::Price));
    EXPECT_EQ(Names(), "Banana 카카오 삼성전자 apple ");
    EXPECT_NE(store_.generation, before);
    // The first click on a column sorts upwards, the second downwards and the third upwards again.
    ASSERT_TRUE(sort.Click(store_, TradeCol::Price));
    EXPECT_EQ(Names(), "apple 카카오 삼성전자 Banana ");
    ASSERT_TRUE(sort.Click(store_, TradeCol::Price));
    EXPECT_EQ(Names(), "Banana 카카오 삼성전자 apple ");
    // Columns keep their own direction.
    ASSERT_TRUE(sort.Click(store_, TradeCol::Name));
    EXPECT_EQ(Names(), "apple Banana 삼성전자 카카오 ");
    // Columns without a sort key refuse the click and report it through the result.
    EXPECT_FALSE(sort.Click(store_, TradeCol::Quantity));
    EXPECT_FALSE(sort.Click(store_, TradeCol::News));
    // Only the view was sorted: the book keeps its order.
    ApplyTradeOrder(store_, TradeOrder::Stored);
    EXPECT_EQ(Names(), "카카오 apple 삼성전자 Banana ");
}

}  // namespace
}  // namespace tolvan
