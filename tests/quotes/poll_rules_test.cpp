/*
 * Checks the decisions and texts of a polling pass as plain functions: prices, times and earlier
 * state go in, and an alert, a quote line or a reminder comes out, with no timer, window or
 * network. What has to last from one pass to the next is held by the caller. DecidePollItem
 * returns the last alert text, which must be handed to the next call, and TakeDueReminder changes
 * the reminders it is given. Quote lines make a round trip: they are built from a stock, parsed
 * into key, direction and value, and then stored under their key. Korean texts are written as u8
 * literals and passed through K() before they are compared.
 */
#include "quotes/poll_rules.h"

#include <gtest/gtest.h>

#include "base/datetime.h"
#include "base/text.h"

namespace tolvan {
namespace {

// A stock with the table row that refers to it. The row points into the same object, so a copied
// Quoted would still point at the stock of the source; the tests use them in place or by pointer.
struct Quoted {
    WatchStock stock;
    TradeRow row;
    Quoted(int32_t price, int32_t prev, int32_t hope1 = 0, int32_t hope2 = 0) {
        stock.code = "005930";
        stock.name = K(u8"삼성전자");
        stock.price = price;
        stock.prevClose = prev;
        // The limits are 690 plus and minus 30 percent. They stay fixed whatever previous close is
        // passed, so only a price of 897 or 483 is at a limit.
        stock.upperLimit = 897;
        stock.lowerLimit = 483;
        // The rate is a fixed positive number, also for a fall. The direction in a quote line must
        // therefore come from comparing the prices, not from the sign of the rate.
        stock.changeRate = price == prev ? 0 : 1.45;
        row.stock = &stock;
        row.code = stock.code;
        row.hopePrice1 = hope1;
        row.hopePrice2 = hope2;
    }
};

// The state in which nothing holds a phone message back. The previous price and crossAlert keep
// their defaults.
PollItemState Open(std::string last = {}) {
    return {std::move(last), true, "tolvan", true};
}

TEST(PollItem, TargetsAndTheAlertText) {
    struct Case {
        const char* what;
        int32_t price, hope1, hope2;
        // Also gives the expected flags: an empty text means no hit, no alert and nothing to
        // remember.
        std::u8string text;  // empty: no target met
    } cases[] = {
        {"second target only", 70000, 65000, 70000,
         u8"삼성전자(005930) 종목 현재가 '70,000원'입니다."},
        {"both targets", 70000, 70000, 70000, u8"삼성전자(005930) 종목 현재가 '70,000원'입니다."},
        {"first target", 65000, 65000, 70000, u8"삼성전자(005930) 종목 현재가 '65,000원'입니다."},
        {"no target met", 69900, 65000, 70000, u8""},
        {"a target of 0 is none, also at a price of 0", 0, 0, 0, u8""},
    };
    for (const auto& c : cases) {
        Quoted q(c.price, 69000, c.hope1, c.hope2);
        PollItemDecision d = DecidePollItem(q.row, Open());
        EXPECT_EQ(d.targetHit, !c.text.empty()) << c.what;
        EXPECT_EQ(d.showAlert, !c.text.empty()) << c.what;
        EXPECT_EQ(d.alertText, K(c.text)) << c.what;
        EXPECT_EQ(d.lastPriceAlert, K(c.text)) << c.what;
    }
}

// One remembered text serves all stocks. The second pass over a yields the text just remembered
// and stays silent; b replaces that text, so the following a is new again and is shown.
TEST(PollItem, TheSameAlertIsNotRepeatedUntilAnotherComesBetween) {
    Quoted a(700, 690, 700), b(735, 700, 735);
    // The alert text is what gets compared, so the two stocks need different texts; their codes
    // are the same.
    b.stock.name = "B";
    std::string last;
    std::vector<bool> shown;
    // Pass 1: a; pass 2: a again; pass 3: b, then a.
    for (Quoted* q : {&a, &a, &b, &a}) {
        PollItemDecision d = DecidePollItem(q->row, Open(last));
        // A suppressed alert still counts as a hit; only the alert and the phone message are held
        // back.
        EXPECT_TRUE(d.targetHit);
        EXPECT_EQ(d.sendPhone, d.showAlert);
        shown.push_back(d.showAlert);
        last = d.lastPriceAlert;
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true}));
}

// CrossAlert: a target between the last read price and this one counts as met.
TEST(PollItem, TargetsPassedOverBetweenReads) {
    // The starting price is left out of the range and the new price is included: 690 to 710 meets
    // 700, while 700 to 710 does not. A price of 0 on either side means not read, so no crossing
    // is possible. If both targets are met the first one wins, even when the price rests on the
    // second: 690 to 720 with targets 700 and 720 gives 700.
    struct Case {
        const char* what;
        bool crossing;
        int32_t previous, price, hope1, hope2;
        int32_t target;  // 0: none met
    } cases[] = {
        {"off: passing over is not enough", false, 690, 710, 700, 0, 0},
        {"off: equality as always", false, 690, 700, 700, 0, 700},
        {"up across", true, 690, 710, 700, 0, 700},
        {"down across", true, 710, 690, 700, 0, 700},
        {"equal still meets", true, 690, 700, 700, 0, 700},
        {"leaving a target it touched", true, 700, 710, 700, 0, 0},
        {"coming to rest short of it", true, 690, 699, 700, 0, 0},
        {"no earlier read", true, 0, 710, 700, 0, 0},
        {"a price not read", true, 710, 0, 700, 0, 0},
        {"second target passed over", true, 690, 750, 800, 720, 720},
        {"both passed over: the first", true, 690, 750, 740, 720, 740},
        {"equal to the second, first passed over: the first", true, 690, 720, 700, 720, 700},
    };
    for (const auto& c : cases) {
        Quoted q(c.price, 690, c.hope1, c.hope2);
        PollItemState s = Open();
        s.previousPrice = c.previous;
        s.crossAlert = c.crossing;
        PollItemDecision d = DecidePollItem(q.row, s);
        EXPECT_EQ(MatchedTarget(q.row, c.price, c.previous, c.crossing), c.target) << c.what;
        EXPECT_EQ(d.showAlert, c.target != 0) << c.what;
        if (c.target) {
            EXPECT_EQ(d.alertText, TargetAlertText(q.stock, c.target)) << c.what;
        }
    }

    // The repeat rule is the same: passed over again (back and forth) alerts once.
    Quoted q(710, 690, 700);
    // Both moves, 690 to 710 and back, pass 700. The repeat is recognised only because the alert
    // text names the target and not the price, which differs between the two.
    PollItemState s = Open();
    s.crossAlert = true;
    s.previousPrice = 690;
    PollItemDecision first = DecidePollItem(q.row, s);
    // The row points at this stock, so the next decision sees the new price.
    q.stock.price = 690;
    s.previousPrice = 710;
    s.lastPriceAlert = first.lastPriceAlert;
    PollItemDecision again = DecidePollItem(q.row, s);
    EXPECT_TRUE(first.showAlert);
    EXPECT_TRUE(again.targetHit);
    EXPECT_FALSE(again.showAlert);
    EXPECT_FALSE(again.sendPhone);
}

TEST(PollItem, PhoneMessageAndPause) {
    struct Case {
        bool phoneOn;
        const char* id;
        bool marketOpen;
        bool send;
    } cases[] = {
        {true, "tolvan", true, true},
        {false, "tolvan", true, false},
        {true, "", true, false},
        {true, "tolvan", false, false},
    };
    // The alert is shown in all four cases. The phone message also needs the switch on, an id and
    // an open market; the pause depends on the market alone.
    for (const auto& c : cases) {
        Quoted q(700, 690, 700);
        PollItemDecision d = DecidePollItem(q.row, {"", c.phoneOn, c.id, c.marketOpen});
        EXPECT_TRUE(d.showAlert);
        EXPECT_EQ(d.sendPhone, c.send) << c.phoneOn << c.id << c.marketOpen;
        EXPECT_EQ(d.pause, c.marketOpen);
    }
}

// A line is "key=direction|value". Direction 1 or -1 is a rise or fall, 2 or -2 the upper or lower
// limit, which adds bold to the same colour. An unchanged price has direction 0 and no rate.
TEST(QuoteLine, TextDirectionAndStyle) {
    struct Case {
        int32_t price, prev;
        std::u8string line;
        uint32_t rgb;
        bool bold;
    } cases[] = {
        {700, 700, u8"삼성전자(005930)=0|700원", 0x000000, false},
        {735, 700, u8"삼성전자(005930)=1|735원(1.45%)", 0xFF0000, false},
        {650, 700, u8"삼성전자(005930)=-1|650원(1.45%)", 0x0000FF, false},
        {897, 690, u8"삼성전자(005930)=2|897원(1.45%)", 0xFF0000, true},
        {483, 690, u8"삼성전자(005930)=-2|483원(1.45%)", 0x0000FF, true},
    };
    for (const auto& c : cases) {
        Quoted q(c.price, c.prev);
        std::string line = QuoteLineText(q.stock);
        EXPECT_EQ(line, K(c.line));
        QuoteLineParts parts = ParseQuoteLine(line);
        EXPECT_EQ(parts.key, K(u8"삼성전자(005930)"));
        QuoteValueStyle style = StyleOfDirection(parts.direction);
        EXPECT_EQ(style.rgb, c.rgb) << line;
        EXPECT_EQ(style.bold, c.bold) << line;
    }
    Quoted thousands(70000, 69000);
    // Rounded to two decimals in the text: 1.4492753 becomes 1.45%.
    thousands.stock.changeRate = 1.4492753;
    EXPECT_EQ(ParseQuoteLine(QuoteLineText(thousands.stock)).Text(),
              K(u8"삼성전자(005930) 70,000원(1.45%)"));
    // A direction that is not a number reads as 0, so such a line gets the plain style.
    EXPECT_EQ(ParseQuoteLine("x=y|1").direction, 0);
}

TEST(QuoteLine, LinesAreUpdatedInPlaceByTheirKey) {
    std::vector<std::string> lines;
    // The stored text no longer holds the '=' and the direction, so the lookup has to find the key
    // within the displayed line. A negative index means the stock is not shown yet.
    auto show = [&lines](const std::string& line) {
        QuoteLineParts p = ParseQuoteLine(line);
        int at = FindQuoteLine(lines, p.key);
        if (at < 0) {
            lines.push_back(p.Text());
        } else {
            lines[static_cast<std::size_t>(at)] = p.Text();
        }
    };
    show(K(u8"삼성전자(005930)=1|735원(5%)"));
    show(K(u8"SK하이닉스(000660)=0|120,000원"));
    // Has the key of the first line, so it replaces index 0; the order stays and no third line
    // appears.
    show(K(u8"삼성전자(005930)=-1|690원(1.43%)"));
    EXPECT_EQ(lines, (std::vector<std::string>{K(u8"삼성전자(005930) 690원(1.43%)"),
                                               K(u8"SK하이닉스(000660) 120,000원")}));
}

TEST(MarketReminders, SetAtStartAndDayChange) {
    auto at = [](int h, int m) { return EncodeDate(2024, 2, 5) + EncodeTime(h, m, 0); };
    // A reminder whose moment has passed is not set: at 8:55 only the closing one is left, and at
    // 15:10 neither. Not set is a value of 0 or less.
    struct Case {
        bool tradingDay;
        double now;
        bool open, close;
    } cases[] = {
        {true, at(8, 49), true, true},
        {true, at(8, 55), false, true},
        {true, at(15, 10), false, false},
        {false, at(8, 49), false, false},  // a Saturday, or a holiday
    };
    for (const auto& c : cases) {
        MarketReminders r = ComputeMarketReminders(c.tradingDay, c.now);
        EXPECT_EQ(r.openReminder > 0, c.open) << c.now;
        EXPECT_EQ(r.closeReminder > 0, c.close) << c.now;
    }

    // Taking a reminder changes r, so the order of these calls matters. At 8:49:59 nothing is due,
    // 8:50 takes the opening one, and at 9:00 it is gone while the closing one is not due yet.
    MarketReminders r = ComputeMarketReminders(true, at(8, 49));
    EXPECT_EQ(TakeDueReminder(r, at(8, 49) + EncodeTime(0, 0, 59)).text, "");
    Reminder open = TakeDueReminder(r, at(8, 50));
    EXPECT_EQ(open.text, K(u8"장시작 10분전입니다."));
    EXPECT_EQ(open.sound, "uptostart.mp3");
    EXPECT_EQ(TakeDueReminder(r, at(9, 0)).text, "") << "each reminder comes once";
    Reminder close = TakeDueReminder(r, at(14, 51));
    EXPECT_EQ(close.text, K(u8"장종료 10분전입니다."));
    EXPECT_EQ(close.sound, "tofinal.mp3");
    EXPECT_EQ(TakeDueReminder(r, at(14, 52)).text, "");
}

// The time is shown on a 12-hour clock, 14:30 as 02:30 in the afternoon. The phone text is the two
// lines joined by a space, or empty when the last argument is false. Without a place, its label is
// left out too.
TEST(DueAlarm, LinesAndPhoneText) {
    double start = EncodeDate(2024, 2, 5) + EncodeTime(14, 30, 0);
    AlarmMessage m = DueAlarmMessage(start, K(u8"주주총회"), K(u8"본사"), true);
    EXPECT_EQ(m.lines,
              (std::vector<std::string>{K(u8"[ 오후 02:30 ]"), K(u8"주주총회, 장소: 본사")}));
    EXPECT_EQ(m.phoneText, K(u8"[ 오후 02:30 ] 주주총회, 장소: 본사"));

    m = DueAlarmMessage(EncodeDate(2024, 2, 5) + EncodeTime(9, 5, 0), K(u8"배당"), "", false);
    EXPECT_EQ(m.lines, (std::vector<std::string>{K(u8"[ 오전 09:05 ]"), K(u8"배당")}));
    EXPECT_EQ(m.phoneText, "");
}

// A single empty line is dropped and a run of two becomes one. A header in brackets gets an empty
// line before it, except at the very top.
TEST(AlertLines, EmptyRunsShortenedAndHeadersSpaced) {
    EXPECT_EQ(PrepareAlertLines({"[ a ]", "x", "", "", "y", "[ b ]", "z"}),
              (std::vector<std::string>{"[ a ]", "x", "", "y", "", "[ b ]", "z"}));
    EXPECT_EQ(PrepareAlertLines({"a", "", "b"}), (std::vector<std::string>{"a", "b"}));
    // Line ends of every form inside a line, two in a row becoming one.
    EXPECT_EQ(PrepareAlertLines({"x\r\ny", "a\r\rb", "c\r\n"}),
              (std::vector<std::string>{"x", "y", "a", "b", "c"}));
}

TEST(PollPass, TextsAndInterval) {
    double now = EncodeDate(2024, 2, 5) + EncodeTime(14, 7, 0);
    WatchStock s;
    s.code = "005930";
    s.name = K(u8"삼성전자");
    EXPECT_EQ(PassStartBalloon(), K(u8"전체 주식정보를 읽습니다..."));
    EXPECT_EQ(RowRequestBalloon(s), K(u8"'삼성전자(005930)' 종목정보를 요청합니다..."));
    // The tray hint uses the 24-hour clock, the balloon and the status the 12-hour one, all from
    // the same moment.
    EXPECT_EQ(PassEndTrayHint(now), K(u8"Tolvan 조회완료 - 14:07"));
    EXPECT_EQ(PassEndBalloon(now), K(u8"조회완료되었습니다. (오후 02:07)"));
    EXPECT_EQ(DiaryPassStatus(3, now), K(u8"전체 3개 종목 (오후 02:07)"));
    EXPECT_EQ(MenuStopCaption(true), K(u8"실시간 조회중지(&P)"));
    EXPECT_EQ(MenuStopCaption(false), K(u8"실시간 조회시작(&P)"));
    EXPECT_TRUE(IsMenuStopStart(MenuStopCaption(false)));
    EXPECT_FALSE(IsMenuStopStart(MenuStopCaption(true)));
    // Minutes become milliseconds, with one minute as the least: 5 gives 300000, while 0 and -3
    // both give 60000, so the timer never runs without a pause.
    EXPECT_EQ(PollIntervalMs(5), 300000);
    EXPECT_EQ(PollIntervalMs(0), 60000);
    EXPECT_EQ(PollIntervalMs(-3), 60000);
}

}  // namespace
}  // namespace tolvan
