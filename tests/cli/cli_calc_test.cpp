// calc, tick, history, tab, market and codes of tolvan-cli.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "base/text.h"
#include "cli_runner.h"
#include "fixtures.h"
#include "sandbox_server.h"

namespace tolvan {
namespace {

using test::RunCli;
using test::TempFolder;

// Both sides of this trade are fixed at 12000 × 37 = 444000 bought. Fees and tax are left out, so
// a case that does not set them gets 0.015, 0.015 and 0.3 percent.
const std::vector<std::string> kTrade = {"--buy", "12000", "--qty", "37"};

// The head is taken by value, so the insert grows a copy and kTrade stays unchanged for the next
// case. The tail follows directly, which means a head that ends in a bare option is followed by
// "--buy".
std::vector<std::string> Args(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The value of "Key=" in the output, or "(none)".
std::string Value(const std::string& out, const std::string& key) {
    // The "=" belongs to the compared prefix, so asking for "BuyFee" does not match
    // "BuyFeePct=0.015". A line shorter than the prefix compares unequal without throwing, and the
    // first matching line wins.
    for (const auto& line : SplitLines(out))
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    // A missing key gives this marker, which keeps it apart from a key printed with nothing after
    // the "=".
    return "(none)";
}

TEST(CliCalc, YieldWorkedExampleWholeOutput) {
    TempFolder home;
    auto r = RunCli(home.Path(), Args({"calc", "yield", "--hope", "13550"}, kTrade));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The order of the keys is pinned as well as the digits. Buying costs 444000 + 66.6 =
    // 444066.6; selling brings 13550 × 37 = 501350, less 75.2025 fee and 1504.05 tax, so
    // 499770.7475. The difference, 55704.1475, divided by 444066.6 is the yield of 12.544 percent.
    // Amounts keep their fractions, and just the Panel and Real lines round to whole won.
    EXPECT_EQ(r.out,
              "HopePrice=13550\n"
              "YieldRate=12.5440975520339\n"
              "BuyPrice=12000\n"
              "Quantity=37\n"
              "BuyFeePct=0.015\n"
              "BuyFeeWon=0\n"
              "SellFeePct=0.015\n"
              "SellFeeWon=0\n"
              "TaxPct=0.3\n"
              "Profit=55704.1475\n"
              "NetBuyAmount=444066.6\n"
              "BuyAmount=444000\n"
              "BuyFeeAmount=66.6\n"
              "NetSellAmount=499770.7475\n"
              "SellAmount=501350\n"
              "SellFeeAmount=75.2025\n"
              "TaxAmount=1504.05\n"
              "Panel1=실매입금액: 444,067원 = 444,000원 + 수수료:67원\n"
              "Panel2=실매도금액: 499,771원 = 501,350원 - 수수료:75원 - 세금:1,504원\n"
              "Panel3=실수익금액: 55,704원\n"
              "Real=55,704원\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(FileExists(home / "mervok.dat"));  // nothing is stored
}

TEST(CliCalc, HopeWorkedExampleAndOptions) {
    TempFolder home;
    auto r = RunCli(home.Path(), Args({"calc", "hope", "--yield", "12.54"}, kTrade));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Value(r.out, "HopePrice"), "13550");
    EXPECT_EQ(Value(r.out, "YieldRate"), "12.54");
    // The calculation runs backwards here: 444066.6 × 1.1254 = 499752.55164 must remain after
    // costs, and dividing by 1 - 0.00315 gives this amount. It is not recomputed from the printed
    // price, since 13550 × 37 would be 501350.
    EXPECT_EQ(Value(r.out, "SellAmount"), "501331.746641922");
    // Profit follows from the requested yield, 444066.6 × 0.1254, and so differs from the
    // 55704.1475 that the price of 13550 gives in the yield direction.
    EXPECT_EQ(Value(r.out, "Profit"), "55685.95164");

    // Fixed fees and the other options, in the "--name=value" form too.
    auto f = RunCli(home.Path(), Args({"calc", "yield", "--hope", "13550", "--buy-fixed", "1500",
                                       "--sell-fixed=1500", "--tax", "0.3"},
                                      kTrade));
    ASSERT_EQ(f.exitCode, 0) << f.err;
    // Each fixed fee counts on its own side: the cost rises by 1500 to 445566.6 and the proceeds
    // fall by 1500 to 498270.7475. The profit of 52704.1475 over the higher cost gives this rate.
    EXPECT_EQ(Value(f.out, "YieldRate"), "11.8285678280194");
    EXPECT_EQ(Value(f.out, "NetBuyAmount"), "445566.6");
    EXPECT_EQ(Value(f.out, "Panel1"), "실매입금액: 445,567원 = 444,000원 + 수수료:(67원+1,500원)");
    // With a fixed fee the tax label is followed by a space, which the form without fixed fees
    // does not have. The comparison is exact, so that space matters.
    EXPECT_EQ(Value(f.out, "Panel2"),
              "실매도금액: 498,271원 = 501,350원 - 수수료:(75원+1,500원) - 세금: 1,504원");

    auto o = RunCli(home.Path(), Args({"calc", "yield", "--hope", "13550", "--buy-fee", "0.1",
                                       "--sell-fee", "0.2", "--tax", "0.25"},
                                      kTrade));
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // The three rates all differ from each other and from the defaults, so an option that landed
    // in the wrong field would show.
    EXPECT_EQ(Value(o.out, "BuyFeePct"), "0.1");
    EXPECT_EQ(Value(o.out, "SellFeePct"), "0.2");
    EXPECT_EQ(Value(o.out, "TaxPct"), "0.25");
    // The rate is a percentage, so 0.1 means 444000 × 0.001 = 444.
    EXPECT_EQ(Value(o.out, "BuyFeeAmount"), "444");
}

TEST(CliCalc, NegativeYieldGivesALoss) {
    TempFolder home;
    // The "-10" has to be read as the value of --yield, although it starts with a dash like an
    // option.
    auto n = RunCli(home.Path(), Args({"calc", "hope", "--yield", "-10"}, kTrade));
    ASSERT_EQ(n.exitCode, 0) << n.err;
    // 444066.6 × -0.1 = -44406.66, rounded to whole won with the sign in front of the grouped
    // digits.
    EXPECT_EQ(Value(n.out, "Real"), "-44,407원");
    // If the key were missing, stoi would throw on "(none)" and the test would still fail.
    EXPECT_LT(std::stoi(Value(n.out, "HopePrice")), 12000);
}

TEST(CliCalc, RefusedCalculationsExitOneWithTheMessage) {
    TempFolder home;
    // These inputs are well formed but cannot be calculated, hence exit code 1 and not the 2 of a
    // usage error. A sell fee of 99.7 plus the default tax of 0.3 makes 100, which leaves a
    // divisor of zero. 100000 × 30000 is 3,000,000,000, so the product is over the limit though
    // both factors fit. A sell fee of 150 also breaks the rule on the sum, yet the message about
    // its own range is the one expected.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"calc", "hope", "--buy", "0", "--qty", "37", "--yield", "5"}, "매수단가를 입력해주세요."},
        {Args({"calc", "yield", "--hope", "0"}, kTrade), "희망가를 입력해주세요."},
        {Args({"calc", "hope", "--yield", "0"}, kTrade), "수익률을 입력해주세요."},
        {{"calc", "yield", "--buy", "12000", "--qty", "0", "--hope", "13550"},
         "갯수를 입력해주세요."},
        {Args({"calc", "hope", "--yield", "5", "--sell-fee", "99.7"}, kTrade),
         "매도 수수료와 세금의 합이 100%라 희망가를 계산할 수 없습니다."},
        {{"calc", "yield", "--buy", "100000", "--qty", "30000", "--hope", "1"},
         "매수금액(매수단가×갯수)이 2,147,483,647원을 넘어 계산할 수 없습니다."},
        // Whole numbers past 32 bits and rates outside 0-100 % name their field.
        {{"calc", "yield", "--buy", "3000000000", "--qty", "1", "--hope", "1"},
         "매수단가는 2,147,483,647 이하로 입력해주세요."},
        {{"calc", "yield", "--buy", "1", "--qty", "99999999999", "--hope", "1"},
         "갯수는 2,147,483,647 이하로 입력해주세요."},
        {Args({"calc", "yield", "--hope", "2147483648"}, kTrade),
         "희망가는 2,147,483,647 이하로 입력해주세요."},
        {Args({"calc", "yield", "--hope", "13550", "--sell-fixed", "2147483648"}, kTrade),
         "매도 기본수수료는 2,147,483,647 이하로 입력해주세요."},
        {Args({"calc", "hope", "--yield", "5", "--sell-fee", "150"}, kTrade),
         "매도 수수료(%)는 0에서 100 사이로 입력해주세요."},
        {Args({"calc", "yield", "--hope", "13550", "--tax", "-0.3"}, kTrade),
         "세금(%)은 0에서 100 사이로 입력해주세요."},
        {Args({"calc", "hope", "--yield", "5", "--sell-fee", "60", "--tax", "50"}, kTrade),
         "매도 수수료와 세금의 합이 100%를 넘어 희망가를 계산할 수 없습니다."},
    };
    for (const auto& c : cases) {
        auto r = RunCli(home.Path(), c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        // Equality, not a search: the message is the whole of stderr, with no usage text around
        // it.
        EXPECT_EQ(r.err, c.message + "\n");
        // A refused calculation prints no partial result that a script could take for an answer.
        EXPECT_EQ(r.out, "");
    }
}

// A number on the command line is only what it plainly says.
TEST(CliCalc, NumbersAreTakenStrictly) {
    TempFolder home;
    // These fail while the arguments are read, so they end with 2. The sign shows the border: a
    // quantity of "-5" is refused here, while a tax of "-0.3" is a readable number that fails its
    // range check with 1. Grouping commas, units, spaces, a leading plus and exponents are
    // refused, and a fraction needs digits on both sides of the point.
    const std::vector<std::vector<std::string>> cases = {
        {"calc", "yield", "--buy", "1e3", "--qty", "37", "--hope", "13550"},
        Args({"calc", "yield", "--hope", "13550", "--tax", "nan"}, kTrade),
        {"calc", "yield", "--buy", "12000", "--qty", "-5", "--hope", "13550"},
        {"calc", "yield", "--buy", "12,000", "--qty", "37", "--hope", "13550"},
        {"calc", "yield", "--buy", "0.5", "--qty", "37", "--hope", "13550"},
        {"calc", "yield", "--buy", "12000", "--qty", "37주", "--hope", "13550"},
        {"calc", "yield", "--buy", "12000", "--qty", " 37", "--hope", "13550"},
        {"calc", "yield", "--buy", "+12000", "--qty", "37", "--hope", "13550"},
        Args({"calc", "yield", "--hope", "13550.5"}, kTrade),
        Args({"calc", "yield", "--hope", ""}, kTrade),
        Args({"calc", "yield", "--hope", "13550", "--buy-fixed", "1,500원"}, kTrade),
        Args({"calc", "yield", "--hope", "13550", "--sell-fee", "0.1.5"}, kTrade),
        Args({"calc", "yield", "--hope", "13550", "--buy-fee", ".5"}, kTrade),
        Args({"calc", "yield", "--hope", "13550", "--buy-fee", "5."}, kTrade),
        Args({"calc", "yield", "--hope", "13550", "--buy-fee", "inf"}, kTrade),
        Args({"calc", "hope", "--yield", "--5"}, kTrade),
        Args({"calc", "hope", "--yield", "1E2"}, kTrade),
        {"tick", "1e3", "--kospi"},
        {"tick", "-1000", "--kospi"},
    };
    for (const auto& args : cases) {
        auto r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2) << Join(args, " ");
        // 17 is the length of "usage: tolvan-cli", so this checks how stderr starts and leaves the
        // rest of the usage text free to change.
        EXPECT_EQ(r.err.compare(0, 17, "usage: tolvan-cli"), 0) << r.err;
    }
    // The whole forms the panel shows still pass: leading zeros, a plain fraction.
    auto ok = RunCli(home.Path(), {"calc", "yield", "--buy", "012000", "--qty", "37", "--hope",
                                   "13550", "--tax", "0.30"});
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    // The same yield as in the worked example shows that "012000" is read as decimal; as octal it
    // would be 5120.
    EXPECT_EQ(Value(ok.out, "YieldRate"), "12.5440975520339");
}

TEST(CliCalc, UsageErrors) {
    TempFolder home;
    // A wrong set of arguments, not a wrong number, is the common point here. In the case that
    // ends with a bare --hope, the "--buy" from kTrade stands where its value belongs. For tick,
    // exactly one market must be named.
    const std::vector<std::vector<std::string>> cases = {
        {"calc"},
        {"calc", "profit", "--buy", "1"},
        {"calc", "yield", "--buy", "12000", "--qty", "37"},                // no hope price
        {"calc", "hope", "--buy", "12000", "--qty", "37", "--hope", "1"},  // hope asks a yield
        {"calc", "yield", "--qty", "37", "--hope", "13550"},
        Args({"calc", "yield", "--hope", "13550", "--fee", "1"}, kTrade),
        Args({"calc", "yield", "--hope"}, kTrade),
        {"tick", "1000"},
        {"tick", "1000", "--kospi", "--kosdaq"},
        {"tick", "abc", "--kospi"},
        {"tick", "--kospi"},
        {"history", "x"},
        {"tab"},
        {"market", "1", "2"},
        {"codes", "x"},
    };
    for (const auto& args : cases) {
        auto r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 2) << Join(args, " ");
        EXPECT_EQ(r.err.compare(0, 17, "usage: tolvan-cli"), 0) << r.err;
    }
}

TEST(CliTick, Markets) {
    TempFolder home;
    // The market decides the step. 120260 goes to a multiple of 500 with --kospi and of 100 with
    // --kosdaq, and 997 to a multiple of 5 or of 1. Results are the nearest multiple, and 1002.5,
    // halfway between 1000 and 1005, gives 1000. Unlike the prices of calc, this one may have a
    // fraction.
    struct Case {
        const char* price;
        const char* market;
        const char* out;
    } cases[] = {
        {"1002.5", "--kospi", "Price=1000\n"},    {"120260", "--kospi", "Price=120500\n"},
        {"120260", "--kosdaq", "Price=120300\n"}, {"997", "--kospi", "Price=995\n"},
        {"997", "--kosdaq", "Price=997\n"},       {"10333.3", "--kosdaq", "Price=10350\n"},
    };
    for (const auto& c : cases) {
        auto r = RunCli(home.Path(), {"tick", c.price, c.market});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.price << " " << c.market;
    }
}

TEST(CliDirectory, TabMarketAndCodesFromTheCodeFile) {
    TempFolder home;
    ASSERT_TRUE(WriteLines(home / "code.dat",
                           {K(u8"005930=0|삼성전자"), "035420=1|NAVER", "100000=10|Ten"}));
    // The tab comes from the name alone, so one that is not in code.dat still gets 13. An unlisted
    // code is an answer, Market=-1 with exit code 0, and not a failure. The mark "10" gives
    // Market=0, yet codes prints 0 for it and not the 1 of the main market.
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"tab", "삼성전자"}, "Tab=6\n"},
        {{"tab", "NAVER"}, "Tab=14\n"},
        {{"tab", "★"}, "Tab=0\n"},
        {{"tab", "하나금융"}, "Tab=13\n"},
        {{"market", "005930"}, "Market=0\n"},
        {{"market", "035420"}, "Market=1\n"},
        {{"market", "100000"}, "Market=0\n"},
        {{"market", "999999"}, "Market=-1\n"},
        // The main market prints 1 here, although the file marks it "0".
        {{"codes"}, "005930|1|삼성전자\n035420|0|NAVER\n100000|0|Ten\n"},
    };
    for (const auto& c : cases) {
        auto r = RunCli(home.Path(), c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << Join(c.args, " ");
    }
}

TEST(CliDirectory, CodesFromTheServiceWithoutCodeFile) {
    test::SandboxServer server;
    TempFolder home;
    // install.ini directs the program to the local server, and with no code.dat in the folder the
    // list has to come from there.
    ASSERT_TRUE(WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + server.BaseUrl()}));
    auto r = RunCli(home.Path(), {"codes"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("005930|1|삼성전자\n"), std::string::npos);
    EXPECT_NE(r.out.find("035420|1|NAVER\n"), std::string::npos);
    EXPECT_GE(SplitLines(r.out).size(), 60u);
    // The fetched list is printed but not stored, so a later run would ask the service again.
    EXPECT_FALSE(FileExists(home / "code.dat"));
}

// Without code.dat and without an answer there is no directory: every code would read
// as not listed, so it is an error.
TEST(CliDirectory, NoDirectoryIsAnError) {
    TempFolder home;
    ASSERT_TRUE(
        WriteLines(home / "install.ini", {"[Install]", "serviceHost=" + test::ClosedPortUrl()}));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"codes"}, {"market", "005930"}}) {
        auto r = RunCli(home.Path(), args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_NE(r.err.find("code.dat"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // There is still no directory at this point, so 2 instead of 1 shows that the empty code is
    // refused before any lookup.
    auto empty = RunCli(home.Path(), {"market", ""});
    EXPECT_EQ(empty.exitCode, 2);

    // A FIFO as code.dat is an unreadable file, not a wait for a writer.
    ASSERT_EQ(::mkfifo((home / "code.dat").c_str(), 0600), 0);
    auto fifo = RunCli(home.Path(), {"codes"});
    // The service address is still a closed port, so no other source can stand in for the file.
    EXPECT_EQ(fifo.exitCode, 1);
}

TEST(CliHistory, RecordsInTheSavedLineForm) {
    TempFolder home;
    auto empty = RunCli(home.Path(), {"history"});
    // A missing mervok.dat is an empty history, not an error.
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");

    // Twenty fields, the first two empty because this record has no code and no name. The file
    // gets a further "|0" after them, which the output drops.
    const std::string panel =
        "||13550|12.5440975520339|12000|37|0.015|0|0.015|0|0.3|55704.1475|444066.6|444000|66.6|"
        "499770.7475|501350|75.2025|1504.05|45000.5";
    ASSERT_TRUE(WriteLines(home / "mervok.dat", {panel + "|0", "005930|" + K(u8"  삼성전자") +
                                                                   "|7.5|1|2|3|4|5|6|7|8|9"}));
    auto r = RunCli(home.Path(), {"history"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The second record has 12 fields and is filled up to 20 with zeros. Its name loses the
    // leading spaces, and "7.5" in the third field, where a whole price belongs, becomes -1.
    EXPECT_EQ(r.out, panel + "\n" + "005930|삼성전자|-1|1|2|3|4|5|6|7|8|9|0|0|0|0|0|0|0|0\n");
}

}  // namespace
}  // namespace tolvan
